// Footsteps: two steps in crisp snow, half a second apart, so the clip
// restarted back to back walks evenly.  A step is a heel crunch and a
// longer roll onto the toe; a crunch is a dense spray of tiny band-passed
// noise grains (ice crystals breaking) over a soft low thud.
#include <cmath>

#include "Clips.h"

namespace sounds {
namespace {

// Grains fall at a rate that follows the envelope; each grain is a few
// milliseconds of decaying noise through its own resonant band.
void addCrunch(Buffer& out, Rng& rng, double startSeconds, double lengthSeconds, double level)
{
    const double peakRate = 1400.0; // grains per second at the loudest
    double t = 0.0;
    while (t < lengthSeconds) {
        const double u = t / lengthSeconds;
        const double envelope = std::pow(std::sin(PI * std::pow(u, 0.45)), 1.5);
        t += -std::log(1.0 - rng.uniform()) / (peakRate * (0.15 + envelope));
        if (rng.uniform() > envelope)
            continue;
        Burst grain;
        grain.start = seconds(startSeconds + t);
        grain.amplitude = level * std::pow(rng.uniform(), 2.2);
        grain.decay = seconds(rng.range(0.0004, 0.0025));
        grain.centreHz = rng.range(700.0, 4200.0);
        grain.q = rng.range(1.2, 4.0);
        addBurst(out, grain, rng.next(), false);
    }
    // The packed snow underneath gives a short dull thump.
    Svf low;
    low.set(220.0, 0.8);
    Rng thudNoise(rng.next());
    const double thudLength = seconds(0.07);
    addAt(out, seconds(startSeconds), static_cast<size_t>(thudLength), false, [&](double i) {
        low.process(thudNoise.noise());
        const double u = i / thudLength;
        return level * 0.9 * low.low * std::sin(PI * u) * (1.0 - u);
    });
}

void addStep(Buffer& out, Rng& rng, double atSeconds, double weight)
{
    addCrunch(out, rng, atSeconds, 0.11, weight);              // heel
    addCrunch(out, rng, atSeconds + 0.075, 0.17, weight * 0.8); // roll onto the toe
}

} // namespace

Buffer makeFootsteps(size_t length)
{
    Buffer out(length, 0.0);
    Rng rng(0xF007CB11ull);
    addStep(out, rng, 0.02, 1.0);
    addStep(out, rng, 0.53, 0.9);
    return out;
}

} // namespace sounds
