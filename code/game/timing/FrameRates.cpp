#include "FrameRates.h"

void FrameRates::addFrame(double now, uint32_t frameSteps)
{
    if (!started) {
        started = true;
        spanStart = now;
        return;
    }
    // A frame's steps stand for the time since the previous frame's start.
    frames += 1;
    steps += frameSteps;
    const double span = now - spanStart;
    if (span < 1.0)
        return;
    framesPerSecond = frames / span;
    stepsPerSecond = steps / span;
    spanStart = now;
    frames = 0;
    steps = 0;
}
