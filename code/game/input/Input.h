#pragma once
// The player's input: key, mouse and joystick events, the keys and sticks
// held in a playing frame, and what is forgotten when the window loses focus.
#include <glm/vec2.hpp>

union ALLEGRO_EVENT;
struct Game;

// Keys, mouse moves, joystick buttons and the window's close and focus
// events.  `windowSize` is the window in pixels, for the mouse's place on
// the playfield.
void handleInputEvent(const ALLEGRO_EVENT& event, Game& game, glm::vec2 windowSize);
// The A/D keys and the joystick, read once per playing frame.
void readHeldInput(Game& game);

// What is held in one playing frame: A and D (A wins when both are), and
// the joystick's sticks (Allegro's axes: y grows downwards).
struct HeldInput {
    bool a = false, d = false;
    bool joystick = false;
    float leftStickX = 0.0f;
    glm::vec2 rightStick{0.0f, 0.0f};
};
void applyHeldInput(Game& game, const HeldInput& held);

// How far either stick must be pushed before it counts.
constexpr float STICK_DEAD_ZONE = 0.2f;
// The second stick (Allegro's axes) aims while pushed beyond the dead zone;
// otherwise the arrows held aim, as without a joystick.
void aimWithStick(Game& game, glm::vec2 stick);

// On losing the window's focus: keys released in another window send no
// key-up here, so every held key and the arrows' aim are forgotten.
void forgetHeldInput(Game& game);
// The above, and a game being played pauses.
void loseFocus(Game& game);

void addAimInput(Game& game, glm::vec2 v);
