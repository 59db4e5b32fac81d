// Snow is the whole economy: caught snowflakes add it, throws spend it,
// fireballs at the snowman melt it, and the snowman shows it.  The game is
// won when it reaches 99 of the goal of 100.
#include <algorithm>

#include <glm/geometric.hpp>

#include "Audio.h"
#include "Game.h"
#include "Gameplay.h"
#include "GameplayShared.h"
#include "Scene.h"
#include "ObjectLists.h"
#include "Physics.h"

namespace {

constexpr float SNOWBALL_COST = 2.0f;
constexpr float THROW_IMPULSE = 20.0f;
// A sub-type must stay below 1.
constexpr float MAX_PROGRESS = 0.999999f;
// Snowballs pass through the floor and are dropped just below it.
constexpr float SNOWBALL_FLOOR_Y = -7.79f;

void win(Game& game)
{
    Systems& systems = *game.systems;
    game.state = GameState::WON;
    systems.audio->play(static_cast<uint32_t>(AudioTrack::HOORAY), false, 1.0f, 0.0f);
    for (uint32_t i = 0; i < game.fireballCount; ++i)
        systems.queueRemoval(game.fireballs[i]);
    game.fireballCount = 0;
}

// The oldest snowball makes room when all sixteen are live.
void recordSnowball(Game& game, ObjectId id)
{
    if (game.snowballCount < MAX_SNOWBALLS) {
        game.snowballs[game.snowballCount++] = id;
        return;
    }
    game.systems->queueRemoval(game.snowballs[0]);
    std::copy(game.snowballs + 1, game.snowballs + MAX_SNOWBALLS, game.snowballs);
    game.snowballs[MAX_SNOWBALLS - 1] = id;
}

} // namespace

float snowmanProgress(const Game& game) { return std::min(MAX_PROGRESS, std::max(0.0f, game.snow / game.snowGoal)); }

void addSnow(Game& game, float delta)
{
    game.snow = std::min(game.snowGoal, std::max(0.0f, game.snow + delta));
    const float progress = snowmanProgress(game);
    game.systems->scene->setSubType(game.snowmanId, progress);
    // Checked on every call: a second catch in the winning frame cheers again.
    if (progress >= WIN_PROGRESS)
        win(game);
}

void throwSnowball(Game& game)
{
    if (game.snow < SNOWBALL_COST)
        return;
    Systems& systems = *game.systems;
    Physics& physics = *systems.physics;
    const ObjectId id = systems.takeObjectId();

    // Callers throw only with a unit aim; no aim falls back to straight down.
    glm::vec2 dir = game.aimDir;
    if (glm::length(dir) < 0.99f)
        dir = {0.0f, -1.0f};
    const glm::vec2 start = game.playerPos + glm::vec2(0.0f, 0.75f) + 0.2f * dir;

    // A full renderer only leaves the ball undrawn; it still flies.
    addToScene(*systems.scene, id, ObjectType::SNOWBALL, translation(start.x, start.y));
    physics.createBody(id, static_cast<int32_t>(BodyKind::SNOWBALL), start.x, start.y);
    pushBody(physics.body(id), THROW_IMPULSE * dir);
    pushBody(physics.body(game.playerId), -THROW_IMPULSE * dir);
    systems.audio->play(static_cast<uint32_t>(AudioTrack::THROW), false, 1.0f, panForX(game.playerPos.x));
    addSnow(game, -SNOWBALL_COST);
    recordSnowball(game, id);
}

void checkSnowball(Game& game, ObjectId id, float y)
{
    if (y < SNOWBALL_FLOOR_Y && removeFromList(game.snowballs, game.snowballCount, id))
        game.systems->queueRemoval(id);
}
