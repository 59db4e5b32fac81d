#pragma once
// The game's one source of randomness: a linear congruential generator with
// the C library's interface (seed, draw).  Results lie in 0..RANDOM_MAX.
// Nothing in the game calls rand(); the level depends on this exact sequence.
#include <cstdint>

constexpr int RANDOM_MAX = 0x7FFF;

void randomSeed(uint32_t seed);
int randomDraw();
// The generator's raw state, for tests that check a call drew nothing.
uint32_t randomState();

// u = r / 32767: a draw mapped to [0, 1], both ends included.
inline float randomUnit(int r) { return static_cast<float>(r) / static_cast<float>(RANDOM_MAX); }
