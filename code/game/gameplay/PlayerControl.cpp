// The player is never moved directly: it rolls along whatever it stands on
// by small pushes along the ground, jumps when standing, and footsteps
// follow its rolling.
#include "Audio.h"
#include "Game.h"
#include "Gameplay.h"
#include "GameplayShared.h"
#include "Physics.h"

namespace {

constexpr float JUMP_IMPULSE = 20.0f;

// The clip plays through, and starts again once it has ended, for as long
// as move input is held; in the air too.
void keepFootstepsGoing(Game& game)
{
    Audio& audio = *game.systems->audio;
    audio.setObjectPan(game.playerId, panForX(game.playerPos.x));
    audio.replayObjectIfEnded(game.playerId);
}

} // namespace

void jumpPlayer(Game& game)
{
    b2Body* body = game.systems->physics->findGround(game.playerId, nullptr);
    pushBody(body, {0.0f, JUMP_IMPULSE});
}

void rollPlayer(Game& game, float move)
{
    b2Vec2 normal(0.0f, 0.0f);
    if (b2Body* body = game.systems->physics->findGround(game.playerId, &normal)) {
        // The ground's tangent, pointing right: D pushes right, A left,
        // uphill and downhill alike.
        const glm::vec2 tangent = glm::vec2(normal.y, -normal.x) / normal.Length();
        pushBody(body, move * tangent);
    }
    keepFootstepsGoing(game);
}
