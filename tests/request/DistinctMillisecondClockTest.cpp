// The clock that never reads one millisecond twice.
#include <gtest/gtest.h>

#include <vector>

#include "Clock.h"
#include "ScriptedClock.h"

namespace {

using tavo::request::ClockReading;

using tavo::test_support::ScriptedClock;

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
