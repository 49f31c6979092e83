// The clock that merchant trade serial numbers are made from, injectable so
// that tests and the runner's --clock can fix it.
#pragma once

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
};

// The system's wall clock.
class SystemClock final : public Clock {
  public:
    ClockReading now() override;
};

// A clock that never reads the same millisecond twice: a reading waits until
// the inner clock has left the millisecond of the one before. Serial numbers
// have millisecond resolution and a script presses faster than that, so on
// the system clock two presses would otherwise share one by accident.
class DistinctMillisecondClock final : public Clock {
  public:
    explicit DistinctMillisecondClock(Clock& inner) : m_inner(inner) {}
    ClockReading now() override;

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
