// Ting: a small bright bell, struck once, high enough to sparkle over the
// music and short enough for rapid catches.
#include <cmath>

#include "Clips.h"

namespace sounds {

Buffer makeTing(size_t length)
{
    struct Partial {
        double hz, amplitude, decaySeconds;
    };
    // B6 with its octave, a bell-like upper partial and a fifth for shimmer.
    const Partial partials[] = {
        {1975.5, 1.0, 0.055}, {3951.0, 0.28, 0.03}, {2963.2, 0.3, 0.045}, {4620.0, 0.12, 0.018}, {1981.0, 0.35, 0.05},
    };
    Buffer out(length, 0.0);
    for (size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / RATE;
        double v = 0.0;
        for (const Partial& p : partials)
            v += p.amplitude * std::exp(-t / p.decaySeconds) * std::sin(2.0 * PI * p.hz * t);
        out[i] = v * rampIn(t, 0.0015);
    }
    // Let the tail die away rather than stop.
    const double n = static_cast<double>(length);
    for (size_t i = 0; i < length; ++i)
        out[i] *= rampIn(n - 1.0 - static_cast<double>(i), seconds(0.03));
    return out;
}

} // namespace sounds
