// The second stick's aim.  An idle gamepad's stick rests a little off
// centre, and a laptop's accelerometer can show up as a joystick, so the
// stick takes the aim over only while it is pushed beyond the dead zone;
// within it the arrow keys aim, from what they hold in aimInput.
#include <glm/geometric.hpp>

#include "Game.h"
#include "Input.h"

void aimWithStick(Game& game, glm::vec2 stick)
{
    const glm::vec2 aim{stick.x, -stick.y}; // Allegro's y grows downwards
    const float length = glm::length(aim);
    if (length > STICK_DEAD_ZONE)
        game.aimDir = aim / length; // aimInput stays the arrows' own
    else
        addAimInput(game, {0.0f, 0.0f}); // the direction of the arrows held
}
