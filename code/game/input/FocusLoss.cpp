// Forgetting held input when the window loses focus.  Allegro's call that
// clears its keyboard state is still marked unstable in 5.2.
#define ALLEGRO_UNSTABLE
#include <allegro5/allegro.h>

#include "Game.h"
#include "Input.h"

void forgetHeldInput(Game& game)
{
    // No display: the state is cleared without key-up events, which would
    // otherwise take the arrows back out of an aim that is already zero.
    if (al_is_keyboard_installed())
        al_clear_keyboard_state(nullptr);
    game.aimInput = {0.0f, 0.0f};
    game.aimDir = {0.0f, 0.0f};
}
