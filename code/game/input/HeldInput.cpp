// The keys and sticks held in a playing frame: A and D roll, the joystick's
// first stick rolls and its second aims (beyond its dead zone).
#include <cmath>

#include <allegro5/allegro.h>

#include "Game.h"
#include "Gameplay.h"
#include "Input.h"

void applyHeldInput(Game& game, const HeldInput& held)
{
    float move = 0.0f;
    if (held.d)
        move = 0.8f;
    if (held.a)
        move = -0.8f;
    if (held.joystick) {
        if (std::fabs(held.leftStickX) > STICK_DEAD_ZONE)
            move = held.leftStickX * 0.8f;
        aimWithStick(game, held.rightStick);
    }
    if (move != 0.0f)
        rollPlayer(game, move);
}

void readHeldInput(Game& game)
{
    HeldInput held;
    ALLEGRO_KEYBOARD_STATE keyboard;
    al_get_keyboard_state(&keyboard);
    held.d = al_key_down(&keyboard, ALLEGRO_KEY_D);
    held.a = al_key_down(&keyboard, ALLEGRO_KEY_A);
    if (game.joystick) {
        ALLEGRO_JOYSTICK_STATE stick;
        al_get_joystick_state(game.joystick, &stick);
        held.joystick = true;
        held.leftStickX = stick.stick[0].axis[0];
        held.rightStick = {stick.stick[1].axis[0], stick.stick[1].axis[1]};
    }
    applyHeldInput(game, held);
}
