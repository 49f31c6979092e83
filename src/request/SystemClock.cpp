// The wall clock: _ftime64_s on Windows, the standard system clock elsewhere.
#include "Clock.h"

#if defined(_WIN32)
#include <sys/timeb.h>
#else
#include <sys/prctl.h>
#endif

#include <chrono>
#include <thread>

namespace tavo::request {

ClockReading SystemClock::now() {
#if defined(_WIN32)
    __timeb64 time{};
    _ftime64_s(&time);
    return {static_cast<std::int64_t>(time.time), static_cast<int>(time.millitm)};
#else
    using namespace std::chrono;
    const auto sinceEpoch =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Floor division keeps the millisecond in 0..999 before 1970 as well.
    std::int64_t seconds = sinceEpoch / 1000;
    std::int64_t millisecond = sinceEpoch % 1000;
    if (millisecond < 0) {
        millisecond += 1000;
        --seconds;
    }
    return {seconds, static_cast<int>(millisecond)};
#endif
}

std::optional<std::chrono::nanoseconds> SystemClock::restOfMillisecond() {
#if defined(_WIN32)
    // _ftime64_s reads whole milliseconds, and the system's own clock need
    // not turn its millisecond at the same moment.
    return std::nullopt;
#else
    using namespace std::chrono;
    const nanoseconds into = system_clock::now().time_since_epoch() % milliseconds(1);
    return into < nanoseconds::zero() ? -into : milliseconds(1) - into;
#endif
}

void NapTowardNextMillisecond(Clock& clock) {
    constexpr auto kNap = std::chrono::microseconds(50);
    const std::optional<std::chrono::nanoseconds> rest = clock.restOfMillisecond();
    if (!rest) {
        std::this_thread::sleep_for(kNap);
        return;
    }
#if defined(_WIN32)
    std::this_thread::sleep_for(*rest);
#else
    // The kernel may let a sleep run over by the thread's timer slack (50 µs
    // unless set), which a wait of under a millisecond would feel; this one
    // asks for the least, and gives the thread its own back after.
    const int slack = prctl(PR_GET_TIMERSLACK);
    prctl(PR_SET_TIMERSLACK, 1UL);
    std::this_thread::sleep_for(*rest);
    if (slack > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slack));
#endif
}

}  // namespace tavo::request
