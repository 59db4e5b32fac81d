// Losing the window's focus: held input is forgotten and play pauses.
// Allegro's call that clears its keyboard state is still marked unstable in
// 5.2.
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

void loseFocus(Game& game)
{
    forgetHeldInput(game);
    // The player has gone to another window: the game waits for them in the
    // pause menu.  Menus, the win screen and a paused game stay as they are.
    if (game.state == GameState::PLAYING)
        game.state = GameState::PAUSED;
}
