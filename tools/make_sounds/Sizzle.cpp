// Sizzle: a flame meeting snow.  A bright hiss that flares at once and
// fades with a fluttering level, spattered with a few pops at the start.
#include <cmath>

#include "Clips.h"

namespace sounds {

Buffer makeSizzle(size_t length)
{
    Buffer out(length, 0.0);
    Rng rng(0x5122133Eull);
    Svf hiss, flutter;
    flutter.set(28.0, 0.7);
    const double n = static_cast<double>(length);
    for (size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double u = static_cast<double>(i) / n;
        // The hiss brightens a little as the steam escapes, then dulls.
        hiss.set(2600.0 + 900.0 * std::sin(PI * std::min(1.0, u * 1.6)), 0.9);
        hiss.process(rng.noise());
        flutter.process(rng.noise());
        const double level = 0.75 + 5.0 * flutter.low;
        const double envelope = rampIn(t, 0.012) * std::exp(-t / 0.3) * std::sqrt(1.0 - u);
        out[i] = (hiss.high * 0.8 + hiss.band * 0.5) * envelope * std::fmax(0.2, level);
    }
    // Water spitting on the fire.
    for (int p = 0; p < 14; ++p) {
        const double at = std::pow(rng.uniform(), 1.8) * 0.35;
        Burst pop;
        pop.start = seconds(at);
        pop.amplitude = 0.9 * rng.range(0.3, 1.0) * std::exp(-at / 0.25);
        pop.centreHz = rng.range(1200.0, 3200.0);
        pop.q = 2.0;
        pop.decay = seconds(rng.range(0.0006, 0.0018));
        addBurst(out, pop, rng.next(), false);
    }
    return out;
}

} // namespace sounds
