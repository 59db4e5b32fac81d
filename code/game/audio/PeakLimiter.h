#pragma once
// Keeps the mix below full scale.  The game's sounds can all play at once
// (the music, every fireball's fire loop, throws, sizzles, the cheer), and
// their sum can pass what the 16-bit output can hold, where it would clip.
// The limiter leaves everything below its ceiling untouched, so the usual
// mix keeps its level; a louder moment is turned down at once, just enough,
// and the gain comes back smoothly afterwards.
#include <cstdint>

class PeakLimiter {
public:
    // The loudest any output sample may be (about -0.45 dB of full scale).
    static constexpr float CEILING = 0.95f;

    explicit PeakLimiter(uint32_t sampleRate);
    // Limits `frames` interleaved frames of `channels` float samples in
    // place; the channels share one gain, so the stereo image stays.
    void process(float* samples, uint32_t frames, uint32_t channels);

private:
    float gain = 1.0f;
    float release; // share of the way back to gain 1 per frame
};
