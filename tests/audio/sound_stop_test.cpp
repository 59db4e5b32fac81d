// The sound output's stop runs under a time limit: one that returns in time
// lets the process go on; one that never returns (Allegro's OpenAL driver
// can lose the wake-up its stop waits for) ends the process with the code
// that says so, instead of leaving a stuck thread behind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "AudioOutput.h"

namespace {

using namespace std::chrono_literals;

TEST(SoundStop, AStopThatReturnsInTimeLetsTheProcessGoOn)
{
    std::atomic<bool> stopped{false};
    stopWithin(
        [&] {
            std::this_thread::sleep_for(10ms);
            stopped = true;
        },
        10s, 42);
    EXPECT_TRUE(stopped) << "returned before the stop had ended";
}

TEST(SoundStopDeathTest, AStopThatNeverReturnsEndsTheProcessWithItsExitCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto neverReturns = [] {
        std::promise<void> never;
        never.get_future().wait();
    };
    EXPECT_EXIT(stopWithin(neverReturns, 100ms, EXIT_SOUND_STOP_STUCK),
                ::testing::ExitedWithCode(EXIT_SOUND_STOP_STUCK), "did not stop within 100 ms");
}

} // namespace
