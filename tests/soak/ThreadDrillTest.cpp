// --threads with --soak: a library whose answers share one buffer is caught
// crossing them between threads, the stand-in (callable from several threads
// by its documentation) passes with no false alarm, and the drill's requests
// each carry a serial number of their own.
#include <json/value.h>

#include <set>

#include "RunnerFixture.h"
#include "ThreadDrill.h"

namespace tavo::test_support {
namespace {

const Json::Value* VerdictNamed(const Json::Value& report, const std::string& name) {
    for (const Json::Value& verdict : report["verdicts"]) {
        if (verdict["name"].asString() == name) return &verdict;
    }
    return nullptr;
}

struct DrillCase {
    std::string name;
    const char* library;  // null: the stand-in
    std::vector<std::string> commands;
    int status;
    std::string result;  // of threads-crosstalk
    std::string detail;  // a part of its detail
};

class ThreadDrill : public Runner, public ::testing::WithParamInterface<DrillCase> {};

TEST_P(ThreadDrill, EveryAnswerBelongsToItsOwnRequest) {
    const DrillCase& test = GetParam();
    const std::filesystem::path report = m_folder.path() / "soak.json";
    const std::filesystem::path junit = m_folder.path() / "soak.xml";
    std::vector<std::string> args = {"--soak",   "--threads",     "4",       "--count",     "10",
                                     "--report", report.string(), "--junit", junit.string()};
    if (test.library) args.insert(args.end(), {"--library", BuildTreePath(test.library).string()});
    args.insert(args.end(), test.commands.begin(), test.commands.end());
    const RunResult result = run(args);
    const Json::Value json = ReadJsonReport(report);
    // The memory of so short a run is no evidence on the drill: under Wine
    // each of its threads commits memory and the in-memory database grows by
    // every drilled order; the stand-in's memory is judged over 10,000
    // presses in SoakTest.cpp. Every other verdict passes.
    const Json::Value* memory = VerdictNamed(json, "memory");
    const bool memoryFailed = memory != nullptr && (*memory)["result"].asString() == "fail";
    EXPECT_EQ(result.status, memoryFailed ? 3 : test.status) << result.out << result.err;
    const Json::Value* verdict = VerdictNamed(json, "threads-crosstalk");
    ASSERT_NE(verdict, nullptr) << result.out;
    EXPECT_EQ((*verdict)["result"].asString(), test.result) << result.out;
    EXPECT_NE((*verdict)["detail"].asString().find(test.detail), std::string::npos)
        << (*verdict)["detail"].asString();
    for (const Json::Value& other : json["verdicts"]) {
        if (other["name"].asString() == "threads-crosstalk" || other["name"] == "memory") continue;
        EXPECT_NE(other["result"].asString(), "fail") << other["name"].asString() << result.out;
    }
    EXPECT_NE(result.out.find(test.result + "  threads-crosstalk: "), std::string::npos)
        << result.out;
    EXPECT_NE(ReadFileBytes(junit).find("<testcase name=\"threads-crosstalk\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, ThreadDrill,
    ::testing::Values(
        DrillCase{"SharedAnswerBufferCrosses",
                  TAVO_BROKEN_LIBRARY_SHARED_BUFFER,
                  {"merchantScanPaySyncA", "getVersion"},
                  3,
                  "fail",
                  "merchantScanPaySyncA thread "},
        DrillCase{"StandInIsCallableFromSeveralThreads",
                  nullptr,
                  {"getVersion", "getVersionA", "merchantScanPay", "merchantScanPaySyncA",
                   "orderQueryA", "RefundSyncA"},
                  0,
                  "pass",
                  "60 drills of 4 threads at once, 480 answers: 0 crossed; 0 crashed or hung"}),
    [](const ::testing::TestParamInfo<DrillCase>& info) { return info.param.name; });

struct DrillUsageCase {
    std::string name;
    std::vector<std::string> args;
    std::string message;
};

TEST_F(Runner, WrongDrillsAreUsageErrors) {
    const DrillUsageCase cases[] = {
        {"without a soak", {"--threads", "4", "getVersion"}, "--threads needs --soak"},
        {"no thread",
         {"--soak", "--count", "3", "--threads", "0", "getVersion"},
         "--threads wants a whole number from 1 to 64; got \"0\""},
        {"more threads than the host numbers",
         {"--soak", "--count", "3", "--threads", "65", "getVersion"},
         "--threads wants a whole number from 1 to 64; got \"65\""},
    };
    for (const DrillUsageCase& test : cases) {
        SCOPED_TRACE(test.name);
        const RunResult result = run(test.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
    }
}

// Each thread's serial is distinct, as long as the one pressed, and found
// again in the request as the library reads it, narrow or UTF-16.
TEST(ThreadSerials, AreDistinctForEveryThreadAndKeepTheirLength) {
    const std::string narrow = "{\n   \"merchantTradeSN\" : \"202612172140000001\",\n}";
    const std::u16string wide = u"{\"merchantTradeSN\":\"12\"}";
    std::set<std::string> narrowSerials;
    std::set<std::string> wideSerials;
    for (std::size_t thread = 0; thread < 64; ++thread) {
        const auto serial = soak::SerialOf(soak::WithThreadSerial(narrow, thread));
        ASSERT_TRUE(serial.has_value());
        EXPECT_EQ(serial->size(), 18U);
        EXPECT_EQ(serial->substr(0, 16), "2026121721400000");
        narrowSerials.insert(*serial);
        wideSerials.insert(soak::SerialOf(soak::WithThreadSerial(wide, thread)).value_or(""));
    }
    EXPECT_EQ(narrowSerials.size(), 64U);
    EXPECT_EQ(wideSerials.size(), 64U);
    EXPECT_EQ(soak::WithThreadSerial(std::string("{\"amount\": 1}"), 3), "{\"amount\": 1}");
}

}  // namespace
}  // namespace tavo::test_support
