#pragma once
// The frame loop's own steps: draining the event queue, following the
// window's size, the playing steps, the removal queue and the whole frame.
#include <cstdint>

#include "Input.h"

union ALLEGRO_EVENT;
struct ALLEGRO_EVENT_QUEUE;
struct ALLEGRO_DISPLAY;
struct Game;
struct Systems;
struct LoopTiming;
struct FrameReadout;
class Graphics;

// Drains the queue: every event to Dear ImGui, then to handleEvent; then, in
// the playing state, the held keys and the joystick.
void processEvents(ALLEGRO_EVENT_QUEUE* queue, Game& game);
// A resize remakes the render targets, F11 and Alt+Enter switch full screen;
// every other event is the player's.
void handleEvent(const ALLEGRO_EVENT& event, Game& game);

// Acknowledges the window's size and gives the renderer targets of that size
// when it changed: on a resize event, and once at start-up for what the
// window manager did before the event queue listened.
void followWindowSize(ALLEGRO_DISPLAY* display, Graphics& graphics);

// Sorts and dedupes the queue, removes the ids from every store, clears it.
void flushRemovals(Systems& systems);

// Waits until the next playing step is due (the 60 fps cap), then returns
// the number of steps the time since the last frame calls for.
uint32_t waitForSteps(LoopTiming& timing);
// Runs up to `steps` playing steps while the game is playing: the removal
// queue is applied between steps, and `readHeld` (the held keys and the
// joystick) acts again before every step after the first, whose held input
// processEvents already read.  Returns the number of steps run.
uint32_t playSteps(Game& game, uint32_t steps, void (*readHeld)(Game&) = readHeldInput);

// What the F3 readout shows now.
FrameReadout frameReadout(const LoopTiming& timing, const Graphics& graphics);

// Loop body; returns after one frame.  The render scale follows the frames'
// work times, from the next frame on.
void runFrame(ALLEGRO_EVENT_QUEUE* queue, ALLEGRO_DISPLAY* display, Game& game, LoopTiming& timing);
