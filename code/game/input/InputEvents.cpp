// Key, mouse and joystick events, and the window's close and focus events.
#include <allegro5/allegro.h>
#include <glm/glm.hpp>

#include "Camera.h"
#include "Game.h"
#include "Gameplay.h"
#include "Input.h"
#include "Scene.h"

namespace {

// aimDir is either zero or of unit length, so 0.5 only tells the two apart.
bool throwAimed(const Game& game) { return glm::length(game.aimDir) > 0.5f; }

// Allegro sends a key-down once per press, not while the key repeats, so a held arrow adds its
// unit once and a held Space acts once.
void onKeyDown(int keycode, Game& game)
{
    switch (keycode) {
    case ALLEGRO_KEY_ESCAPE:
        switch (game.state) {
        case GameState::MAIN_MENU: game.state = GameState::QUIT; break;
        case GameState::PLAYING: game.state = GameState::PAUSED; break;
        case GameState::PAUSED: game.state = GameState::PLAYING; break;
        case GameState::WON: game.state = GameState::QUIT; break;
        case GameState::QUIT: break;
        }
        break;
    case ALLEGRO_KEY_SPACE:
        if (game.state == GameState::PLAYING) {
            if (throwAimed(game))
                throwSnowball(game);
            else
                jumpPlayer(game);
        }
        break;
    // Arrows count in every game state, so a press made in a menu and released during play still
    // cancels out.
    case ALLEGRO_KEY_LEFT: addAimInput(game, {-1.0f, 0.0f}); break;
    case ALLEGRO_KEY_RIGHT: addAimInput(game, {1.0f, 0.0f}); break;
    case ALLEGRO_KEY_UP: addAimInput(game, {0.0f, 1.0f}); break;
    case ALLEGRO_KEY_DOWN: addAimInput(game, {0.0f, -1.0f}); break;
    case ALLEGRO_KEY_F3: game.showReadout = !game.showReadout; break;
    default: break;
    }
}

// Each arrow's release adds the opposite of its press. A release whose press was never counted
// would leave a false aim, which is why losing focus also clears the keyboard state.
void onKeyUp(int keycode, Game& game)
{
    switch (keycode) {
    case ALLEGRO_KEY_LEFT: addAimInput(game, {1.0f, 0.0f}); break;
    case ALLEGRO_KEY_RIGHT: addAimInput(game, {-1.0f, 0.0f}); break;
    case ALLEGRO_KEY_UP: addAimInput(game, {0.0f, -1.0f}); break;
    case ALLEGRO_KEY_DOWN: addAimInput(game, {0.0f, 1.0f}); break;
    default: break;
    }
}

void onJoystickButton(int button, Game& game)
{
    if (game.state != GameState::PLAYING)
        return;
    // Unlike Space, these two buttons do nothing without an aim; the other buttons jump even while
    // aiming.
    if (button == 5 || button == 9) {
        if (throwAimed(game))
            throwSnowball(game);
    } else {
        jumpPlayer(game);
    }
}

} // namespace

// Sums the held arrows in aimInput and derives the unit aimDir from them: left and up give (-1,
// 1), of length 1.41, so about (-0.71, 0.71). Adding zero just derives the direction again.
void addAimInput(Game& game, glm::vec2 v)
{
    game.aimInput += v;
    const float length = glm::length(game.aimInput);
    // Also keeps the division below away from a zero length.
    if (length < 0.1f) {
        // Opposite keys cancel; this also drops rounding residue.
        game.aimInput = {0.0f, 0.0f};
        game.aimDir = {0.0f, 0.0f};
    } else {
        game.aimDir = game.aimInput / length;
    }
}

void handleInputEvent(const ALLEGRO_EVENT& event, Game& game, glm::vec2 windowSize)
{
    switch (event.type) {
    case ALLEGRO_EVENT_KEY_DOWN: onKeyDown(event.keyboard.keycode, game); break;
    case ALLEGRO_EVENT_KEY_UP: onKeyUp(event.keyboard.keycode, game); break;
    case ALLEGRO_EVENT_JOYSTICK_BUTTON_DOWN: onJoystickButton(event.joystick.button, game); break;
    // Not tied to the playing state: the helper's target follows the mouse in menus too.
    case ALLEGRO_EVENT_MOUSE_AXES:
        setHelperTarget(game, pointUnderMouse(game.systems->scene->camera, windowSize,
                                              static_cast<float>(event.mouse.x), static_cast<float>(event.mouse.y)));
        break;
    case ALLEGRO_EVENT_DISPLAY_CLOSE: game.state = GameState::QUIT; break;
    case ALLEGRO_EVENT_DISPLAY_SWITCH_OUT: loseFocus(game); break;
    default: break;
    }
}
