#pragma once
// The loop's clock: monotonic seconds and a way to wait for a moment.  The
// game uses the system's steady clock; tests drive the loop with their own.
#include <functional>

struct FrameClock {
    std::function<double()> now;            // seconds from any fixed start, never going back
    std::function<void(double)> sleepFor;   // waits about that many seconds
};

// std::chrono::steady_clock and a thread sleep.
FrameClock steadyClock();
