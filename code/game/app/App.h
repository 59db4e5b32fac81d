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
// Everything before the first frame.  FAILED: its one-line message is
// printed and what was made is undone.  CLOSED: a close request came during
// start-up, which stopped at its next step and undid what it had made.
enum class StartUp { STARTED, FAILED, CLOSED };
StartUp startGame(GameRun& run);
// Everything after the last frame, in reverse order.
void shutDownGame(GameRun& run);

// The process's exit codes: a launcher or a script can tell a game that
// could not start from one that was played and quit.
constexpr int EXIT_QUIT = 0;          // quit from the game, or the window closed or destroyed
constexpr int EXIT_START_FAILED = 1;  // start-up failed; its one-line message is on standard output
// and EXIT_SOUND_STOP_STUCK (2, AudioOutput.h): the sound output never stopped at exit

// Start-up, frames until the game quits, shutdown.  Returns the process
// exit code.
int runGame();
