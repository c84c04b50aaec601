#pragma once
// Test helper: waiting, within a time limit, for what another thread or process does.

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// True once done() holds, looked at every 2 ms; false when it still does not after the seconds.
inline bool WaitUntil(const std::function<bool()>& done, int seconds = 10)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace testsupport
