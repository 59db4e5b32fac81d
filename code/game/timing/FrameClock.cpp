/*
 * Builds a clock from two captureless lambdas, so its copies share no state.
 */
#include "FrameClock.h"

#include <chrono>
#include <thread>

FrameClock steadyClock()
{
    FrameClock clock;
    clock.now = [] {
        using namespace std::chrono;
        // Keeps fractions of a second: 1500 ms gives 1.5.
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
    clock.sleepFor = [](double seconds) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    };
    return clock;
}
