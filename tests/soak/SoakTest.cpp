// --soak through the runner: each leaking or slowing test library is
// flagged by its own verdict and no other, the stand-in by none over 10,000
// presses of every command; a crash or a hang is a fault with its press and
// the run goes on; the reports hold the samples, the percentiles and a
// verdict each; the thresholds come from the settings and the command line;
// the runner's own memory stays flat.
#include <json/value.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <algorithm>

#include "RunnerFixture.h"
#include "Statistics.h"
#include "SystemText.h"

namespace tavo::test_support {
namespace {

std::vector<std::string> VerdictsWith(const Json::Value& report, const std::string& result) {
    std::vector<std::string> names;
    for (const Json::Value& verdict : report["verdicts"]) {
        if (verdict["result"].asString() == result) names.push_back(verdict["name"].asString());
    }
    return names;
}

std::string Library(const char* path) { return BuildTreePath(path).string(); }

// Whether the Windows programs run under Wine, which marks its ntdll.
bool UnderWine() {
#if defined(_WIN32)
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// A press through the host costs Wine some milliseconds where Linux takes a
// few tens of microseconds, so the long runs are shorter there: still long
// enough that every verdict is judged on hundreds of presses.
#if defined(_WIN32)
constexpr const char* kStandInRounds = "100";
constexpr std::uint64_t kStandInPresses = 1500;
constexpr const char* kRunnerPresses = "2000";
#else
constexpr const char* kStandInRounds = "667";
constexpr std::uint64_t kStandInPresses = 10005;
constexpr const char* kRunnerPresses = "30000";
#endif

// The Windows words for a crash, as the host reports its end.
#if defined(_WIN32)
constexpr const char* kCrashWords = "access violation";
#else
constexpr const char* kCrashWords = "segmentation fault";
#endif

class Soak : public Runner {
  protected:
    // The stand-in's customer pays at once, so that customerScanPaySyncA
    // answers without the shipped five seconds.
    Soak() {
        const std::filesystem::path shipped =
            BuildTreePath(TAVO_STANDIN_LIBRARY).parent_path() / "tavoRelixSimulator.json";
        std::string config = ReadFileBytes(shipped);
        const std::string delay = "\"customerPayDelayMs\": 5000";
        const auto at = config.find(delay);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) config.replace(at, delay.size(), "\"customerPayDelayMs\": 10");
        SetEnvironment("TAVORELIX_SIM_CONFIG",
                       tavo::text::PathToUtf8(m_folder.write("simulator.json", config)));
    }
    ~Soak() override { ClearEnvironment("TAVORELIX_SIM_CONFIG"); }

    RunResult soak(std::vector<std::string> args) {
        args.insert(args.begin(), {"--soak", "--report", report().string()});
        return run(std::move(args));
    }
    [[nodiscard]] std::filesystem::path report() const { return m_folder.path() / "soak.json"; }
};

struct FaultCase {
    std::string name;
    const char* library;
    std::string verdict;
    // Failed besides it under Wine alone: Wine gives every thread a stack of
    // at least a mebibyte, committed at once (984 KiB measured for one asked
    // for 64 KiB), so a thread per hundred presses grows the memory by 10 KB
    // a press too. Windows commits such a stack a page at a time.
    std::string alsoUnderWine;
};

// A sanitizer's allocator keeps freed blocks aside and grows its own caches
// for thousands of presses, which the memory verdict rightly tells as
// growth: memory is judged in the release build, where growth is a leak.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerHoldsMemory = true;
#else
constexpr bool kSanitizerHoldsMemory = false;
#endif
constexpr const char* kSanitizerGrowth =
    "the sanitizer's allocator grows the host's memory by itself";

class SoakFault : public Soak, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SoakFault, IsFlaggedByItsOwnVerdictAndNoOther) {
    const FaultCase& test = GetParam();
    // In a sanitizer build the host's memory and its times are the
    // sanitizer's as much as the library's: "by no other verdict" is the
    // release build's to hold.
    if (kSanitizerHoldsMemory) GTEST_SKIP() << kSanitizerGrowth;
    // Wine takes some milliseconds a press, varying by as much between the
    // tenths of a run, so the 4 microseconds a call that the slowing library
    // adds come to less than twice its first tenth's time in 1,000 presses.
    if (UnderWine() && test.verdict.starts_with("slowdown"))
        GTEST_SKIP() << "a slowdown of 4 microseconds a call is lost in Wine's time per press";
    const RunResult result =
        soak({"--count", "1000", "--library", Library(test.library), "getVersion"});
    EXPECT_EQ(result.status, 3) << result.out << result.err;
    const Json::Value report = ReadJsonReport(this->report());
    std::vector<std::string> failed = {test.verdict};
    if (UnderWine() && !test.alsoUnderWine.empty())
        failed.insert(failed.begin(), test.alsoUnderWine);
    EXPECT_EQ(VerdictsWith(report, "fail"), failed) << result.out;
    EXPECT_TRUE(VerdictsWith(report, "not judged").empty()) << result.out;
}

INSTANTIATE_TEST_SUITE_P(
    TestLibraries, SoakFault,
    ::testing::Values(FaultCase{"MemoryLeak", TAVO_BROKEN_LIBRARY_MEMORY_LEAK, "memory", ""},
                      FaultCase{"HandleLeak", TAVO_BROKEN_LIBRARY_HANDLE_LEAK, "handles", ""},
                      FaultCase{"ThreadLeak", TAVO_BROKEN_LIBRARY_THREAD_LEAK, "threads", "memory"},
                      FaultCase{"Slowdown", TAVO_BROKEN_LIBRARY_SLOWDOWN, "slowdown getVersion",
                                ""}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// 667 rounds of the fifteen commands (100 on Windows), on a database file
// as a user's is: one in memory grows with every order by design.
TEST_F(Soak, StandInIsCleanOnEveryVerdictOverThousandsOfPressesOfEveryCommand) {
    if (kSanitizerHoldsMemory) GTEST_SKIP() << kSanitizerGrowth;
    SetEnvironment("TAVORELIX_SIM_DB", tavo::text::PathToUtf8(m_folder.path() / "orders.db"));
    std::vector<std::string> args = {"--count", kStandInRounds};
    for (const char* command :
         {"getVersion", "merchantScanPay", "customerScanPay", "orderQuery", "Refund", "revoke",
          "getVersionA", "customerScanPayA", "orderQueryA", "revokeA", "merchantScanPaySyncA",
          "customerScanPaySyncA", "orderQuerySyncA", "RefundSyncA", "revokeSyncA"})
        args.emplace_back(command);
    const RunResult result = soak(args);
    SetEnvironment("TAVORELIX_SIM_DB", ":memory:");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    const Json::Value report = ReadJsonReport(this->report());
    EXPECT_EQ(report["run"]["presses"].asUInt64(), kStandInPresses);
    EXPECT_TRUE(VerdictsWith(report, "fail").empty()) << result.out;
    EXPECT_EQ(VerdictsWith(report, "pass").size(), 3U + 15U + 1U) << result.out;
}

struct CrashCase {
    std::string name;
    const char* library;
    std::vector<std::string> args;
    std::vector<std::uint64_t> faultPresses;
    std::string words;
};

TEST_F(Soak, ACrashOrAHangIsAFaultAtItsPressAndTheRunGoesOnOnANewHost) {
    const CrashCase cases[] = {
        {"a crash at every customerScanPayA",
         TAVO_BROKEN_LIBRARY_CRASH,
         {"--count", "3", "getVersion", "customerScanPayA"},
         {2, 4, 6},
         kCrashWords},
        {"a hang stopped by the call's time limit",
         TAVO_BROKEN_LIBRARY_HANG,
         {"--count", "1", "--call-timeout", "1", "orderQuery", "getVersion"},
         {1},
         "no answer within 1 second"},
    };
    for (const CrashCase& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::string> args = {"--library", Library(test.library)};
        args.insert(args.end(), test.args.begin(), test.args.end());
        const RunResult result = soak(args);
        EXPECT_EQ(result.status, 4) << result.out << result.err;
        const Json::Value report = ReadJsonReport(this->report());
        std::vector<std::uint64_t> presses;
        for (const Json::Value& fault : report["faults"]) {
            presses.push_back(fault["press"].asUInt64());
            EXPECT_NE(fault["fault"].asString().find(test.words), std::string::npos)
                << fault["fault"].asString();
        }
        EXPECT_EQ(presses, test.faultPresses);
        EXPECT_EQ(VerdictsWith(report, "fail"), std::vector<std::string>{"faults"});
        // getVersion answered after every fault, from a host started anew.
        const Json::Value& getVersion = report["latency"][test.faultPresses.size() > 1 ? 0 : 1];
        EXPECT_EQ(getVersion["entry"].asString(), "getVersion");
        EXPECT_EQ(getVersion["presses"].asUInt64(), test.faultPresses.size());
    }
}

TEST_F(Soak, ReportsHoldTheSamplesThePercentilesAndEveryVerdictWithItsFigure) {
    const std::filesystem::path junit = m_folder.path() / "soak.xml";
    const RunResult result = soak({"--count", "300", "--junit", junit.string(), "getVersion"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out.rfind("soak: 300 presses in ", 0), 0U) << result.out;
    EXPECT_NE(result.err.find("soak: 300 presses, "), std::string::npos) << result.err;
    const Json::Value report = ReadJsonReport(this->report());
    EXPECT_EQ(report["run"]["warmUpPresses"].asUInt64(), 60U) << "a fifth of a short run";
    ASSERT_GE(report["samples"].size(), 3U);
    const Json::Value& sample = report["samples"][report["samples"].size() - 1];
    EXPECT_EQ(sample["press"].asUInt64(), 300U);
    EXPECT_GT(sample["privateBytes"].asUInt64(), 0U);
    EXPECT_GT(sample["residentBytes"].asUInt64(), sample["privateBytes"].asUInt64() / 2);
    EXPECT_GE(sample["threads"].asUInt64(), 1U);
    EXPECT_GE(sample["handles"].asUInt64(), 2U) << "the host's two ends of its socket at least";
    EXPECT_GT(sample["runner"]["residentBytes"].asUInt64(), 0U);
    const Json::Value& latency = report["latency"][0];
    EXPECT_EQ(latency["count"].asUInt64(), 240U);
    EXPECT_GT(latency["medianMicros"].asDouble(), 0);
    EXPECT_LE(latency["medianMicros"].asDouble(), latency["p95Micros"].asDouble());
    EXPECT_LE(latency["p95Micros"].asDouble(), latency["p99Micros"].asDouble());
    EXPECT_LE(latency["p99Micros"].asDouble(), latency["maxMicros"].asDouble());
    std::vector<std::string> names;
    for (const Json::Value& verdict : report["verdicts"]) {
        names.push_back(verdict["name"].asString());
        EXPECT_FALSE(verdict["detail"].asString().empty());
        EXPECT_TRUE(verdict["figure"].isNumeric());
    }
    const std::vector<std::string> expected = {"memory", "handles", "threads",
                                               "slowdown getVersion", "faults"};
    EXPECT_EQ(names, expected);
    const std::string xml = ReadFileBytes(junit);
    for (const std::string& name : expected)
        EXPECT_NE(xml.find("<testcase name=\"" + name + "\""), std::string::npos) << xml;
}

TEST_F(Soak, ThresholdsComeFromTheSettingsAndTheCommandLineWinsOverThem) {
    m_folder.write("user/settings.json",
                   "{\"soak\": {\"leakBytesPerPress\": 4096, \"leakBytes\": 1000000000}}");
    const std::string leaking = Library(TAVO_BROKEN_LIBRARY_MEMORY_LEAK);
    const RunResult allowed = soak({"--count", "1000", "--library", leaking, "getVersion"});
    EXPECT_EQ(allowed.status, 0) << allowed.out << allowed.err;
    EXPECT_EQ(ReadJsonReport(report())["thresholds"]["leakBytesPerPress"].asDouble(), 4096);
    const RunResult refused =
        soak({"--count", "1000", "--leak-per-press", "900", "--library", leaking, "getVersion"});
    EXPECT_EQ(refused.status, 3) << refused.out << refused.err;
    EXPECT_EQ(VerdictsWith(ReadJsonReport(report()), "fail"), std::vector<std::string>{"memory"});
}

TEST_F(Soak, ADurationEndsTheRunAfterWholePresses) {
    if (kSanitizerHoldsMemory) GTEST_SKIP() << kSanitizerGrowth;
    const RunResult result = soak({"--duration", "1", "getVersionA"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    const Json::Value report = ReadJsonReport(this->report());
    EXPECT_GT(report["run"]["presses"].asUInt64(), 0U);
    EXPECT_EQ(report["run"]["presses"].asUInt64(), report["latency"][0]["presses"].asUInt64());
}

// The runner's own private memory over 30,000 presses of getVersion (2,000
// on Windows), fitted
// as the host's is: what it keeps per press is bounded (SoakRecorder's
// series), so the fit is flat; docs/soak.md gives the figure for a million.
TEST_F(Soak, TheRunnersOwnMemoryStaysFlatOverManyPresses) {
    if (kSanitizerHoldsMemory) GTEST_SKIP() << kSanitizerGrowth;
    const RunResult result = soak({"--count", kRunnerPresses, "getVersion"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    std::vector<soak::SeriesPoint> points;
    const Json::Value report = ReadJsonReport(this->report());
    for (const Json::Value& sample : report["samples"]) {
        if (sample["press"].asUInt64() < 1000 || !sample.isMember("runner")) continue;
        points.push_back(
            {sample["press"].asDouble(), sample["runner"]["privateBytes"].asDouble(), 1});
    }
    ASSERT_GE(points.size(), 10U);
    const auto slope = soak::TheilSenSlope(points);
    ASSERT_TRUE(slope.has_value());
    EXPECT_LT(*slope, 1.0) << "bytes per press";
}

struct ScenarioCase {
    std::string name;
    std::string expect;
    int status;
    std::string steps;
};

// A soak of a scenario runs it once a round and judges its steps besides
// the host: a step that fails in any round fails the soak.
TEST_F(Soak, AScenarioSoakJudgesItsStepsEveryRound) {
    const ScenarioCase cases[] = {
        {"steps that hold", "\"resultCode\": \"5001\"", 0, "40 steps passed, 0 failed"},
        {"a step that never holds", "\"resultCode\": \"9999\"", 3, "20 steps passed, 20 failed"},
    };
    for (const ScenarioCase& test : cases) {
        SCOPED_TRACE(test.name);
        const std::filesystem::path scenario =
            m_folder.write("soak-scenario.json",
                           "{\"steps\": [{\"press\": \"getVersion\"}, {\"press\": "
                           "\"orderQueryA\", \"expect\": {" +
                               test.expect + "}}]}");
        const RunResult result = soak({"--count", "20", "--scenario", scenario.string()});
        EXPECT_EQ(result.status, test.status) << result.out << result.err;
        EXPECT_NE(result.out.find("steps: " + test.steps), std::string::npos) << result.out;
    }
}

// The page of a soak, written whole where asked: the library's identity
// in its head, a row per verdict, the host's four charts and each entry's
// latency; a page that cannot be written is lost output.
TEST_F(Soak, TheHtmlPageShowsTheVerdictsTheHostAndTheLatencies) {
    if (kSanitizerHoldsMemory) GTEST_SKIP() << kSanitizerGrowth;
    const std::filesystem::path page = m_folder.path() / "pages" / "soak.html";
    const RunResult result =
        soak({"--count", "600", "--html", page.string(), "getVersion", "orderQueryA"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    const std::string html = ReadFileBytes(page);
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0U);
    EXPECT_NE(html.find("<title>Soak run</title>"), std::string::npos);
    // The library named as the runner found it: absolute, in the system's form.
    const std::string library = tavo::text::PathToUtf8(
        std::filesystem::absolute(BuildTreePath(TAVO_STANDIN_LIBRARY)).lexically_normal());
    EXPECT_NE(html.find("<dd>" + library + "</dd>"), std::string::npos) << library;
    EXPECT_NE(html.find("<dt>getVersion</dt><dd>{"), std::string::npos) << "asked after the run";
    for (const char* verdict :
         {"<td>memory</td><td class=\"pass\">pass</td>", "<td>handles</td><td class=\"pass\">",
          "<td>threads</td><td class=\"pass\">", "<td>slowdown getVersion</td>",
          "<td>slowdown orderQueryA</td>", "<td>faults</td><td class=\"pass\">"}) {
        EXPECT_NE(html.find(verdict), std::string::npos) << verdict;
    }
    EXPECT_NE(html.find("<th>presses</th><td class=\"number\">1200</td>"), std::string::npos);
    EXPECT_NE(html.find("the host&#39;s private memory against presses"), std::string::npos);
    EXPECT_NE(html.find("<h3>orderQueryA</h3><p>600 presses"), std::string::npos);

    const RunResult lost = soak({"--count", "3", "--html", "/dev/full", "getVersion"});
    EXPECT_EQ(lost.status, 5) << lost.err;
    EXPECT_NE(lost.err.find("HTML report"), std::string::npos) << lost.err;
}

struct UsageCase {
    std::string name;
    std::vector<std::string> args;
    std::map<std::string, std::string> environment;
    std::string message;
};

TEST_F(Soak, WrongSoaksAreUsageErrors) {
    const UsageCase cases[] = {
        {"no count or duration",
         {"--soak", "getVersion"},
         {},
         "--soak wants --count N or --duration SECONDS"},
        {"inside the runner",
         {"--soak", "--count", "3", "--isolation", "none", "getVersion"},
         {},
         "--soak measures the library's host: it cannot be given with --isolation none"},
        {"the isolation setting none",
         {"--soak", "--count", "3", "getVersion"},
         {{"TAVORELIX_ISOLATION", "none"}},
         "--soak measures the library's host, and the isolation setting is \"none\""},
        {"a count without a soak", {"--count", "3", "getVersion"}, {}, "--count needs --soak"},
        {"a count of none",
         {"--soak", "--count", "0", "getVersion"},
         {},
         "--count wants a whole number of at least 1; got \"0\""},
        {"a factor below one",
         {"--soak", "--count", "3", "--slowdown-factor", "0.5", "getVersion"},
         {},
         "--slowdown-factor wants a number of at least 1; got \"0.5\""},
        {"with the library check",
         {"--soak", "--count", "3", "--check-library"},
         {},
         "--soak needs commands or a --scenario"},
    };
    for (const UsageCase& test : cases) {
        SCOPED_TRACE(test.name);
        m_environment = test.environment;
        const RunResult result = run(test.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace tavo::test_support
