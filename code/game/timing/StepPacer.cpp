#include "StepPacer.h"

#include <algorithm>
#include <cmath>

namespace {

// A wait ends exactly on time or a little late; a step that is due within
// rounding of the clock's double counts as due, so a wait never ends with
// nothing to do.
constexpr double DUE_SLACK = 1e-9;

} // namespace

double StepPacer::secondsToNextStep(double now) const
{
    if (!started)
        return 0.0;
    const double pending = carried + (now - lastTime);
    return std::max(0.0, STEP_SECONDS - pending);
}

uint32_t StepPacer::takeSteps(double now)
{
    if (!started) {
        started = true;
        lastTime = now;
        carried = 0.0;
        return 1;
    }
    // A clock that went back counts as no time.
    const double pending = carried + std::max(0.0, now - lastTime);
    lastTime = now;
    const double due = std::floor((pending + DUE_SLACK) / STEP_SECONDS);
    if (due > MAX_STEPS_PER_FRAME) {
        carried = 0.0;
        return MAX_STEPS_PER_FRAME;
    }
    carried = std::max(0.0, pending - due * STEP_SECONDS);
    return static_cast<uint32_t>(due);
}
