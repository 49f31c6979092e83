// The clock that never reads one millisecond twice.
#include <gtest/gtest.h>

#include <vector>

#include "Clock.h"

namespace {

using tavo::request::ClockReading;

// Gives its readings in turn, then the last one for ever.
class ScriptedClock final : public tavo::request::Clock {
  public:
    explicit ScriptedClock(std::vector<ClockReading> readings) : m_readings(std::move(readings)) {}
    ClockReading now() override {
        ++m_reads;
        return m_readings[std::min(m_next++, m_readings.size() - 1)];
    }
    std::size_t m_reads = 0;

  private:
    std::vector<ClockReading> m_readings;
    std::size_t m_next = 0;
};

TEST(DistinctMillisecondClock, WaitsUntilTheInnerClockLeavesThePreviousMillisecond) {
    ScriptedClock inner({{100, 5}, {100, 5}, {100, 5}, {100, 6}, {101, 0}, {101, 0}, {100, 999}});
    tavo::request::DistinctMillisecondClock clock(inner);
    EXPECT_EQ(clock.now(), (ClockReading{100, 5}));
    EXPECT_EQ(clock.now(), (ClockReading{100, 6}));
    EXPECT_EQ(inner.m_reads, 4u);
    EXPECT_EQ(clock.now(), (ClockReading{101, 0}));
    // A clock set back is another millisecond too: no wait for it.
    EXPECT_EQ(clock.now(), (ClockReading{100, 999}));
}

TEST(DistinctMillisecondClock, TheSystemClockGivesADifferentReadingEachTime) {
    tavo::request::SystemClock system;
    tavo::request::DistinctMillisecondClock clock(system);
    ClockReading previous = clock.now();
    for (int i = 0; i < 20; ++i) {
        const ClockReading reading = clock.now();
        EXPECT_NE(reading, previous);
        previous = reading;
    }
}

}  // namespace
