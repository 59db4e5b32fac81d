#pragma once
// Dear ImGui: set-up, the title, menus and timer, and teardown.
#include <cstdint>

struct ALLEGRO_DISPLAY;
struct Game;

// Context, both fonts, no settings or log files, the two backends.
void initUi(ALLEGRO_DISPLAY* display, Game& game);
void shutdownUi(Game& game);

// Title, menus or timer for the current state; may change the state.
void drawUi(ALLEGRO_DISPLAY* display, Game& game);

// The playing time shown by the timer: frameCounter * 1000 / 60 ms.
struct TimerValue {
    uint32_t minutes;
    uint32_t seconds;
    uint32_t milliseconds;
};
TimerValue timerValue(uint32_t frameCounter);
