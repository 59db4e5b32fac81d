#include "RenderScaler.h"

#include <algorithm>
#include <cmath>

namespace {

// A decision waits for at least two frames and a quarter second, or one
// frame of a second or more, so a slow machine is not kept waiting long at
// full size.
constexpr uint32_t MIN_FRAMES = 2;
constexpr double MIN_SECONDS = 0.25;
constexpr double LONG_FRAME_SECONDS = 1.0;
// Up only when the next eighth, costing its larger area, would take at most
// this share of the target.
constexpr double UP_HEADROOM = 0.75;

} // namespace

float RenderScaler::addFrame(double frameSeconds, float current)
{
    if (!sawFirstFrame) {
        sawFirstFrame = true;
        return current;
    }
    fastest = frames == 0 ? frameSeconds : std::min(fastest, frameSeconds);
    frames += 1;
    seconds += frameSeconds;
    if (!((frames >= MIN_FRAMES && seconds >= MIN_SECONDS) || seconds >= LONG_FRAME_SECONDS))
        return current;
    const double average = seconds / frames;
    frames = 0;
    seconds = 0.0;

    if (fastest > TARGET_FRAME_SECONDS) {
        // The scene's cost goes with its area: aim straight at the target.
        const double wanted = current * std::sqrt(TARGET_FRAME_SECONDS / fastest);
        const float stepped = static_cast<float>(std::floor(wanted / RENDER_SCALE_STEP) * RENDER_SCALE_STEP);
        return std::max(MIN_RENDER_SCALE, std::min(stepped, current - RENDER_SCALE_STEP));
    }
    if (current < 1.0f) {
        const double up = current + RENDER_SCALE_STEP;
        const double predicted = average * (up / current) * (up / current);
        if (predicted <= TARGET_FRAME_SECONDS * UP_HEADROOM)
            return static_cast<float>(up);
    }
    return current;
}
