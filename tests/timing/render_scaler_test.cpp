// The render scale chosen from frame times on model machines: it settles
// at the largest scale that keeps the target, comes back up, and ignores a
// single hitch.
#include <gtest/gtest.h>

#include "RenderScaler.h"

namespace {

// A machine whose frame takes `fixed` plus `perArea` times the rendered
// share of the window's area.
struct Machine {
    double fixed;
    double perArea;
    double frameSeconds(float scale) const { return fixed + perArea * scale * scale; }
};

// The scaler with the scale it steers, which the renderer keeps in the game.
struct ScaledRenderer {
    RenderScaler policy;
    float current = 1.0f;

    float scale() const { return current; }
    void addFrame(double seconds) { current = policy.addFrame(seconds, current); }
};

// Runs `seconds` of frames on `machine`; returns how often the scale
// changed in the second half.
int runFrames(ScaledRenderer& scaler, const Machine& machine, double seconds)
{
    int lateChanges = 0;
    for (double t = 0.0; t < seconds;) {
        const float before = scaler.scale();
        const double frame = machine.frameSeconds(before);
        scaler.addFrame(frame);
        t += frame;
        if (t > seconds / 2 && scaler.scale() != before)
            ++lateChanges;
    }
    return lateChanges;
}

TEST(RenderScalerTest, SettlesAtTheLargestScaleThatKeepsTheTargetAndHoldsIt)
{
    struct Case {
        Machine machine;
        float settled;
    };
    const Case cases[] = {
        {{0.002, 0.005}, 1.0f},   // keeps up: every pixel
        {{0.002, 0.040}, 0.875f}, // 40 ms at full size
        {{0.002, 0.100}, 0.5f},
        {{0.002, 0.450}, 0.25f},
        {{0.010, 3.000}, 0.25f},  // this machine's software renderer: as low as it goes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine.perArea);
        ScaledRenderer scaler;
        EXPECT_EQ(runFrames(scaler, c.machine, 120.0), 0) << "the scale flickers";
        EXPECT_EQ(scaler.scale(), c.settled);
        if (c.settled > MIN_RENDER_SCALE) {
            EXPECT_LE(c.machine.frameSeconds(scaler.scale()), TARGET_FRAME_SECONDS);
        }
    }
}

TEST(RenderScalerTest, ComesBackToFullSizeWhenTheMachineKeepsUpAgain)
{
    ScaledRenderer scaler;
    runFrames(scaler, {0.010, 3.0}, 30.0);
    ASSERT_EQ(scaler.scale(), MIN_RENDER_SCALE);
    runFrames(scaler, {0.002, 0.005}, 10.0);
    EXPECT_EQ(scaler.scale(), 1.0f);
}

TEST(RenderScalerTest, OneSlowFrameAmongFastOnesMovesNothing)
{
    ScaledRenderer scaler;
    const Machine fast{0.002, 0.005};
    runFrames(scaler, fast, 5.0);
    for (double hitch : {0.3, 0.9}) {
        scaler.addFrame(hitch);
        EXPECT_EQ(runFrames(scaler, fast, 2.0) + (scaler.scale() != 1.0f), 0) << hitch;
    }
}

} // namespace
