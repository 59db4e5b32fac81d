#pragma once
// Ending Allegro's audio in a test executable without ever hanging on it:
// the sound output stops within a limit, and if Allegro's OpenAL driver lost
// the stop's wake-up (see AudioOutput.h), the process ends at once with the
// tests' result so far, because uninstalling past the stuck stop would hang.
#include <chrono>

#include <gtest/gtest.h>

#include "AudioOutput.h"

inline void uninstallTestAudio()
{
    uninstallAudioWithin(std::chrono::seconds(10), ::testing::UnitTest::GetInstance()->Passed() ? 0 : 1);
}
