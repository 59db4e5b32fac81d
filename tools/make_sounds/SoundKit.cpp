/*
 * Shared signal tools for the synthesisers: seeded noise, a filter, helpers that mix sounds into a
 * buffer, a reverb, and levelling steps that end in 16-bit samples. Generators, filters and reverb
 * lines carry state from one call to the next, so samples must be fed in time order. Equal seeds
 * and equal call order give equal noise. Looped variants wrap indices or run twice so that the
 * clip's end flows into its start.
 */
#include "SoundKit.h"

#include <algorithm>
#include <cmath>

namespace sounds {

// SplitMix64: the odd increment takes the state through all 64-bit values before repeating, and
// the shifts and multiplications scramble it.
uint64_t Rng::next()
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The top 53 bits times 2^-53 give [0, 1). Since 1 is never reached, log(1 - uniform()) stays
// finite.
double Rng::uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

double Rng::range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

void Svf::set(double cutoffHz, double q)
{
    // The cutoff is held just below half the sample rate, where the tangent would blow up. Only
    // coefficients change here, not the filter's memory, so the cutoff can be moved on every
    // sample.
    const double g = std::tan(PI * std::min(cutoffHz, RATE * 0.49) / RATE);
    k = 1.0 / q;
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void Svf::process(double in)
{
    const double v3 = in - ic2;
    // Both outputs are computed from the old ic1 and ic2 before either is updated.
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0 * v1 - ic1;
    ic2 = 2.0 * v2 - ic2;
    low = v2;
    band = v1;
    high = in - k * v1 - v2;
}

double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

double seconds(double s) { return s * RATE; }

double rampIn(double t, double width)
{
    // These two tests also cover a width of 0, so the division below never sees it.
    if (t <= 0.0)
        return 0.0;
    if (t >= width)
        return 1.0;
    return 0.5 - 0.5 * std::cos(PI * t / width);
}

Buffer processLooped(const Buffer& in, const std::function<double(double)>& step)
{
    Buffer out(in.size());
    // The first pass only settles the state inside `step`; the second overwrites its output,
    // starting from the state left by the loop's end.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = step(in[i]);
    return out;
}

void addAt(Buffer& out, double start, size_t len, bool wrap, const std::function<double(double)>& voice)
{
    const long n = static_cast<long>(out.size());
    // A start of 10.3 writes first to index 11 and passes the voice 0.7, then 1.7.
    const long first = static_cast<long>(std::ceil(start));
    for (size_t i = 0; i < len; ++i) {
        long index = first + static_cast<long>(i);
        if (wrap)
            index = ((index % n) + n) % n;
        else if (index < 0 || index >= n)
            continue;
        // Time since the (fractional) start keeps notes in tune off the grid.
        out[static_cast<size_t>(index)] += voice(static_cast<double>(first + static_cast<long>(i)) - start);
    }
}

void addBurst(Buffer& out, const Burst& burst, uint64_t seed, bool wrap)
{
    Rng noise(seed);
    Svf band;
    band.set(burst.centreHz, burst.q);
    // After seven decay times the envelope is down to about 0.0009, so the cut is slight.
    addAt(out, burst.start, static_cast<size_t>(burst.decay * 7.0), wrap, [&](double i) {
        band.process(noise.noise() * std::exp(-i / burst.decay));
        return burst.amplitude * band.band;
    });
}

Reverb::Reverb(double feedbackGain, double dampingAmount) : feedback(feedbackGain), damping(dampingAmount)
{
    for (size_t len : {389u, 404u, 373u, 356u})
        combs.push_back(Line{std::vector<double>(len, 0.0)});
    for (size_t len : {139u, 110u})
        allpasses.push_back(Line{std::vector<double>(len, 0.0)});
}

double Reverb::process(double in)
{
    double sum = 0.0;
    for (Line& c : combs) {
        const double delayed = c.data[c.pos];
        // A one-pole low-pass inside the loop: more damping makes high frequencies die away
        // sooner. The feedback gain must stay below 1 for the tail to fade.
        c.store = delayed * (1.0 - damping) + c.store * damping;
        c.data[c.pos] = in + c.store * feedback;
        c.pos = (c.pos + 1) % c.data.size();
        sum += delayed;
    }
    double out = sum * 0.25;
    // The all-pass lines run in series, each smearing the previous output in time without
    // favouring a frequency.
    for (Line& a : allpasses) {
        const double delayed = a.data[a.pos];
        a.data[a.pos] = out + delayed * 0.5;
        a.pos = (a.pos + 1) % a.data.size();
        out = delayed - out * 0.5;
    }
    return out;
}

Buffer limitLooped(const Buffer& in, double thresholdDb, double lookSeconds, double releaseSeconds)
{
    const size_t n = in.size();
    const long look = static_cast<long>(seconds(lookSeconds));
    // The threshold lies thresholdDb below the buffer's own peak: 6 gives about half of it.
    const double threshold = peakOf(in) * std::pow(10.0, -thresholdDb / 20.0);
    const auto at = [&](long i) { return ((i % long(n)) + long(n)) % long(n); };

    // The gain each sample needs so that no sample within `look` of it
    // exceeds the threshold...
    Buffer needed(n);
    for (long i = 0; i < long(n); ++i) {
        double loudest = 0.0;
        for (long j = i - look; j <= i + look; ++j)
            loudest = std::max(loudest, std::fabs(in[at(j)]));
        needed[i] = loudest > threshold ? threshold / loudest : 1.0;
    }
    // ...recovering slowly after a peak...
    const double release = std::exp(-1.0 / seconds(releaseSeconds));
    // Lives outside the lambda so that it survives both passes, carrying a release at the end over
    // to the start.
    double gain = 1.0;
    const Buffer held = processLooped(needed, [&](double g) {
        // Drops at once, but recovers gradually: from 0.5, one release time brings it to about
        // 0.82 if nothing louder follows.
        gain = std::min(g, 1.0 - (1.0 - gain) * release);
        return gain;
    });
    // ...and averaged over the look-ahead window, which keeps it under what
    // every sample needs while turning its steps into ramps.
    Buffer out(n);
    for (long i = 0; i < long(n); ++i) {
        // Every held gain in this window is low enough for sample i, so their average is too.
        double sum = 0.0;
        for (long j = i - look; j <= i + look; ++j)
            sum += held[at(j)];
        out[i] = in[i] * sum / double(2 * look + 1);
    }
    return out;
}

void removeDc(Buffer& b)
{
    double mean = 0.0;
    for (double v : b)
        mean += v;
    mean /= static_cast<double>(b.size());
    for (double& v : b)
        v -= mean;
}

double peakOf(const Buffer& b)
{
    double peak = 0.0;
    for (double v : b)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

void scaleToPeak(Buffer& b, double peak)
{
    // Silence has no peak to scale by and stays as it is.
    const double current = peakOf(b);
    if (current <= 0.0)
        return;
    for (double& v : b)
        v *= peak / current;
}

void fadeEdges(Buffer& b, double inSeconds, double outSeconds)
{
    const double n = static_cast<double>(b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i);
        // Both ramps are 0 at their edge, so the first and last samples become exactly zero.
        b[i] *= rampIn(t, seconds(inSeconds)) * rampIn(n - 1.0 - t, seconds(outSeconds));
    }
}

std::vector<int16_t> toPcm(const Buffer& b)
{
    std::vector<int16_t> pcm(b.size());
    // Clamping first keeps the conversion within int16_t; full scale is symmetric, -32767 to
    // 32767.
    for (size_t i = 0; i < b.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(b[i], -1.0, 1.0) * 32767.0));
    return pcm;
}

} // namespace sounds
