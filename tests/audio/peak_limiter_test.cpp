// The master mix's limiter on made-up mixes: quiet ones pass untouched,
// loud ones stay below full scale without being crushed, and the gain comes
// back once the loud moment is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "PeakLimiter.h"

namespace {

constexpr uint32_t RATE = 44100;

// Interleaved stereo: a 440 Hz tone at `amplitude` on the left and the same
// tone a little later on the right, `seconds` long.
std::vector<float> tone(float amplitude, double seconds)
{
    const size_t frames = static_cast<size_t>(seconds * RATE);
    std::vector<float> samples(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / RATE;
        samples[2 * f] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * t));
        samples[2 * f + 1] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * t - 0.5));
    }
    return samples;
}

float peakOf(const std::vector<float>& samples, size_t from = 0)
{
    float peak = 0.0f;
    for (size_t i = from; i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

TEST(PeakLimiter, LeavesMixesBelowItsCeilingUntouchedAndHoldsLouderOnesBelowFullScale)
{
    struct Case {
        float amplitude;
        bool untouched;
    };
    // The game's usual mix peaks well below full scale; all of its sounds at
    // once can sum to several times full scale.
    const Case cases[] = {{0.1f, true}, {0.5f, true}, {0.9f, true}, {1.0f, false}, {3.0f, false}, {40.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amplitude);
        PeakLimiter limiter(RATE);
        const std::vector<float> in = tone(c.amplitude, 0.5);
        std::vector<float> out = in;
        limiter.process(out.data(), static_cast<uint32_t>(out.size() / 2), 2);
        if (c.untouched) {
            EXPECT_EQ(out, in);
        } else {
            EXPECT_LE(peakOf(out), PeakLimiter::CEILING + 1e-6f); // full scale is 1
            EXPECT_GT(peakOf(out), 0.9f * PeakLimiter::CEILING) << "turned down more than needed";
        }
    }
}

TEST(PeakLimiter, TheGainComesBackAfterALoudMoment)
{
    PeakLimiter limiter(RATE);
    std::vector<float> loud = tone(4.0f, 0.2);
    limiter.process(loud.data(), static_cast<uint32_t>(loud.size() / 2), 2);
    const std::vector<float> quiet = tone(0.3f, 1.0);
    std::vector<float> after = quiet;
    limiter.process(after.data(), static_cast<uint32_t>(after.size() / 2), 2);
    EXPECT_LT(peakOf(std::vector<float>(after.begin(), after.begin() + 2 * RATE / 100)), 0.15f)
        << "the quiet sound right after is still turned down";
    // Half a second later it plays within 0.1 dB of its own level.
    EXPECT_NEAR(peakOf(after, RATE), 0.3f, 0.3f * 0.012f);
}

} // namespace
