// The fixed level, built once at start-up, and "Play Again?", which clears
// only the moving objects and keeps the level.
#include "Audio.h"
#include "Game.h"
#include "Gameplay.h"
#include "GameplayShared.h"
#include "Scene.h"
#include "Physics.h"
#include "Random.h"

namespace {

// Every add draws one number for the object's sub-type, so the order of the
// draws below fixes where the trees stand.
void plantTrees(Game& game)
{
    Systems& systems = *game.systems;
    for (ObjectId& treeId : game.treeIds) {
        const float u1 = randomUnit(randomDraw());
        const float u2 = randomUnit(randomDraw());
        const float z = -(u1 * 30.0f + 25.0f);
        const float x = (u2 - 0.5f) * z * 1.25f;
        treeId = systems.takeObjectId();
        addToScene(*systems.scene, treeId, ObjectType::TREE, translation(x, -7.5f, z));
    }
}

} // namespace

void setUpLevel(Game& game)
{
    Systems& systems = *game.systems;
    Scene& scene = *systems.scene;
    Physics& physics = *systems.physics;

    game.platformsId = systems.takeObjectId();
    addToScene(scene, game.platformsId, ObjectType::STATIC_PLATFORMS, glm::mat4(1.0f));
    physics.createBody(game.platformsId, static_cast<int32_t>(BodyKind::STATIC_PLATFORMS), 0.0f, 0.0f);

    game.boundsId = systems.takeObjectId();
    physics.createBody(game.boundsId, static_cast<int32_t>(BodyKind::SCENE_BOUNDS), 0.0f, 0.0f);

    game.groundId = systems.takeObjectId();
    addToScene(scene, game.groundId, ObjectType::GROUND, translation(0.0f, -7.9f, 0.0f));

    plantTrees(game);

    game.snowmanId = systems.takeObjectId();
    addToScene(scene, game.snowmanId, ObjectType::SNOWMAN, glm::mat4(1.0f));
    scene.setSubType(game.snowmanId, snowmanProgress(game));

    game.playerId = systems.takeObjectId();
    addToScene(scene, game.playerId, ObjectType::PLAYER, translation(-8.0f, -6.0f, 0.0f));
    if (b2Body* body = physics.createPlayerBody(-8.0f, -6.0f))
        physics.registerBody(game.playerId, body);
    systems.audio->playForObject(game.playerId, static_cast<uint32_t>(AudioTrack::FOOTSTEPS), 5.0f, false);

    game.helperId = systems.takeObjectId();
    addToScene(scene, game.helperId, ObjectType::HELPER, translation(0.0f, 4.0f, 0.0f));
    if (b2Body* body = physics.createHelperBody(0.0f, 4.0f))
        physics.registerBody(game.helperId, body);
    physics.createMouseJoint(game.helperId);
    // The first BVH, once the last render object exists: the main menu shows
    // the player, the helper and the snowman from its first frame.
    scene.updateTransforms({}, {});

    systems.audio->play(static_cast<uint32_t>(AudioTrack::THEME), true, 0.1f, 0.0f);
    game.frameCounter = 1;
}

void startNewGame(Game& game)
{
    Systems& systems = *game.systems;
    game.snow = 5.0f;
    addSnow(game, 0.0f);
    for (uint32_t i = 0; i < game.snowflakeCount; ++i)
        systems.queueRemoval(game.snowflakes[i]);
    game.snowflakeCount = 0;
    // Fireballs all went when the game was won.
    for (uint32_t i = 0; i < game.snowballCount; ++i)
        systems.queueRemoval(game.snowballs[i]);
    game.snowballCount = 0;
    game.frameCounter = 1;
    game.state = GameState::PLAYING;
}
