#pragma once
// Dear ImGui: set-up, the title, menus and timer, and teardown.
#include <cstdint>
#include <string>

struct ALLEGRO_DISPLAY;
struct Game;

// Context, both fonts, no settings or log files, the two backends.
void initUi(ALLEGRO_DISPLAY* display, Game& game);
// Both backends, then the context.
void shutdownUi(Game& game);

// Platform update, then the windows of the current state, then
// ImGui::Render. May change the state ("Play Again?" also starts a new game).
void drawUi(ALLEGRO_DISPLAY* display, Game& game);

// The parts of the above that need no display, so they run without a window.
// The context with the title font (80 px) then the menu font (50 px).
void createUiContext(Game& game);
// Title, menus or timer for a width x height display, between NewFrame and Render.
void drawUiWindows(Game& game, float width, float height);

// The F3 readout (when game.timing.showReadout is set), drawn by
// drawUiWindows over every screen, and its text.
void drawFrameReadout(const Game& game);
std::string frameReadoutText(const Game& game);

// The playing time shown by the timer: frameCounter * 1000 / 60 ms.
struct TimerValue {
    uint32_t minutes;
    uint32_t seconds;
    uint32_t milliseconds;
};
TimerValue timerValue(uint32_t frameCounter);

// The embedded fonts in Dear ImGui's compressed Base85 form, zero-terminated.
const char* titleFontBase85();
const char* menuFontBase85();
