#pragma once
// Frames and playing steps per second for the readout, counted over spans of
// about a second.
#include <cstdint>

class FrameRates {
public:
    // One frame that started at `now` and ran `steps` playing steps.
    void addFrame(double now, uint32_t steps);

    double framesPerSecond = 0.0;
    double stepsPerSecond = 0.0;

private:
    bool started = false;
    double spanStart = 0.0;
    uint32_t frames = 0;
    uint32_t steps = 0;
};
