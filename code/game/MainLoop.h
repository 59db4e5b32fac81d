#pragma once
// The frame loop's own steps: input events, held input, the removal queue.
#include <cstdint>

#include <glm/vec2.hpp>

union ALLEGRO_EVENT;
struct ALLEGRO_EVENT_QUEUE;
struct ALLEGRO_DISPLAY;
struct Game;
struct Systems;
class Graphics;

// Drains the queue: every event to Dear ImGui, then to handleEvent; then, in
// the playing state, the held keys and the joystick.
void processEvents(ALLEGRO_EVENT_QUEUE* queue, Game& game);
void handleEvent(const ALLEGRO_EVENT& event, Game& game);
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

// On losing the window's focus: keys released in another window send no
// key-up here, so every held key and the arrows' aim are forgotten.
void forgetHeldInput(Game& game);

void addAimInput(Game& game, glm::vec2 v);

// Acknowledges the window's size and gives the renderer targets of that size
// when it changed: on a resize event, and once at start-up for what the
// window manager did before the event queue listened.
void followWindowSize(ALLEGRO_DISPLAY* display, Graphics& graphics);

// Where the camera ray through window pixel (mx, my) meets the plane z = 0.
glm::vec2 pointUnderMouse(const Graphics& graphics, float mx, float my);

// Sorts and dedupes the queue, removes the ids from every store, clears it.
void flushRemovals(Systems& systems);

struct LoopTiming;
// Waits until the next playing step is due (the 60 fps cap), then returns
// the number of steps the time since the last frame calls for.
uint32_t waitForSteps(LoopTiming& timing);
// Runs up to `steps` playing steps while the game is playing: the removal
// queue is applied between steps, and `readHeld` (the held keys and the
// joystick) acts again before every step after the first, whose held input
// processEvents already read.  Returns the number of steps run.
uint32_t playSteps(Game& game, uint32_t steps, void (*readHeld)(Game&) = readHeldInput);

// Loop body; returns after one frame.  The render scale follows the frames'
// work times, from the next frame on.
void runFrame(ALLEGRO_EVENT_QUEUE* queue, ALLEGRO_DISPLAY* display, Game& game);
