#pragma once
// Game time follows the clock in fixed 1/60 s playing steps: each frame is
// given as many steps as the time since the previous frame calls for, the
// part of a step left over is carried to the next frame, and a frame that
// comes early waits for the next step (the 60 fps cap).
#include <cstdint>

#include "StepLength.h"

// A stall (a slow frame, a dragged window, a suspended process) is caught up
// by at most this much game time, one second; the rest is dropped.  A step
// costs well under a millisecond, so even the bound's steps cannot make the
// next frame much longer: a stall never snowballs.  A second keeps real time
// on a software renderer that draws only two or three frames a second.
constexpr uint32_t MAX_STEPS_PER_FRAME = STEP_RATE;

class StepPacer {
public:
    // How long to wait at `now` until the next step is due; 0 when it is.
    double secondsToNextStep(double now) const;
    // The steps due at `now` since the last call, at most MAX_STEPS_PER_FRAME.
    // The first call starts the count and gives one step.
    uint32_t takeSteps(double now);

private:
    bool started = false;
    double lastTime = 0.0;
    double carried = 0.0; // time since lastTime already counted, not yet a whole step
};
