/*
 * Turns input into game actions and runs the frame: wait for due steps, handle events, build the
 * UI, play the steps, render, show. Arrow keys reach the aim as changes on press and release,
 * while A, D and the joystick's sticks are polled. Objects to be removed gather in
 * Systems::pendingRemovals, and flushRemovals takes them out of graphics, physics and audio
 * together, between steps and after the frame is shown.
 */
#include "MainLoop.h"

#include <algorithm>
#include <cmath>

#include <allegro5/allegro.h>
#include <glm/glm.hpp>
#include <backends/imgui_impl_allegro5.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "Audio.h"
#include "Game.h"
#include "Gameplay.h"
#include "Graphics.h"
#include "Physics.h"
#include "Ui.h"

namespace {

// addAimInput leaves aimDir either zero or of length one, so any threshold well between the two
// tells them apart despite rounding.
bool throwAimed(const Game& game) { return glm::length(game.aimDir) > 0.5f; }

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
    case ALLEGRO_KEY_LEFT: addAimInput(game, {-1.0f, 0.0f}); break;
    case ALLEGRO_KEY_RIGHT: addAimInput(game, {1.0f, 0.0f}); break;
    case ALLEGRO_KEY_UP: addAimInput(game, {0.0f, 1.0f}); break;
    case ALLEGRO_KEY_DOWN: addAimInput(game, {0.0f, -1.0f}); break;
    case ALLEGRO_KEY_F3: game.timing.showReadout = !game.timing.showReadout; break;
    default: break;
    }
}

void onKeyUp(int keycode, Game& game)
{
    switch (keycode) {
    // Each release adds the opposite of what its press added in onKeyDown, so the two tables must
    // stay mirror images. Left and Up held give (-1, 1); letting go of Left leaves (0, 1).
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
    // Unlike the space bar, these buttons do nothing without an aim rather than falling back to a
    // jump.
    if (button == 5 || button == 9) {
        if (throwAimed(game))
            throwSnowball(game);
    } else {
        jumpPlayer(game);
    }
}

void onResize(const ALLEGRO_EVENT& event, Game& game) { followWindowSize(event.display.source, *game.systems->graphics); }

} // namespace

void addAimInput(Game& game, glm::vec2 v)
{
    game.aimInput += v;
    const float length = glm::length(game.aimInput);
    if (length < 0.1f) {
        // Opposite keys cancel; this also drops rounding residue.
        game.aimInput = {0.0f, 0.0f};
        game.aimDir = {0.0f, 0.0f};
    } else {
        // Only the direction is normalised. aimInput keeps the plain sum, (1, 1) for two keys
        // against about (0.71, 0.71) here, so that later releases cancel exactly.
        game.aimDir = game.aimInput / length;
    }
}

void followWindowSize(ALLEGRO_DISPLAY* display, Graphics& graphics)
{
    // Allegro takes the size from the window itself here, not from an event;
    // a window that is already gone has none.
    if (!al_acknowledge_resize(display))
        return;
    const glm::vec2 size{static_cast<float>(al_get_display_width(display)),
                         static_cast<float>(al_get_display_height(display))};
    // An event that brings no new size stops here, so the render targets are not remade for
    // nothing.
    if (size == graphics.resolution)
        return;
    graphics.resolution = size;
    graphics.destroyRenderTargets();
    graphics.createRenderTargets();
}

glm::vec2 pointUnderMouse(const Graphics& graphics, float mx, float my)
{
    const float w = graphics.resolution.x;
    const float h = graphics.resolution.y;
    // The ray through the pixel in view axes; with a positive camInvFov the window's centre gives
    // (0, 0, 1).
    const glm::vec3 d = glm::normalize(glm::vec3(w / 2.0f - mx, my - h / 2.0f, h * graphics.camInvFov));
    const glm::vec3 r = graphics.camView * d;
    // Distance along the ray to the plane z = 0, where the returned point lies: camPos.z = -10 and
    // r.z = 0.5 give t = 20. The ray must not run parallel to that plane.
    const float t = -(graphics.camPos.z / r.z);
    return {graphics.camPos.x + t * r.x, graphics.camPos.y + t * r.y};
}

void handleEvent(const ALLEGRO_EVENT& event, Game& game)
{
    switch (event.type) {
    case ALLEGRO_EVENT_KEY_DOWN: onKeyDown(event.keyboard.keycode, game); break;
    case ALLEGRO_EVENT_KEY_UP: onKeyUp(event.keyboard.keycode, game); break;
    case ALLEGRO_EVENT_JOYSTICK_BUTTON_DOWN: onJoystickButton(event.joystick.button, game); break;
    case ALLEGRO_EVENT_MOUSE_AXES:
        setHelperTarget(game, pointUnderMouse(*game.systems->graphics, static_cast<float>(event.mouse.x),
                                              static_cast<float>(event.mouse.y)));
        break;
    case ALLEGRO_EVENT_DISPLAY_RESIZE: onResize(event, game); break;
    case ALLEGRO_EVENT_DISPLAY_CLOSE: game.state = GameState::QUIT; break;
    // Key releases may not reach a window that has lost the focus, and an arrow key's share would
    // then stay in aimInput.
    case ALLEGRO_EVENT_DISPLAY_SWITCH_OUT: forgetHeldInput(game); break;
    default: break;
    }
}

void applyHeldInput(Game& game, const HeldInput& held)
{
    float move = 0.0f;
    if (held.d)
        move = 0.8f;
    // Tested after D, so A wins when both are held.
    if (held.a)
        move = -0.8f;
    if (held.joystick) {
        // Within the dead zone the keys' move stands; beyond it the stick overrides them, and 0.5
        // gives 0.4.
        if (std::fabs(held.leftStickX) > 0.2f)
            move = held.leftStickX * 0.8f;
        // The second stick replaces the arrow keys' aim in every playing frame.
        game.aimInput = {0.0f, 0.0f};
        // The stick counts down as positive, the aim up. Tilts shorter than 0.1 come out as no
        // aim, longer ones as a full-length direction.
        addAimInput(game, {held.rightStick.x, -held.rightStick.y});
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

void processEvents(ALLEGRO_EVENT_QUEUE* queue, Game& game)
{
    // Dear ImGui sees only each mouse button's state at the start of a frame,
    // so a press and its release in one frame would be a lost click: such a
    // release waits in the queue for the next frame.
    unsigned pressedThisFrame = 0;
    // Buttons from 32 up get no bit, since shifting a 32-bit value that far is undefined; their
    // releases are never held back.
    const auto buttonBit = [](const ALLEGRO_EVENT& e) { return e.mouse.button < 32 ? 1u << e.mouse.button : 0u; };
    ALLEGRO_EVENT event;
    // Peeking leaves a held-back release at the head of the queue, with everything behind it still
    // in order. For press, release, press in one frame, the loop stops at the release; the next
    // frame starts with no bits set and takes both.
    while (al_peek_next_event(queue, &event)) {
        if (event.type == ALLEGRO_EVENT_MOUSE_BUTTON_UP && (pressedThisFrame & buttonBit(event)))
            break;
        al_drop_next_event(queue);
        if (event.type == ALLEGRO_EVENT_MOUSE_BUTTON_DOWN)
            pressedThisFrame |= buttonBit(event);
        ImGui_ImplAllegro5_ProcessEvent(&event);
        handleEvent(event, game);
    }
    if (game.state == GameState::PLAYING)
        readHeldInput(game);
}

void flushRemovals(Systems& systems)
{
    std::vector<ObjectId>& ids = systems.pendingRemovals;
    if (ids.empty())
        return;
    std::sort(ids.begin(), ids.end());
    // unique drops only neighbouring duplicates, hence the sort: {7, 3, 7} becomes {3, 7}, and an
    // object queued twice is passed on once.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (systems.graphics)
        systems.graphics->removeObjects(ids);
    if (systems.physics) {
        systems.physics->removeBodies(ids);
        systems.physics->removeJoints(ids);
    }
    if (systems.audio)
        systems.audio->instances.removeAll(ids);
    ids.clear();
}

uint32_t waitForSteps(LoopTiming& timing)
{
    const double wait = timing.pacer.secondsToNextStep(timing.clock.now());
    if (wait > 0.0)
        timing.clock.sleepFor(wait);
    // Read again because a sleep can overrun; the steps are counted up to the time really reached.
    timing.frameStart = timing.clock.now();
    return timing.pacer.takeSteps(timing.frameStart);
}

// Returns the steps really played: fewer than asked when a step ends the PLAYING state, and 0 when
// the game is paused or in a menu.
uint32_t playSteps(Game& game, uint32_t steps, void (*readHeld)(Game&))
{
    uint32_t i = 0;
    for (; i < steps && game.state == GameState::PLAYING; ++i) {
        // The first step needs neither call: runFrame flushed after the previous frame, and
        // processEvents has just read the held input.
        if (i > 0) {
            // What the last step removed must not be caught or hit again.
            flushRemovals(*game.systems);
            if (readHeld)
                readHeld(game);
        }
        playFrame(game);
    }
    return i;
}

void runFrame(ALLEGRO_EVENT_QUEUE* queue, ALLEGRO_DISPLAY* display, Game& game)
{
    LoopTiming& timing = game.timing;
    const uint32_t steps = waitForSteps(timing);
    Graphics* graphics = game.systems->graphics;
    // The scale the last frame's time asked for.  Applied here rather than
    // after that frame, so that the shell's check for a window destroyed
    // from outside comes before any render target is remade.
    graphics->setRenderScale(timing.scaler.scale());
    // Before NewFrame, so that Dear ImGui has this frame's input when the UI is built.
    processEvents(queue, game);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    drawUi(display, game);
    timing.rates.addFrame(timing.frameStart, playSteps(game, steps));
    // The shaders' animation clock keeps real time too, in every state.
    graphics->frameCount += steps;
    graphics->render();
    // After render(), whose clear would otherwise wipe the UI.
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    al_flip_display();
    flushRemovals(*game.systems);
    // frameStart was taken after the sleep, so this time covers the frame's work and the flip but
    // not the wait for the next step.
    timing.scaler.addFrame(timing.clock.now() - timing.frameStart);
}
