#pragma once
// Start-up, the loop and shutdown: the whole program run.
#include "Game.h"
#include "LoopTiming.h"

bool initAllegro();
void uninstallAllegro();

struct ALLEGRO_DISPLAY;
// The 1024 x 768 resizable window with a forward-compatible OpenGL 4.6 core
// context, or null when the driver cannot give one.
ALLEGRO_DISPLAY* createGameDisplay();

struct Systems;
bool initSystems(Systems& systems);

struct ALLEGRO_EVENT_QUEUE;
class WindowWatch;
// A started game: its window, its event queue, its records, and the watch
// that sees the window destroyed from outside.
struct GameRun {
    ALLEGRO_DISPLAY* display = nullptr;
    ALLEGRO_EVENT_QUEUE* queue = nullptr;
    WindowWatch* window = nullptr;
    Game game;
    LoopTiming timing;
};
// Everything before the first frame.  False when start-up failed; its
// message is printed and what was made is undone.
bool startGame(GameRun& run);
// Everything after the last frame, in reverse order.
void shutDownGame(GameRun& run);

// Start-up, frames until the game quits, shutdown.  Returns the process
// exit code (0 on every path).
int runGame();
