#pragma once
// Ending Allegro's audio in a test executable without ever hanging on it:
// the sound output stops within a limit, and if Allegro's OpenAL driver lost
// the stop's wake-up (see AudioOutput.h), the process ends at once with the
// tests' result so far, because uninstalling past the stuck stop would hang.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "AudioOutput.h"

inline void uninstallTestAudio()
{
    if (uninstallAudioWithin(std::chrono::seconds(10)))
        return;
    std::fprintf(stderr, "The sound output did not stop within 10 s (Allegro's OpenAL stop); ending here.\n");
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(::testing::UnitTest::GetInstance()->Passed() ? 0 : 1);
}
