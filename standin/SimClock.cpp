// The system clock and the time texts of the answers.
#include "SimClock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace tavo::simulator {

// Counts whole milliseconds since the epoch; duration_cast truncates, so 1.9 ms past a second
// counts as 1.
std::int64_t SystemSimClock::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SystemSimClock::sleepForMs(std::int64_t milliseconds) {
    // Zero and negative delays return at once, without calling sleep_for.
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {

enum class Zone { Local, Utc };

std::tm Broken(std::int64_t millisecondsSinceEpoch, Zone zone) {
    // Integer division drops the milliseconds, so 1505721600999 becomes 1505721600 seconds and any
    // moment within one second gives the same text.
    const std::time_t seconds = static_cast<std::time_t>(millisecondsSinceEpoch / 1000);
    std::tm parts{};
#if defined(_WIN32)
    // The Windows and POSIX calls take their arguments in opposite orders; both fill the caller's
    // tm rather than a shared static one, so threads cannot overwrite each other's result.
    zone == Zone::Local ? localtime_s(&parts, &seconds) : gmtime_s(&parts, &seconds);
#else
    zone == Zone::Local ? localtime_r(&seconds, &parts) : gmtime_r(&seconds, &parts);
#endif
    return parts;
}

}  // namespace

std::string LocalTimeText(std::int64_t millisecondsSinceEpoch) {
    const std::tm parts = Broken(millisecondsSinceEpoch, Zone::Local);
    char text[32];
    // The 19 characters of a four-digit-year text plus its terminator fit in 32.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

std::string UtcDateDigits(std::int64_t millisecondsSinceEpoch) {
    const std::tm parts = Broken(millisecondsSinceEpoch, Zone::Utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &parts);
    return text;
}

}  // namespace tavo::simulator
