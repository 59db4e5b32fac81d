// Hooray: a small crowd cheering "hoo-RAY!", with claps and a whistle.
// Each voice is a glottal buzz shaped by three formants that glide from
// "oo" through "r" to "ay"; voices differ in pitch, timing and vocal tract.
#include <algorithm>
#include <cmath>

#include "Clips.h"

namespace sounds {
namespace {

struct Vowel {
    double f1, f2, f3;
};
const Vowel OO = {320.0, 870.0, 2250.0};
const Vowel R = {430.0, 1250.0, 1650.0};
const Vowel AY = {620.0, 1850.0, 2550.0};
const Vowel EE = {400.0, 2250.0, 2900.0};

Vowel mix(const Vowel& a, const Vowel& b, double w)
{
    w = std::clamp(w, 0.0, 1.0);
    return {a.f1 + (b.f1 - a.f1) * w, a.f2 + (b.f2 - a.f2) * w, a.f3 + (b.f3 - a.f3) * w};
}

// Magnitude of one formant resonance at f.
double resonance(double f, double formant, double bandwidth)
{
    const double x = f / formant;
    const double q = formant / bandwidth;
    return 1.0 / std::sqrt((1.0 - x * x) * (1.0 - x * x) + (x / q) * (x / q));
}

struct Voice {
    double start;      // seconds
    double hooLength;  // the "hoo"
    double rayLength;  // the "ray", held and shouted
    double pitch;      // Hz at the start of "hoo"
    double tract;      // formant scale (shorter tracts, higher formants)
    double vibratoHz;
    double loudness;
};

void addVoice(Buffer& out, const Voice& v, Rng& rng)
{
    const double total = v.hooLength + v.rayLength;
    Svf jitter, breath;
    jitter.set(8.0, 0.7);
    double phase = 0.0;
    addAt(out, seconds(v.start), static_cast<size_t>(seconds(total)), false, [&](double i) {
        const double t = i / RATE;
        const double inRay = t - v.hooLength;
        // Pitch: "hoo" rises, "RAY" leaps up and sags at the end.
        double pitch = v.pitch * (1.0 + 0.25 * std::min(1.0, t / v.hooLength));
        if (inRay > 0.0) {
            const double u = inRay / v.rayLength;
            pitch = v.pitch * (1.25 + 0.45 * rampIn(inRay, 0.07) - 0.35 * u * u);
        }
        jitter.process(rng.noise());
        pitch *= 1.0 + 0.012 * std::sin(2.0 * PI * v.vibratoHz * t) + 0.4 * jitter.low;
        phase += 2.0 * PI * pitch / RATE;

        Vowel vowel = OO;
        if (inRay > 0.0) {
            vowel = inRay < 0.06 ? mix(OO, R, inRay / 0.06) : mix(mix(R, AY, (inRay - 0.06) / 0.1), EE,
                                                                   (inRay - 0.5 * v.rayLength) / (0.5 * v.rayLength));
        }
        const double level = (inRay > 0.0 ? 1.0 : 0.45 + 0.2 * (t / v.hooLength)) * rampIn(t, 0.06) *
                             rampIn(total - t, 0.3);

        double sample = 0.0;
        for (int k = 1; k * pitch < NYQUIST_GUARD; ++k) {
            const double f = k * pitch;
            const double shape = resonance(f, vowel.f1 * v.tract, 90.0) * resonance(f, vowel.f2 * v.tract, 120.0) *
                                 resonance(f, vowel.f3 * v.tract, 170.0);
            const double taper = rampIn(NYQUIST_GUARD - f, 600.0);
            sample += shape * taper / std::pow(k, 0.8) * std::sin(k * phase); // shouted: bright
        }
        // Breath: an "h" at the start and some air all through.
        breath.set(vowel.f2 * v.tract, 3.0);
        breath.process(rng.noise());
        const double aspiration = t < 0.08 ? 1.0 - t / 0.08 : 0.0;
        return v.loudness * level * (0.02 * sample + breath.band * (0.08 * aspiration + 0.012));
    });
}

void addClaps(Buffer& out, Rng& rng)
{
    for (int c = 0; c < 110; ++c) {
        // Applause builds after the shout and thins out.
        const double at = 0.3 + 2.3 * std::pow(rng.uniform(), 1.3);
        Burst clap;
        clap.start = seconds(at);
        clap.amplitude = 0.12 * rng.range(0.35, 1.0) * std::exp(-(at - 0.3) / 1.2);
        clap.centreHz = rng.range(900.0, 2200.0);
        clap.q = 1.4;
        clap.decay = seconds(rng.range(0.003, 0.007));
        addBurst(out, clap, rng.next(), false);
    }
}

// One two-finger whistle, sliding up.
void addWhistle(Buffer& out)
{
    double phase = 0.0;
    const double length = 0.55;
    addAt(out, seconds(0.7), static_cast<size_t>(seconds(length)), false, [&](double i) {
        const double t = i / RATE;
        const double hz = 2100.0 + 600.0 * std::min(1.0, t / 0.18) + 40.0 * std::sin(2.0 * PI * 7.0 * t);
        phase += 2.0 * PI * hz / RATE;
        return 0.03 * std::sin(phase) * rampIn(t, 0.04) * rampIn(length - t, 0.15);
    });
}

} // namespace

Buffer makeHooray(size_t length)
{
    Buffer out(length, 0.0);
    Rng rng(0x400A4ull);
    for (int v = 0; v < 9; ++v) {
        const bool high = v % 3 == 1;
        Voice voice;
        voice.start = rng.range(0.0, 0.14);
        voice.hooLength = rng.range(0.26, 0.36);
        voice.rayLength = rng.range(1.0, 2.2); // some shout longer: the cheer tails off
        voice.pitch = high ? rng.range(200.0, 250.0) : rng.range(110.0, 150.0);
        voice.tract = high ? rng.range(1.12, 1.2) : rng.range(0.95, 1.05);
        voice.vibratoHz = rng.range(4.5, 6.5);
        voice.loudness = rng.range(0.7, 1.0);
        addVoice(out, voice, rng);
    }
    addClaps(out, rng);
    addWhistle(out);
    return out;
}

} // namespace sounds
