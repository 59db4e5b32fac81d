// The theme: a slow waltz in A minor, 32 bars, music-box melody over a soft
// pad, harp arpeggios, a plucked bass, ice tinkles and a breath of wind,
// all in a little room.  Every note is placed on a circular buffer and the
// wind and reverb run looped, so the end flows into the start without a seam.
#include <cmath>
#include <cstring>
#include <string>

#include "Clips.h"

namespace sounds {
namespace {

constexpr int BARS = 32;
constexpr int BEATS_PER_BAR = 3;

// One chord per bar: A, A', B, A'' phrases.
const char* const CHORDS[BARS] = {
    "Am", "Am", "F", "F", "C", "C", "G", "E",  //
    "Am", "Am", "F", "F", "C", "G", "Am", "Am", //
    "F", "G", "Em", "Am", "Dm", "G", "C", "E",  //
    "Am", "Am", "F", "F", "C", "G", "E", "Am",  //
};

// note:beats, "r" rests; bar lines are only for reading.
const char* const MELODY =
    "E5:1 A5:1 B5:1 | C6:2 B5:1 | A5:1 F5:1 A5:1 | C6:3 | G5:1 E5:1 G5:1 | C6:2 D6:1 | B5:2 G5:1 | G#5:3 |"
    "A5:1 B5:1 C6:1 | E6:2 D6:1 | C6:1 A5:1 F5:1 | A5:3 | G5:1 C6:1 E6:1 | D6:2 B5:1 | A5:3 | r:3 |"
    "C6:1 A5:1 F5:1 | D6:1 B5:1 G5:1 | E6:1 B5:1 G5:1 | E6:2 C6:1 | F6:1 D6:1 A5:1 | D6:2 B5:1 |"
    "C6:1 E6:1 G6:1 | G#5:2 B5:1 |"
    "E6:1 C6:1 A5:1 | B5:2 C6:1 | A5:1 C6:1 F6:1 | E6:3 | E6:1 D6:1 C6:1 | D6:2 B5:1 | B5:2 G#5:1 | A5:3 |";

struct Chord {
    int root;      // pitch class, C = 0
    bool minor;
};

int pitchClass(char letter)
{
    static const int classes[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    return classes[letter - 'A'];
}

Chord parseChord(const char* name)
{
    int root = pitchClass(name[0]);
    size_t i = 1;
    if (name[i] == '#') {
        ++root;
        ++i;
    }
    return Chord{root % 12, name[i] == 'm'};
}

// "G#5" -> MIDI 80
int parseNote(const std::string& text)
{
    int pc = pitchClass(text[0]);
    size_t i = 1;
    if (text[i] == '#') {
        ++pc;
        ++i;
    } else if (text[i] == 'b') {
        --pc;
        ++i;
    }
    return 12 * (std::stoi(text.substr(i)) + 1) + pc;
}

// The chord's three tones, each placed between G3 and F#4.
void chordTones(const Chord& c, int tones[3])
{
    const int intervals[3] = {0, c.minor ? 3 : 4, 7};
    for (int j = 0; j < 3; ++j) {
        const int pc = (c.root + intervals[j]) % 12;
        tones[j] = 55 + ((pc - 55 % 12) + 12) % 12;
    }
}

struct Partial {
    double ratio, amplitude, decaySeconds;
};

// A struck or plucked tone: decaying partials, soft 3 ms attack, released
// over `releaseSeconds` after `holdSeconds`.
std::function<double(double)> struckTone(double hz, const std::vector<Partial>& partials, double holdSeconds,
                                          double releaseSeconds)
{
    return [=](double i) {
        const double t = i / RATE;
        double v = 0.0;
        for (const Partial& p : partials) {
            const double f = hz * p.ratio;
            if (f >= NYQUIST_GUARD)
                continue;
            v += p.amplitude * std::exp(-t / p.decaySeconds) * std::sin(2.0 * PI * f * t);
        }
        return v * rampIn(t, 0.003) * rampIn(holdSeconds + releaseSeconds - t, releaseSeconds);
    };
}

size_t lengthOf(double holdSeconds, double releaseSeconds)
{
    return static_cast<size_t>(seconds(holdSeconds + releaseSeconds)) + 1;
}

const std::vector<Partial> MUSIC_BOX = {{1.0, 1.0, 1.1}, {2.0, 0.22, 0.45}, {3.0, 0.07, 0.25}, {4.16, 0.05, 0.12}};
const std::vector<Partial> HARP = {{1.0, 1.0, 0.9}, {2.0, 0.35, 0.5}, {3.0, 0.15, 0.3}, {4.0, 0.06, 0.2}};
const std::vector<Partial> BASS = {{1.0, 1.0, 1.2}, {2.0, 0.3, 0.5}, {3.0, 0.08, 0.3}};
const std::vector<Partial> GLOCKENSPIEL = {{1.0, 1.0, 0.6}, {2.76, 0.25, 0.15}};

void addMelody(Buffer& out, double beat)
{
    const char* p = MELODY;
    double at = 0.0;
    while (*p) {
        while (*p == ' ' || *p == '|')
            ++p;
        if (!*p)
            break;
        const char* colon = std::strchr(p, ':');
        const std::string note(p, colon);
        char* end = nullptr;
        const double beats = std::strtod(colon + 1, &end);
        p = end;
        if (note != "r") {
            const bool downbeat = std::fmod(at, BEATS_PER_BAR) < 0.01;
            const double hold = beats * beat / RATE;
            const double gain = downbeat ? 0.36 : 0.3;
            const auto tone = struckTone(midiToHz(parseNote(note)), MUSIC_BOX, hold + 0.6, 0.5);
            addAt(out, at * beat, lengthOf(hold + 0.6, 0.5), true, [=](double i) { return gain * tone(i); });
        }
        at += beats;
    }
}

// A pad voice: two slightly detuned soft string tones with a slow swell.
std::function<double(double)> padTone(double hz, double holdSeconds, double releaseSeconds)
{
    return [=](double i) {
        const double t = i / RATE;
        double v = 0.0;
        for (double detune : {-0.004, 0.004}) {
            const double f = hz * (1.0 + detune);
            for (int k = 1; k <= 6 && k * f < 3500.0; ++k)
                v += std::sin(2.0 * PI * k * f * t + k * detune * 300.0) / std::pow(k, 1.6);
        }
        const double tremolo = 1.0 + 0.08 * std::sin(2.0 * PI * 0.9 * t);
        return v * tremolo * rampIn(t, 0.6) * rampIn(holdSeconds + releaseSeconds - t, releaseSeconds);
    };
}

void addAccompaniment(Buffer& out, double beat)
{
    const double bar = beat * BEATS_PER_BAR;
    for (int b = 0; b < BARS; ++b) {
        const Chord chord = parseChord(CHORDS[b]);
        int tones[3];
        chordTones(chord, tones);
        const double start = b * bar;

        // Pad: overlaps into the next bar so the chords melt into each other.
        const double padHold = bar / RATE + 0.2;
        for (int tone : tones) {
            const auto pad = padTone(midiToHz(tone), padHold, 0.9);
            addAt(out, start - seconds(0.15), lengthOf(padHold, 0.9), true, [=](double i) { return 0.05 * pad(i); });
        }

        // Bass on the downbeat.
        const int bassNote = 40 + ((chord.root - 40) % 12 + 12) % 12; // E2..D#3
        const auto bass = struckTone(midiToHz(bassNote), BASS, bar / RATE, 0.3);
        addAt(out, start, lengthOf(bar / RATE, 0.3), true, [=](double i) { return 0.3 * bass(i); });

        // Harp arpeggio: root, fifth, octave, tenth, octave, fifth in quavers
        // through the middle phrase, only on the beats elsewhere.
        const int base = 57 + ((chord.root - 57) % 12 + 12) % 12; // A3..G#4
        const int shape[6] = {0, 7, 12, chord.minor ? 15 : 16, 12, 7};
        const bool busy = b / 8 == 2;
        for (int q = 0; q < 6; q += busy ? 1 : 2) {
            const int note = base + shape[q];
            const auto harp = struckTone(midiToHz(note), HARP, 0.9, 0.3);
            const double gain = q == 0 ? 0.11 : 0.08;
            addAt(out, start + q * beat * 0.5, lengthOf(0.9, 0.3), true, [=](double i) { return gain * harp(i); });
        }
    }
}

// Ice tinkles: a few high glockenspiel notes from the chord, placed by a
// seeded random source.
void addTinkles(Buffer& out, double beat)
{
    Rng rng(0x7E1CE5ull);
    const double bar = beat * BEATS_PER_BAR;
    for (int b = 0; b < BARS; ++b) {
        int tones[3];
        chordTones(parseChord(CHORDS[b]), tones);
        const int count = (b % 8 >= 4) ? 2 : 1;
        for (int j = 0; j < count; ++j) {
            const int note = tones[static_cast<int>(rng.uniform() * 3.0)] + 36;
            const double at = b * bar + (1.0 + std::floor(rng.uniform() * 4.0)) * beat * 0.5;
            const double gain = rng.range(0.025, 0.045);
            const auto tone = struckTone(midiToHz(note), GLOCKENSPIEL, 1.0, 0.4);
            addAt(out, at, lengthOf(1.0, 0.4), true, [=](double i) { return gain * tone(i); });
        }
    }
}

// A soft wind: band-passed noise whose pitch and level drift with cycles
// that fit the loop a whole number of times.
void addWind(Buffer& out)
{
    const double n = static_cast<double>(out.size());
    Rng rng(0x5A0F1A4Eull);
    Buffer noise(out.size());
    for (double& v : noise)
        v = rng.noise();
    Svf filter;
    size_t i = 0;
    const Buffer wind = processLooped(noise, [&](double in) {
        const double phase = static_cast<double>(i) / n;
        i = (i + 1) % out.size();
        const double sweep = 0.5 + 0.3 * std::sin(2.0 * PI * 4.0 * phase) + 0.2 * std::sin(2.0 * PI * 11.0 * phase);
        filter.set(350.0 + 500.0 * sweep, 2.5);
        filter.process(in);
        const double level = 0.4 + 0.6 * (0.5 + 0.5 * std::sin(2.0 * PI * 6.0 * phase + 1.0));
        return filter.band * level;
    });
    for (size_t j = 0; j < out.size(); ++j)
        out[j] += 0.045 * wind[j];
}

} // namespace

Buffer makeTheme(size_t length)
{
    const double beat = static_cast<double>(length) / (BARS * BEATS_PER_BAR);
    Buffer dry(length, 0.0);
    addMelody(dry, beat);
    addAccompaniment(dry, beat);
    addTinkles(dry, beat);

    Reverb reverb(0.82, 0.35);
    const Buffer wet = processLooped(dry, [&](double in) { return reverb.process(in); });
    Buffer mix(length);
    for (size_t i = 0; i < length; ++i)
        mix[i] = dry[i] + 0.45 * wet[i];
    addWind(mix);
    return limitLooped(mix, 4.0, 0.005, 0.6);
}

} // namespace sounds
