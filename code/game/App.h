#pragma once
// Start-up, the loop and shutdown: the whole program run.

bool initAllegro();
void uninstallAllegro();

struct Systems;
bool initSystems(Systems& systems);

// Returns the process exit code (0 on every path).
int runGame();
