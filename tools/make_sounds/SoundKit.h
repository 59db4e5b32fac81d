#pragma once
// Small DSP kit for the sound-clip generator: a seeded random source, a
// state-variable filter, envelopes, looped (seamless) filtering and note
// placement on a circular buffer.  Everything is mono at the game's 11025 Hz.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace sounds {

constexpr double RATE = 11025.0;
constexpr double PI = 3.14159265358979323846;
constexpr double NYQUIST_GUARD = 4900.0; // highest partial we synthesise

using Buffer = std::vector<double>;

// splitmix64: the same seed gives the same clip on every machine.
class Rng {
public:
    explicit Rng(uint64_t seed) : state(seed) {}
    uint64_t next();
    double uniform();                   // [0, 1)
    double range(double lo, double hi); // [lo, hi)
    double noise() { return range(-1.0, 1.0); }

private:
    uint64_t state;
};

// Topology-preserving state-variable filter; stays stable while its cutoff
// moves every sample (whooshes, vowel glides).
class Svf {
public:
    void set(double cutoffHz, double q);
    void process(double in);
    void reset() { ic1 = ic2 = 0.0; }
    double low = 0.0, band = 0.0, high = 0.0;

private:
    double a1 = 0.0, a2 = 0.0, a3 = 0.0, k = 1.0;
    double ic1 = 0.0, ic2 = 0.0;
};

double midiToHz(double midi);
double seconds(double s); // in samples

// Raised-cosine ramp 0..1 over [0, width]; 1 beyond.
double rampIn(double t, double width);

// Runs a per-sample process over a loop twice and keeps the second pass,
// so filter and reverb state carry across the seam as if it looped forever.
Buffer processLooped(const Buffer& in, const std::function<double(double)>& step);

// Adds `len` samples of voice(i) at `start` (fractional), wrapping around
// the end of a loop when `wrap` is set and dropping what falls off otherwise.
void addAt(Buffer& out, double start, size_t len, bool wrap, const std::function<double(double)>& voice);

// A short burst of decaying noise through a resonant band: a grain of
// crunching snow, a crackle, a pop, a clap.
struct Burst {
    double start;  // samples
    double amplitude;
    double centreHz, q;
    double decay;  // samples
};
void addBurst(Buffer& out, const Burst& burst, uint64_t seed, bool wrap);

// A bank of four damped combs and two allpasses (Schroeder), mono.
class Reverb {
public:
    Reverb(double feedback, double damping);
    double process(double in);

private:
    struct Line {
        std::vector<double> data;
        size_t pos = 0;
        double store = 0.0;
    };
    std::vector<Line> combs, allpasses;
    double feedback, damping;
};

// Brings a loop's loudest moments down to `thresholdDb` below its peak, so
// the whole loop can sit louder: a look-ahead limiter whose gain eases down
// over `lookSeconds` before a peak and recovers over `releaseSeconds`,
// worked around the loop so the seam stays clean.
Buffer limitLooped(const Buffer& in, double thresholdDb, double lookSeconds, double releaseSeconds);

void removeDc(Buffer& b);
double peakOf(const Buffer& b);
void scaleToPeak(Buffer& b, double peak);
void fadeEdges(Buffer& b, double inSeconds, double outSeconds);
std::vector<int16_t> toPcm(const Buffer& b);

} // namespace sounds
