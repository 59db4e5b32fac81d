// One playing frame, and the hand-over of body positions to the renderer.
#include <cassert>
#include <vector>

#include "Game.h"
#include "Gameplay.h"
#include "GameplayShared.h"
#include "Scene.h"
#include "ObjectLists.h"
#include "Physics.h"

void playFrame(Game& game)
{
    if (game.state != GameState::PLAYING)
        return;
    Physics& physics = *game.systems->physics;
    // Spawning comes before the step, so a new body is already stepped in the frame that creates
    // it.
    spawnObjects(game);
    physics.step();
    physics.attractSnowflakes();
    resolveContacts(game);
    // Still runs when a contact has just won the game, so the scene gets that frame's positions
    // too.
    syncTransforms(game);
    // Counted last: after a reset to 1, frame n spawns with count n, so the first snowflake is due
    // on frame 15.
    game.frameCounter += 1;
}

// Ids and transforms pair up by index, and the matrices are built in that same order.
void syncTransforms(Game& game)
{
    std::vector<ObjectId> updatedObjs;
    std::vector<BodyTransform> objTransforms;
    game.systems->physics->getTransforms(updatedObjs, objTransforms);
    assert(updatedObjs.size() == objTransforms.size());
    if (updatedObjs.empty())
        return;

    // Without a player body the lookup gives the list's size, and playerPos, where throws start,
    // keeps its last value.
    const uint32_t playerIndex = findInList(updatedObjs.data(), static_cast<uint32_t>(updatedObjs.size()), game.playerId);
    if (playerIndex < updatedObjs.size())
        game.playerPos = {objTransforms[playerIndex].x, objTransforms[playerIndex].y};

    std::vector<glm::mat4> matrices;
    matrices.reserve(updatedObjs.size());
    // The checks shrink the game's own lists, not this copied id list, so the index stays valid.
    for (size_t i = 0; i < updatedObjs.size(); ++i) {
        const ObjectId id = updatedObjs[i];
        const BodyTransform& t = objTransforms[i];
        // Membership is taken before this entry's own checks remove it.
        const bool fireball = isInList(game.fireballs, game.fireballCount, id);
        const bool snowball = isInList(game.snowballs, game.snowballCount, id);
        const bool snowflake = isInList(game.snowflakes, game.snowflakeCount, id);
        if (fireball)
            checkFireball(game, id, t.x, t.y);
        if (snowball)
            checkSnowball(game, id, t.y);
        if (snowflake)
            checkSnowflake(game, id, t.y);
        // Every body gets its matrix, also one just queued for removal.
        matrices.push_back(bodyMatrix(t.x, t.y, t.angle));
    }
    game.systems->scene->updateTransforms(updatedObjs, matrices);
}
