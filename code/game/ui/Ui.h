#pragma once
// Dear ImGui: set-up, the title, menus and timer, and teardown.
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

struct ALLEGRO_DISPLAY;
struct Game;

// What the F3 readout shows; the loop measures it and hands it in.
struct FrameReadout {
    double framesPerSecond = 0.0;
    double stepsPerSecond = 0.0;
    float renderScale = 1.0f;
    // The size the picture is drawn at (the driver's limits can make it
    // smaller than the scale says); 0 x 0 when there is none.
    glm::uvec2 renderSize{0u, 0u};
};

// Context, both fonts, no settings or log files, the two backends.
void initUi(ALLEGRO_DISPLAY* display, Game& game);
// Both backends, then the context.
void shutdownUi(Game& game);

// Platform update, then the windows of the current state, then
// ImGui::Render. May change the state ("Play Again?" also starts a new game).
void drawUi(ALLEGRO_DISPLAY* display, Game& game, const FrameReadout& readout);

// The parts of the above that need no display, so they run without a window.
// The context with the title font (80 px) then the menu font (50 px).
void createUiContext(Game& game);
// Title, menus or timer for a width x height display, between NewFrame and Render.
void drawUiWindows(Game& game, float width, float height, const FrameReadout& readout = FrameReadout());

// The F3 readout (when game.showReadout is set), drawn by drawUiWindows
// over every screen, and its text.
void drawFrameReadout(const Game& game, const FrameReadout& readout);
std::string frameReadoutText(const FrameReadout& readout);

// The playing time shown by the timer: frameCounter steps of 1/60 s, in ms.
struct TimerValue {
    uint32_t minutes;
    uint32_t seconds;
    uint32_t milliseconds;
};
TimerValue timerValue(uint32_t frameCounter);

// The embedded fonts in Dear ImGui's compressed Base85 form, zero-terminated.
const char* titleFontBase85();
const char* menuFontBase85();
