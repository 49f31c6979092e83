// The wall clock: _ftime64_s on Windows, the standard system clock elsewhere.
#include "Clock.h"

#if defined(_WIN32)
#include <sys/timeb.h>
#else
#include <chrono>
#endif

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

}  // namespace tavo::request
