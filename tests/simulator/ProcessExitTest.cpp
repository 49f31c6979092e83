// The console ends cleanly after the stand-in answered: nothing the library
// keeps for its callers trips the sanitizers' checks at exit.
#include <gtest/gtest.h>

#include "SimulatorFixture.h"

namespace {

using tavo::simulator_test::ConsoleRun;
using tavo::simulator_test::SimulatorFixture;

TEST(ProcessExit, TheConsoleEndsCleanlyAfterAnswersOfBothWidthsInManyLayouts) {
    SimulatorFixture sim;
    // The size of the environment shifts where everything of the process
    // lies; a fault in what is left at exit shows in some layouts only.
    for (std::size_t padding = 0; padding < 48; padding += 6) {
        SCOPED_TRACE("padding " + std::to_string(padding));
        sim.environment["PADDING"] = std::string(padding, 'x');
        const ConsoleRun run =
            sim.console({"--set", "1013=x", "--set", "1011=ก", "customerScanPayA", "orderQuery"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
        ASSERT_EQ(run.answers.size(), 2u) << run.out;
        // The terminal has no code page 936 form: it goes out empty, and is unknown.
        EXPECT_EQ(run.answers[0]["resultCode"], "4003") << run.boxes[0];
        EXPECT_EQ(run.answers[1]["entry"], "orderQuery") << run.boxes[1];
    }
}

}  // namespace
