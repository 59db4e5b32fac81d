/*
 * Each draw steps one shared state modulo 2^32 and returns its bits 16 to 30.
 */
#include "Random.h"

namespace {
uint32_t state = 1;
}

void randomSeed(uint32_t seed) { state = seed; }

int randomDraw()
{
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

uint32_t randomState() { return state; }
