// The machine-wide serial number clock: consoles sharing one ledger never
// take the same millisecond for one terminal, and nothing in the ledger, a
// cut line or a clock set back, makes a press wait for long or fail.
#include <gtest/gtest.h>

#include <fstream>

#include "MachineSerialClock.h"
#include "ScriptedClock.h"
#include "TestFiles.h"

namespace {

using namespace tavo;
using request::ClockReading;

using test_support::ScriptedClock;

class MachineSerialClockTest : public ::testing::Test {
  protected:
    std::unique_ptr<request::MachineSerialClock> clockOn(request::Clock& inner) {
        std::string reason;
        auto ledger = request::OpenSerialLedger(m_ledgerPath, reason);
        EXPECT_NE(ledger, nullptr) << reason;
        return std::make_unique<request::MachineSerialClock>(inner, std::move(ledger));
    }

    test_support::TemporaryFolder m_folder;
    // A folder that does not exist yet: the ledger makes it.
    std::filesystem::path m_ledgerPath = m_folder.path() / "cache" / "serial-numbers";
};

TEST_F(MachineSerialClockTest, ASecondConsoleWaitsOutTheMillisecondTheFirstUsedForItsTerminal) {
    ScriptedClock firstInner({{1505721600, 45}});
    ScriptedClock secondInner({{1505721600, 45}, {1505721600, 45}, {1505721600, 46}});
    const auto first = clockOn(firstInner);
    const auto second = clockOn(secondInner);
    EXPECT_EQ(first->readingForSerialNumber("95007268"), (ClockReading{1505721600, 45}));
    EXPECT_EQ(second->readingForSerialNumber("95007268"), (ClockReading{1505721600, 46}));
}

TEST_F(MachineSerialClockTest, AnotherTerminalSharesTheMillisecondWithoutWaiting) {
    struct Case {
        const char* name;
        std::string other;
    };
    // Ids are kept byte for byte: a space or a line break cannot merge two.
    const Case kCases[] = {
        {"another id", "95007269"},
        {"an id with a space", "9500 7268"},
        {"an id with a line break", "95007268\n1"},
        {"the empty id", ""},
        {"an id in code page 936", "\xB6\xA9"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_ledgerPath);
        ScriptedClock firstInner({{1505721600, 45}});
        ScriptedClock secondInner({{1505721600, 45}, {1505721600, 46}});
        const auto first = clockOn(firstInner);
        const auto second = clockOn(secondInner);
        (void)first->readingForSerialNumber("95007268");
        EXPECT_EQ(second->readingForSerialNumber(c.other), (ClockReading{1505721600, 45}));
        // And the ledger still holds the first terminal apart.
        EXPECT_EQ(second->readingForSerialNumber("95007268"), (ClockReading{1505721600, 46}));
    }
}

TEST_F(MachineSerialClockTest, WhateverTheLedgerHoldsAPressGoesOn) {
    struct Case {
        const char* name;
        std::string ledger;
        ClockReading expected;
    };
    const std::string hex = "3935303037323638";  // "95007268"
    const Case kCases[] = {
        {"an empty ledger", "", {1505721600, 45}},
        {"a line cut short", hex + " 15057216000", {1505721600, 45}},
        {"text that is no ledger", "\x01\x02 garbage\n\n  \n", {1505721600, 45}},
        {"a millisecond that is not a number", hex + " 1505721600045x\n", {1505721600, 45}},
        // A clock set back by an hour is not waited for.
        {"a millisecond an hour ahead", hex + " 1505725200045\n", {1505721600, 45}},
        {"the millisecond itself", hex + " 1505721600045\n", {1505721600, 46}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(m_ledgerPath.parent_path());
        std::ofstream(m_ledgerPath, std::ios::binary | std::ios::trunc) << c.ledger;
        ScriptedClock inner({{1505721600, 45}, {1505721600, 46}});
        EXPECT_EQ(clockOn(inner)->readingForSerialNumber("95007268"), c.expected);
    }
}

TEST_F(MachineSerialClockTest, WithoutALedgerReadingsStayDistinctWithinTheProcess) {
    ScriptedClock inner({{7, 1}, {7, 1}, {7, 2}});
    request::MachineSerialClock clock(inner, nullptr);
    EXPECT_EQ(clock.readingForSerialNumber("T"), (ClockReading{7, 1}));
    EXPECT_EQ(clock.readingForSerialNumber("T"), (ClockReading{7, 2}));
}

TEST_F(MachineSerialClockTest, AnUnusableFolderIsToldWithItsPath) {
    // A file where the ledger's folder should be.
    const auto blocker = m_folder.write("cache", "");
    std::string reason;
    EXPECT_EQ(request::OpenSerialLedger(blocker / "serial-numbers", reason), nullptr);
    EXPECT_NE(reason.find("cache"), std::string::npos) << reason;
}

}  // namespace
