#pragma once
// Start-up, the loop and shutdown: the whole program run.

bool initAllegro();
void uninstallAllegro();

struct ALLEGRO_DISPLAY;
// The 1024 x 768 resizable window with a forward-compatible OpenGL 4.6 core
// context, or null when the driver cannot give one.
ALLEGRO_DISPLAY* createGameDisplay();

struct Systems;
bool initSystems(Systems& systems);

// Returns the process exit code (0 on every path).
int runGame();
