// The simulator's clock: wall time in milliseconds, since orders outlive the
// process and another process reads their times, and a sleep, so that tests
// can run the delays of the simulated customer on a clock of their own.
#pragma once

#include <cstdint>
#include <string>

namespace tavo::simulator {

class SimClock {
  public:
    virtual ~SimClock() = default;
    // Milliseconds since 1970-01-01 00:00:00 UTC.
    [[nodiscard]] virtual std::int64_t nowMs() = 0;
    virtual void sleepForMs(std::int64_t milliseconds) = 0;
};

class SystemSimClock final : public SimClock {
  public:
    [[nodiscard]] std::int64_t nowMs() override;
    void sleepForMs(std::int64_t milliseconds) override;
};

// "2017-09-18 16:00:00": the moment in the machine's local time.
std::string LocalTimeText(std::int64_t millisecondsSinceEpoch);

// "20170918": the day of the moment in UTC, as platform numbers carry it.
std::string UtcDateDigits(std::int64_t millisecondsSinceEpoch);

}  // namespace tavo::simulator
