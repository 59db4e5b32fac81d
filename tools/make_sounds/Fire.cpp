// Fire: a burning fireball.  A low flickering roar, a breathy mid flutter
// and a light hiss under crackles and the odd louder snap.  The noise beds
// are filtered looped, the flicker cycles fit the clip a whole number of
// times and the crackles wrap around the end, so the clip loops seamlessly.
#include <cmath>

#include "Clips.h"

namespace sounds {
namespace {

// Filtered noise on the loop, as a fresh buffer.
Buffer loopedNoise(size_t length, uint64_t seed, double cutoffHz, double q, bool lowPass)
{
    Rng rng(seed);
    Buffer noise(length);
    for (double& v : noise)
        v = rng.noise();
    Svf filter;
    filter.set(cutoffHz, q);
    return processLooped(noise, [&](double in) {
        filter.process(in);
        return lowPass ? filter.low : filter.band;
    });
}

void addCrackles(Buffer& out, Rng& rng, int count)
{
    const double n = static_cast<double>(out.size());
    for (int c = 0; c < count; ++c) {
        Burst crackle;
        crackle.start = rng.uniform() * n;
        const bool snap = rng.uniform() < 0.08;
        crackle.amplitude = snap ? rng.range(0.7, 1.0) : 0.7 * std::pow(rng.uniform(), 2.0);
        crackle.decay = seconds(snap ? rng.range(0.002, 0.004) : rng.range(0.0003, 0.0012));
        crackle.centreHz = snap ? rng.range(900.0, 1800.0) : rng.range(1500.0, 4200.0);
        crackle.q = snap ? 1.2 : 2.0;
        addBurst(out, crackle, rng.next(), true);
    }
}

} // namespace

Buffer makeFire(size_t length)
{
    const double n = static_cast<double>(length);
    const Buffer roar = loopedNoise(length, 0xF12E0001ull, 180.0, 0.9, true);
    const Buffer flutter = loopedNoise(length, 0xF12E0002ull, 700.0, 1.3, false);
    const Buffer hiss = loopedNoise(length, 0xF12E0003ull, 3200.0, 1.0, false);
    const Buffer flicker = loopedNoise(length, 0xF12E0004ull, 6.0, 0.7, true);

    double flickerPeak = 0.0;
    for (double v : flicker)
        flickerPeak = std::fmax(flickerPeak, std::fabs(v));

    Buffer out(length);
    for (size_t i = 0; i < length; ++i) {
        const double phase = static_cast<double>(i) / n;
        // Slow swells (whole cycles per loop) plus a restless flicker.
        const double swell = 0.75 + 0.15 * std::sin(2.0 * PI * 3.0 * phase) + 0.1 * std::sin(2.0 * PI * 7.0 * phase + 2.0);
        const double lick = 0.65 + 0.35 * flicker[i] / flickerPeak;
        out[i] = swell * (1.6 * roar[i] * lick + 0.25 * flutter[i] * lick * lick) + 0.04 * hiss[i];
    }
    Rng rng(0xF12E0005ull);
    addCrackles(out, rng, static_cast<int>(length / RATE * 45.0));
    return out;
}

} // namespace sounds
