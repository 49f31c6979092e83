// The clock that merchant trade serial numbers are made from, injectable so
// that tests and the runner's --clock can fix it.
#pragma once

#include <cstdint>

namespace tavo::request {

struct ClockReading {
    std::int64_t seconds;  // since 1970-01-01 00:00:00 UTC
    int millisecond;       // 0 to 999
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual ClockReading now() = 0;
};

// The system's wall clock.
class SystemClock final : public Clock {
  public:
    ClockReading now() override;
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
