#include "PeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace {

// How fast the gain comes back after a loud moment: a time constant short
// enough that the next quiet sound is heard in full, long enough that a
// burst of peaks is not turned up and down with every wave.
constexpr double RELEASE_SECONDS = 0.1;

} // namespace

PeakLimiter::PeakLimiter(uint32_t sampleRate)
    : release(static_cast<float>(1.0 - std::exp(-1.0 / (RELEASE_SECONDS * sampleRate))))
{
}

void PeakLimiter::process(float* samples, uint32_t frames, uint32_t channels)
{
    for (uint32_t f = 0; f < frames; ++f) {
        float* frame = samples + static_cast<size_t>(f) * channels;
        float peak = 0.0f;
        for (uint32_t c = 0; c < channels; ++c)
            peak = std::max(peak, std::fabs(frame[c]));
        gain += (1.0f - gain) * release;
        if (peak * gain > CEILING)
            gain = CEILING / peak;
        if (gain < 1.0f)
            for (uint32_t c = 0; c < channels; ++c)
                frame[c] *= gain;
    }
}
