#pragma once
// Chooses the render scale from measured frame times.  The renderer owns
// the scale; this only says what it should become.  A frame's time is its
// work (events, playing steps, rendering and the flip), not the cap's wait.
// The scale steps by eighths between 1/4 and 1 of each side: down as far as
// the frame time says at once, but only when every frame was too slow (one
// hitch moves nothing); up one eighth at a time and only when the larger
// picture would still be well within the target, so it settles instead of
// flickering between two sizes.
#include <cstdint>

constexpr float MIN_RENDER_SCALE = 0.25f;
constexpr float RENDER_SCALE_STEP = 0.125f;
// Thirty frames a second, with the catch-up steps keeping game time.
constexpr double TARGET_FRAME_SECONDS = 1.0 / 30.0;

class RenderScaler {
public:
    // Counts one frame's work time, drawn at scale `current`; returns the
    // scale for the next frames (`current` while it sees no reason to change).
    float addFrame(double seconds, float current);

private:
    bool sawFirstFrame = false; // the first frame builds the driver's shaders
    uint32_t frames = 0;
    double seconds = 0.0;
    double fastest = 0.0; // the quickest frame since the last decision
};
