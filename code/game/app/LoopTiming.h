#pragma once
// What the frame loop keeps to hold real time: its clock, the step count,
// the render scale's policy and the rates the F3 readout shows.
#include "FrameClock.h"
#include "FrameRates.h"
#include "RenderScaler.h"
#include "StepPacer.h"

struct LoopTiming {
    FrameClock clock = steadyClock();
    StepPacer pacer;
    double frameStart = 0.0; // clock time when the current frame's steps were taken
    // The last frame's work, for the render scale; negative before the first
    // and after one that is no measure of the steady frame.
    double lastFrameSeconds = -1.0;
    RenderScaler scaler;
    FrameRates rates;
};
