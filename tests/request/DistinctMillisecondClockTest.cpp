// The clock that never reads one millisecond twice, and the wait for the
// system clock's next millisecond that it and the serial number ledger use.
#include <gtest/gtest.h>

#include <chrono>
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

#if !defined(_WIN32)
// The system clock tells how much of its millisecond is left, and one nap
// toward the next ends in it: the wait is one sleep, not naps read after.
// (Windows reads whole milliseconds and naps.)
TEST(NapTowardNextMillisecond, EndsInTheSystemClocksNextMillisecond) {
    using namespace std::chrono_literals;
    tavo::request::SystemClock clock;
    for (int i = 0; i < 20; ++i) {
        const ClockReading before = clock.now();
        const auto rest = clock.restOfMillisecond();
        ASSERT_TRUE(rest.has_value());
        EXPECT_GT(*rest, 0ns);
        EXPECT_LE(*rest, 1ms);
        tavo::request::NapTowardNextMillisecond(clock);
        const ClockReading after = clock.now();
        EXPECT_TRUE(after.seconds > before.seconds ||
                    (after.seconds == before.seconds && after.millisecond > before.millisecond))
            << before.seconds << "." << before.millisecond << " then " << after.seconds << "."
            << after.millisecond;
    }
}
#endif

// A clock that cannot tell is napped for and read again: the wait still ends.
TEST(NapTowardNextMillisecond, NapsBrieflyForAClockThatCannotTell) {
    tavo::request::FixedClock fixed({100, 5});
    EXPECT_FALSE(fixed.restOfMillisecond().has_value());
    tavo::request::NapTowardNextMillisecond(fixed);
}

}  // namespace
