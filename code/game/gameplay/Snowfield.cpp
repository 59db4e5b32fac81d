// What makes the playfield live: snowflakes drifting down, the helper that
// catches them, and fireballs flying in at three heights towards the
// snowman.
#include <algorithm>
#include <cmath>


#include "Audio.h"
#include "Game.h"
#include "Gameplay.h"
#include "GameplayShared.h"
#include "Scene.h"
#include "ObjectLists.h"
#include "Physics.h"
#include "Random.h"

namespace {

constexpr uint32_t SNOWFLAKE_PERIOD = 15;
constexpr uint32_t FIREBALL_PERIOD = 150;
constexpr float SNOWFLAKE_START_Y = 8.25f;
constexpr float FIREBALL_START_X = 14.45f;
constexpr float SNOW_PER_SNOWFLAKE = 1.5f;
// A snowflake melts on the ground, a missed fireball once it sinks to it.
constexpr float SNOWFLAKE_FLOOR_Y = -7.75f;
constexpr float FIREBALL_FLOOR_Y = -7.55f;
// Half the width of the snowman's column.
constexpr float SNOWMAN_HALF_WIDTH = 0.45f;

void play(Systems& systems, AudioTrack track, float gain, float pan)
{
    systems.audio->play(static_cast<uint32_t>(track), false, gain, pan);
}

void spawnSnowflake(Game& game)
{
    Systems& systems = *game.systems;
    const float x = (randomUnit(randomDraw()) - 0.5f) * 10.0f * 2.0f;
    const ObjectId id = systems.takeObjectId();
    if (!addToScene(*systems.scene, id, ObjectType::SNOWFLAKE, translation(x, SNOWFLAKE_START_Y))) {
        systems.queueRemoval(id);
        return;
    }
    systems.physics->createBody(id, static_cast<int32_t>(BodyKind::SNOWFLAKE), x, SNOWFLAKE_START_Y);
    game.snowflakes[game.snowflakeCount++] = id;
}

// Lanes 0, 1 and 2 come 51, 30 and 19 times in a hundred.
int drawLane()
{
    const int r = randomDraw() % 100;
    return r <= 50 ? 0 : (r <= 80 ? 1 : 2);
}

void spawnFireball(Game& game)
{
    Systems& systems = *game.systems;
    const int lane = drawLane();
    const int side = (randomDraw() % 2) * 2 - 1;
    const float x = static_cast<float>(side) * FIREBALL_START_X;
    const float y = static_cast<float>(lane) * 1.5f - 6.05f;
    const ObjectId id = systems.takeObjectId();
    if (!addToScene(*systems.scene, id, ObjectType::FIREBALL, translation(x, y))) {
        systems.queueRemoval(id);
        return;
    }
    Physics& physics = *systems.physics;
    physics.createBody(id, static_cast<int32_t>(BodyKind::FIREBALL), x, y);
    const float inwards = x < 0.0f ? 1.0f : -1.0f;
    pushBody(physics.body(id), {inwards * 5.0f, 0.25f});
    systems.audio->playForObject(id, static_cast<uint32_t>(AudioTrack::FIRE), 1.0f, true);
    game.fireballs[game.fireballCount++] = id;
}

void catchSnowflakes(Game& game)
{
    Systems& systems = *game.systems;
    for (ObjectId id : systems.physics->solidContacts(game.helperId)) {
        if (!removeFromList(game.snowflakes, game.snowflakeCount, id))
            continue;
        play(systems, AudioTrack::TING, 1.5f, panForX(bodyX(*systems.physics, game.helperId)));
        addSnow(game, SNOW_PER_SNOWFLAKE);
        systems.queueRemoval(id);
    }
}

// Fireball in slot i against what it touches.  It leaves the list the first
// time a snowball puts it out; a fireball moved into slot i from the end
// waits for the next frame.
void resolveFireball(Game& game, uint32_t i)
{
    Systems& systems = *game.systems;
    const ObjectId fireball = game.fireballs[i];
    bool putOut = false;
    for (ObjectId id : systems.physics->solidContacts(fireball)) {
        const float pan = panForX(bodyX(*systems.physics, fireball));
        if (removeFromList(game.snowballs, game.snowballCount, id)) {
            systems.queueRemoval(id);
            systems.queueRemoval(fireball);
            if (!putOut)
                removeListSlot(game.fireballs, game.fireballCount, i);
            putOut = true;
            play(systems, AudioTrack::SIZZLE, 0.8f, pan);
        } else if (removeFromList(game.snowflakes, game.snowflakeCount, id)) {
            systems.queueRemoval(id);
            play(systems, AudioTrack::SIZZLE, 0.1f, pan);
        } else {
            // The helper's core, or something already taken this frame.
            play(systems, AudioTrack::SIZZLE, 1.0f, pan);
        }
    }
}

// Silent beyond the walls, rising to 0.1 at |x| = 9, full inside.
float fireGain(float x)
{
    const float distance = std::fabs(x);
    if (distance <= 9.0f)
        return 1.0f;
    return std::clamp(1.0f - distance / 10.0f, 0.0f, 1.0f);
}

} // namespace

void spawnObjects(Game& game)
{
    const uint32_t c = game.frameCounter;
    if (c % SNOWFLAKE_PERIOD == 0 && game.snowflakeCount < MAX_SNOWFLAKES)
        spawnSnowflake(game);
    // The even test draws whenever the period comes round, even with all
    // sixteen fireballs live.
    if (c % FIREBALL_PERIOD == 0 && randomDraw() % 2 == 0 && game.fireballCount < MAX_FIREBALLS)
        spawnFireball(game);
}

void resolveContacts(Game& game)
{
    catchSnowflakes(game);
    for (uint32_t i = 0; i < game.fireballCount; ++i)
        resolveFireball(game, i);
}

void checkFireball(Game& game, ObjectId id, float x, float y)
{
    Systems& systems = *game.systems;
    systems.audio->setObjectGain(id, fireGain(x));

    if (std::fabs(x) <= SNOWMAN_HALF_WIDTH) {
        // The top of the snowman's revealed part (base -9.4, full height
        // just below 8) plus a margin; inside its column only this applies.
        const float top = (game.snow / game.snowGoal) * 7.9999995f - 9.4f + 1.45f;
        if (y <= top) {
            addSnow(game, -game.snowGoal / 3.0f);
            systems.queueRemoval(id);
            removeFromList(game.fireballs, game.fireballCount, id);
            play(systems, AudioTrack::SIZZLE, 1.0f, panForX(x));
        }
    } else if (y < FIREBALL_FLOOR_Y) {
        systems.queueRemoval(id);
        removeFromList(game.fireballs, game.fireballCount, id);
    }
}

void checkSnowflake(Game& game, ObjectId id, float y)
{
    if (y < SNOWFLAKE_FLOOR_Y && removeFromList(game.snowflakes, game.snowflakeCount, id))
        game.systems->queueRemoval(id);
}

void setHelperTarget(Game& game, glm::vec2 point)
{
    game.systems->physics->setMouseTarget(game.helperId, b2Vec2(point.x, point.y));
}
