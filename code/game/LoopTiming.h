#pragma once
// What the frame loop keeps to hold real time: its clock, the step count,
// the render scale's choice and the rates the F3 readout shows.
#include "FrameClock.h"
#include "FrameRates.h"
#include "RenderScaler.h"
#include "StepPacer.h"

struct LoopTiming {
    FrameClock clock = steadyClock();
    StepPacer pacer;
    double frameStart = 0.0; // clock time when the current frame's steps were taken
    RenderScaler scaler;
    FrameRates rates;
    bool showReadout = false; // F3
};
