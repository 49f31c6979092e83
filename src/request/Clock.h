// The clock that merchant trade serial numbers are made from, injectable so
// that tests and the runner's --clock can fix it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavo::request {

struct ClockReading {
    std::int64_t seconds;  // since 1970-01-01 00:00:00 UTC
    int millisecond;       // 0 to 999

    friend bool operator==(const ClockReading&, const ClockReading&) = default;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual ClockReading now() = 0;
    // The reading that terminal's next automatic serial number is made
    // from: a clock that keeps serial numbers distinct keys them by terminal,
    // as the serial number holds the terminal's id beside the millisecond.
    virtual ClockReading readingForSerialNumber(std::string_view terminalId) {
        (void)terminalId;
        return now();
    }
    // How much of the current millisecond is left, where the clock can tell;
    // none where it cannot (a clock fixed or scripted, or one read in whole
    // milliseconds).
    virtual std::optional<std::chrono::nanoseconds> restOfMillisecond() { return std::nullopt; }
};

// One sleep of a wait for clock's next millisecond: the rest of the current
// one where the clock tells it, so that the wait ends as the millisecond
// does rather than up to a nap later; else a short nap before it is read
// again.
void NapTowardNextMillisecond(Clock& clock);

// The system's wall clock.
class SystemClock final : public Clock {
  public:
    ClockReading now() override;
    std::optional<std::chrono::nanoseconds> restOfMillisecond() override;
};

// A clock that never reads the same millisecond twice: a reading waits until
// the inner clock has left the millisecond of the one before. Serial numbers
// have millisecond resolution and a script presses faster than that, so on
// the system clock two presses would otherwise share one by accident.
class DistinctMillisecondClock final : public Clock {
  public:
    explicit DistinctMillisecondClock(Clock& inner) : m_inner(inner) {}
    ClockReading now() override;
    std::optional<std::chrono::nanoseconds> restOfMillisecond() override {
        return m_inner.restOfMillisecond();
    }

  private:
    Clock& m_inner;
    std::optional<ClockReading> m_last;
};

// Always the same moment.
class FixedClock final : public Clock {
  public:
    explicit FixedClock(ClockReading reading) : m_reading(reading) {}
    ClockReading now() override { return m_reading; }

  private:
    ClockReading m_reading;
};

}  // namespace tavo::request
