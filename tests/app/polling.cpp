/*
 * Repeats a check, sleeping 20 ms between tries, against a steady-clock deadline.
 */
#include "polling.h"

#include <chrono>
#include <thread>

namespace kvq {

bool poll_until(const std::function<bool()>& done, double timeout_s)
{
    using steady = std::chrono::steady_clock;
    const auto deadline =
        steady::now() +
        std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(timeout_s));
    // The check precedes the deadline test, so done runs at least once even with a zero timeout.
    while (!done()) {
        if (steady::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace kvq
