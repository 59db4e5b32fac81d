#pragma once
// What the frame loop keeps to hold real time: its clock and the step count.
#include "FrameClock.h"
#include "StepPacer.h"

struct LoopTiming {
    FrameClock clock = steadyClock();
    StepPacer pacer;
    double frameStart = 0.0; // clock time when the current frame's steps were taken
};
