// Each fault mode as the console shows it.
#include <gtest/gtest.h>

#include "SimulatorFixture.h"

namespace {

using tavo::simulator_test::ConsoleRun;
using tavo::simulator_test::SimulatorFixture;

constexpr const char* kNoText = "the payment library returned no text.\n";
constexpr const char* kParseFailed = "parse ret json failed.\n";

TEST(FaultInjection, ANullAnswerIsShownAsNoTextAndThePaymentIsStillMade) {
    SimulatorFixture sim;
    sim.environment["TAVORELIX_SIM_FAULT_NULL"] = "1";
    sim.environment["TAVORELIX_SIM_FAULT_ENTRIES"] = "merchantScanPay,getVersionA,revokeSyncA";
    const ConsoleRun run =
        sim.console({"merchantScanPay", "getVersionA", "revokeSyncA", "getVersion"});
    ASSERT_EQ(run.boxes.size(), 4u) << run.out;
    EXPECT_EQ(run.boxes[0], kNoText);
    EXPECT_EQ(run.boxes[1], kNoText);
    EXPECT_EQ(run.boxes[2], kNoText);
    // An entry that is not listed answers as usual.
    EXPECT_EQ(run.answers[3]["entry"], "getVersion");
    // The answer was lost, not the payment: querying would find it.
    EXPECT_EQ(sim.count("SELECT COUNT(*) FROM orders"), 1);
}

TEST(FaultInjection, InvalidTextReachesTheConsoleAsTheConsoleConvertsIt) {
    SimulatorFixture sim;
    sim.environment["TAVORELIX_SIM_FAULT_BAD_TEXT"] = "1";
    const ConsoleRun run =
        sim.console({"getVersion", "getVersionA", "merchantScanPaySyncA", "orderQuery"});
    ASSERT_EQ(run.boxes.size(), 4u) << run.out;
    // An unpaired surrogate has no code page 936 form, so the version does not parse.
    EXPECT_EQ(run.boxes[0], kParseFailed);
    // The narrow version parses byte by byte and is shown with the broken bytes decoded for
    // display.
    EXPECT_TRUE(run.answers[1].isMember("brokenText")) << run.boxes[1];
    // A narrow answer that is not code page 936 converts to nothing at all.
    EXPECT_EQ(run.boxes[2], "");
    // A UTF-16 answer is shown as it came, the lone surrogate included.
    EXPECT_NE(run.boxes[3].find("\"brokenText\" : \"\xEF\xBF\xBD unpaired\""), std::string::npos)
        << run.boxes[3];
}

TEST(FaultInjection, AnAnswerOfSeveralMebibytesArrivesWhole) {
    SimulatorFixture sim;
    sim.environment["TAVORELIX_SIM_FAULT_ANSWER_MIB"] = "3";
    const ConsoleRun run = sim.console({"orderQueryA", "getVersion"});
    ASSERT_EQ(run.boxes.size(), 2u);
    for (std::size_t press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        EXPECT_GE(run.boxes[press].size(), 3u * 1024 * 1024);
        EXPECT_LT(run.boxes[press].size(), 3u * 1024 * 1024 + 4096);
        EXPECT_GE(run.answers[press]["padding"].asString().size(), 3u * 1024 * 1024 - 4096);
    }
    EXPECT_EQ(run.answers[0]["resultCode"], "5001");
}

TEST(FaultInjection, ADelayHoldsTheCallAtLeastThatLong) {
    SimulatorFixture sim;
    sim.environment["TAVORELIX_SIM_FAULT_DELAY_MS"] = "150";
    const auto transcript = sim.folder().path() / "transcript.jsonl";
    const ConsoleRun run = sim.console({"--transcript", transcript.string(), "getVersionA"});
    ASSERT_EQ(run.answers.size(), 1u);
    EXPECT_EQ(run.answers[0]["entry"], "getVersionA");
    const Json::Value line =
        tavo::simulator_test::ParseBox(tavo::test_support::ReadFileBytes(transcript));
    EXPECT_GE(line["micros"].asInt64(), 150000);
}

TEST(FaultInjection, ADeeplyNestedVersionFailsToParseAndAShallowOneIsShown) {
    SimulatorFixture sim;
    sim.environment["TAVORELIX_SIM_FAULT_VERSION_DEPTH"] = "3";
    const ConsoleRun shallow = sim.console({"getVersion", "getVersionA"});
    ASSERT_EQ(shallow.answers.size(), 2u);
    for (const Json::Value& answer : shallow.answers) {
        EXPECT_EQ(answer["nested"]["nested"]["name"], "tavoRelix payment platform simulator");
    }
    sim.environment["TAVORELIX_SIM_FAULT_VERSION_DEPTH"] = "100000";
    const ConsoleRun deep = sim.console({"getVersion", "getVersionA", "orderQueryA"});
    ASSERT_EQ(deep.boxes.size(), 3u);
    EXPECT_EQ(deep.boxes[0], kParseFailed);
    EXPECT_EQ(deep.boxes[1], kParseFailed);
    // Only the version answers are nested.
    EXPECT_EQ(deep.answers[2]["entry"], "orderQueryA");
}

TEST(FaultInjection, ASettingThatIsNotUnderstoodIsAnsweredAsSuch) {
    struct Case {
        const char* variable;
        const char* value;
    };
    const Case kCases[] = {
        {"TAVORELIX_SIM_FAULT_NULL", "yes"},
        {"TAVORELIX_SIM_FAULT_BAD_TEXT", "2"},
        {"TAVORELIX_SIM_FAULT_ANSWER_MIB", "257"},
        {"TAVORELIX_SIM_FAULT_DELAY_MS", "-1"},
        {"TAVORELIX_SIM_FAULT_VERSION_DEPTH", "1e3"},
        {"TAVORELIX_SIM_FAULT_ENTRIES", "getVersion,payNow"},
        {"TAVORELIX_SIM_FAULT_CRASH", "SEGV"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.variable);
        SimulatorFixture sim;
        sim.environment[c.variable] = c.value;
        const ConsoleRun run = sim.console({"merchantScanPay"});
        ASSERT_EQ(run.answers.size(), 1u) << run.out;
        EXPECT_EQ(run.answers[0]["resultCode"], "9003");
        EXPECT_NE(run.answers[0]["resultMsg"].asString().find(c.variable), std::string::npos);
        // Nothing is done when the faults cannot be told: not even the database is made.
        EXPECT_EQ(sim.count("SELECT COUNT(*) FROM orders"), -1);
    }
}

TEST(FaultInjection, CannedAnswersWinOverTheSimulation) {
    SimulatorFixture sim;
    sim.folder().write("answers/merchantScanPaySyncA.answer", "{\"canned\": \"\xB6\xA9\"}");
    sim.environment["TAVORELIX_SIM_ANSWERS"] = (sim.folder().path() / "answers").string();
    sim.environment["TAVORELIX_SIM_FAULT_BAD_TEXT"] = "1";
    const ConsoleRun run = sim.console({"merchantScanPaySyncA"});
    EXPECT_EQ(run.boxes.at(0), "{\"canned\": \"订\"}\n");
    EXPECT_EQ(sim.count("SELECT COUNT(*) FROM orders"), -1);  // no database was made
}

}  // namespace

namespace {

// The crash drills through the console in a process of its own: each press
// that crashes is told, the others answer, and the run exits with status 4.
TEST(FaultInjection, TheCrashDrillsEndTheHostNotTheConsole) {
    const struct Case {
        const char* crash;
        const char* words;
    } kCases[] = {
        {"segv", "segmentation fault"},
        {"abort", "abort"},
        {"stack", "stack overflow"},
        {"exit", "the library ended the process with status 0"},
        {"throw", "a C++ exception left the entry (the simulator's throw drill)"},
        {"hang", "no answer within 1 second (callTimeoutSeconds): the library was stopped"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.crash);
        SimulatorFixture sim;
        sim.environment["TAVORELIX_SIM_FAULT_CRASH"] = c.crash;
        sim.environment["TAVORELIX_SIM_FAULT_ENTRIES"] = "merchantScanPay,RefundSyncA";
        sim.environment["ASAN_OPTIONS"] = "handle_segv=0:handle_abort=0:detect_leaks=0";
        const ConsoleRun run = sim.console(
            {"--call-timeout", "1", "merchantScanPay", "getVersionA", "RefundSyncA", "orderQuery"});
        EXPECT_EQ(run.status, 4) << run.err;
        ASSERT_EQ(run.boxes.size(), 4u) << run.out;
        EXPECT_EQ(run.boxes[0].rfind("merchantScanPay (ordinal 3) failed in the payment library: " +
                                         std::string(c.words) + ", after ",
                                     0),
                  0u)
            << run.boxes[0];
        EXPECT_EQ(run.answers[1]["entry"], "getVersionA");
        EXPECT_EQ(run.boxes[2].rfind("RefundSyncA (ordinal 46) failed in the payment library: " +
                                         std::string(c.words),
                                     0),
                  0u)
            << run.boxes[2];
        EXPECT_EQ(run.answers[3]["entry"], "orderQuery");
        // A crash comes before the request is carried out.
        EXPECT_EQ(sim.count("SELECT COUNT(*) FROM orders"), 0);
    }
}

}  // namespace
