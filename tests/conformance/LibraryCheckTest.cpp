// --check-library through the runner: the stand-in passes every check, in
// its host and inside the runner; each broken library of our own fails the
// one check it breaks and nothing else; the reports say the same as the
// table; a library that cannot be loaded exits 1.
#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "LibraryCheck.h"
#include "Runner.h"
#include "RunnerFixture.h"
#include "Sha256.h"
#include "SystemText.h"

// windows.h after the project's headers, whose names its macros would take.
#if defined(_WIN32)
#include <windows.h>
#endif

namespace tavo::test_support {
namespace {

// Runs the tester's command line with --check-library against built libraries and compares what it
// prints, the JSON report and the JUnit XML with what each library was built to do. The
// LibraryCheck fixture points the simulator at a copied configuration, and its check() helper
// always writes both reports into the fixture's folder, so each test reads them back from fixed
// paths after the run. FailedChecks turns each failing row into an "entry check: detail" string,
// which the parameterised broken-library cases match by prefix. The last test runs the command
// in-process with a capturing stream to see when each line is printed relative to the transcript.
std::vector<std::string> FailedChecks(const Json::Value& report) {
    std::vector<std::string> failed;
    for (const Json::Value& check : report["checks"]) {
        if (check["result"].asString() == "fail") {
            failed.push_back(check["entry"].asString() + " " + check["check"].asString() + ": " +
                             check["detail"].asString());
        }
    }
    return failed;
}

// Every test that needs the simulator's configuration or the report paths derives from this
// fixture; BrokenLibraries adds its parameters on top of it.
class LibraryCheck : public Runner {
  protected:
    // The stand-in's customer pays at once, so that the waiting customerScanPaySyncA
    // answers without the shipped five seconds.
    LibraryCheck() {
        const std::filesystem::path shipped =
            BuildTreePath(TAVO_STANDIN_LIBRARY).parent_path() / "tavoRelixSimulator.json";
        std::string config = ReadFileBytes(shipped);
        // The match is by exact text, spacing included: a reformatted shipped file leaves the 5000
        // ms delay in place, and only the EXPECT_NE below reports it, since the test still goes on
        // with the unchanged text.
        const std::string delay = "\"customerPayDelayMs\": 5000";
        const auto at = config.find(delay);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) config.replace(at, delay.size(), "\"customerPayDelayMs\": 10");
        // The copy lives in the fixture's own folder, and the environment variable is cleared
        // again in the destructor so that no later test inherits it.
        SetEnvironment("TAVORELIX_SIM_CONFIG",
                       tavo::text::PathToUtf8(m_folder.write("simulator.json", config)));
    }
    ~LibraryCheck() override { ClearEnvironment("TAVORELIX_SIM_CONFIG"); }

    // The extra arguments go after the fixed ones, so a caller adds options such as --isolation or
    // --call-timeout without rebuilding the list; every call writes to the same report() and
    // junit() paths, overwriting the previous run's files.
    RunResult check(const std::string& library, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--check-library",
                                         "--library",
                                         BuildTreePath(library).string(),
                                         "--report",
                                         tavo::text::PathToUtf8(report()),
                                         "--junit",
                                         tavo::text::PathToUtf8(junit())};
        args.insert(args.end(), more.begin(), more.end());
        return run(args, false);
    }
    [[nodiscard]] std::filesystem::path report() const { return m_folder.path() / "check.json"; }
    [[nodiscard]] std::filesystem::path junit() const { return m_folder.path() / "check.xml"; }
};

TEST_F(LibraryCheck, TheStandInPassesEveryCheckInItsHostAndInTheRunner) {
    // Both isolation modes must give the same result: "process" runs the library in its own host,
    // "none" inside the runner itself.
    for (const char* isolation : {"process", "none"}) {
        SCOPED_TRACE(isolation);
        const RunResult result = check(TAVO_STANDIN_LIBRARY, {"--isolation", isolation});
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        // 105 rows are 15 entries at seven checks each, and 103 + 0 + 2 = 105; the two skips are
        // the own-storage check on the two entries whose calls take no request.
        EXPECT_NE(result.out.find("105 checks: 103 passed, 0 failed, 2 skipped"), std::string::npos)
            << result.out;
        const Json::Value written = ReadJsonReport(report());
        EXPECT_EQ(written["checks"].size(), 105u);
        EXPECT_TRUE(FailedChecks(written).empty());
        for (const Json::Value& check : written["checks"]) {
            if (check["result"].asString() == "skip") {
                EXPECT_EQ(check["check"].asString(), "own storage");
                EXPECT_EQ(check["detail"].asString(), "the entry takes no request");
            }
        }
    }
}

TEST_F(LibraryCheck, TheHeadNamesTheLibraryByPathSizeDigestAndTime) {
    const RunResult result = check(TAVO_STANDIN_LIBRARY);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::filesystem::path library = BuildTreePath(TAVO_STANDIN_LIBRARY);
    const std::string bytes = ReadFileBytes(library);
    conformance::Sha256 digest;
    digest.add(bytes);
    const std::string sha256 = digest.hexDigest();
    const Json::Value head = ReadJsonReport(report())["library"];
    EXPECT_TRUE(std::filesystem::path(head["path"].asString()).is_absolute());
    EXPECT_TRUE(
        std::filesystem::equivalent(std::filesystem::path(head["path"].asString()), library));
    EXPECT_EQ(head["size"].asUInt64(), bytes.size());
    EXPECT_EQ(head["sha256"].asString(), sha256);
    EXPECT_TRUE(head["loadFailure"].isNull());
    // rfind at position 0 returns 0 only if the output begins with this text, so the head must be
    // the very first thing printed, byte for byte.
    EXPECT_EQ(result.out.rfind("library: " + head["path"].asString() + "\nsize: " +
                                   std::to_string(bytes.size()) + " bytes\nSHA-256: " + sha256 +
                                   "\nmodified: " + head["modified"].asString() + "\n",
                               0),
              0u)
        << result.out;
    // The modification time is written as a date and a time joined by T.
    EXPECT_NE(head["modified"].asString().find('T'), std::string::npos);
    // The stand-in carries no version resource, and an ELF file none at all.
    EXPECT_TRUE(head["fileVersion"].isNull());
    EXPECT_TRUE(head["productVersion"].isNull());
    EXPECT_EQ(result.out.find("file version: "), std::string::npos);
}

#if defined(_WIN32)
// kernel32.dll in the system directory always carries a version resource, which gives a positive
// case with no file of the project's own; both versions must be four dotted numbers.
TEST(VersionResource, GivesTheFixedFileAndProductVersionsAndNothingForAFileWithout) {
    wchar_t system[MAX_PATH];
    ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
    const auto kernel =
        conformance::ReadVersionResource(std::filesystem::path(system) / L"kernel32.dll");
    ASSERT_TRUE(kernel.has_value());
    const std::regex dotted("[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+");
    EXPECT_TRUE(std::regex_match(kernel->fileVersion, dotted)) << kernel->fileVersion;
    EXPECT_TRUE(std::regex_match(kernel->productVersion, dotted)) << kernel->productVersion;
    EXPECT_FALSE(conformance::ReadVersionResource(BuildTreePath(TAVO_STANDIN_LIBRARY)).has_value());
}
#endif

TEST_F(LibraryCheck, TheJUnitReportHasACasePerEntryAndCheck) {
    ASSERT_EQ(check(TAVO_STANDIN_LIBRARY).status, 0);
    const std::string xml = ReadFileBytes(junit());
    std::size_t cases = 0;
    // Each find starts one byte past the last hit, so every "<testcase" is counted once and the
    // loop ends when none is left.
    for (std::size_t at = xml.find("<testcase"); at != std::string::npos;
         at = xml.find("<testcase", at + 1)) {
        ++cases;
    }
    EXPECT_EQ(cases, 105u);
    // A case's name is the entry, a number in parentheses and the check's name.
    EXPECT_NE(xml.find("name=\"orderQueryA (25) stable\""), std::string::npos);
    EXPECT_EQ(xml.find("<failure"), std::string::npos);
}

#if defined(_WIN32)
// The words the runner reports for a crashing call, which the Crash case below expects after
// "survives: ".
const std::string kCrashWords = "access violation";
#else
const std::string kCrashWords = "segmentation fault";
#endif

struct Broken {
    // Used only as the test's printed name, through PrintTo and the instantiation's name
    // generator.
    const char* name;
    const char* library;
    std::vector<std::string> args;
    std::string failure;  // the one failed check, as "entry check: detail" begins
};

// Test names, not bytes, in the listings.
void PrintTo(const Broken& c, std::ostream* out) { *out << c.name; }

// Each Broken value names a built library, its extra arguments and the one failure it must show.
class BrokenLibraries : public LibraryCheck, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenLibraries, FailTheirOneCheckAndPassTheRest) {
    const Broken& broken = GetParam();
    const RunResult result = check(broken.library, broken.args);
    // A run that completes with a failed check exits 3, distinct from 1 for a library that cannot
    // be loaded and 2 for wrong usage.
    EXPECT_EQ(result.status, 3) << result.out << result.err;
    const std::vector<std::string> failed = FailedChecks(ReadJsonReport(report()));
    ASSERT_EQ(failed.size(), 1u) << result.out;
    // A prefix match: "orderQueryA bound: " accepts whatever detail the loader gives, while most
    // other cases spell their detail out in full.
    EXPECT_EQ(failed[0].rfind(broken.failure, 0), 0u) << failed[0];
    EXPECT_NE(result.out.find("\nfailed:\n"), std::string::npos);
    // A call that did not come back could not be judged: JUnit's error,
    // with the fault's words; every other broken point is a failure.
    const std::string xml = ReadFileBytes(junit());
    // Only a call that did not come back fails its survives check. For "customerScanPayA survives:
    // segmentation fault" the words after the first ": " are "segmentation fault", which must
    // appear in the JUnit error message.
    const bool fault = broken.failure.find(" survives: ") != std::string::npos;
    if (fault) {
        const std::string words = broken.failure.substr(broken.failure.find(": ") + 2);
        EXPECT_NE(xml.find("<error message=\"the library failed: " + words), std::string::npos)
            << xml;
        EXPECT_NE(xml.find("errors=\"1\""), std::string::npos) << xml;
        EXPECT_EQ(xml.find("<failure"), std::string::npos) << xml;
    } else {
        EXPECT_NE(xml.find("<failure"), std::string::npos) << xml;
        EXPECT_EQ(xml.find("<error"), std::string::npos) << xml;
    }
}

// The faults that do not end the library, once in its host and once in the
// runner, where the probe looks at the answer itself; those that do only in
// the host.
INSTANTIATE_TEST_SUITE_P(
    EachFault, BrokenLibraries,
    ::testing::Values(
        Broken{"MissingEntry", TAVO_BROKEN_LIBRARY_MISSING_ENTRY, {}, "orderQueryA bound: "},
        Broken{"NullAnswer",
               TAVO_BROKEN_LIBRARY_NULL_ANSWER,
               {},
               "Refund answers: the entry returned a null pointer"},
        Broken{"AnswerInRequest",
               TAVO_BROKEN_LIBRARY_ANSWER_IN_REQUEST,
               {},
               "merchantScanPay own storage: the answer lies inside the request"},
        Broken{"AnswerInRequestInTheRunner",
               TAVO_BROKEN_LIBRARY_ANSWER_IN_REQUEST,
               {"--isolation", "none"},
               "merchantScanPay own storage: the answer lies inside the request"},
        Broken{"ChangingAnswer",
               TAVO_BROKEN_LIBRARY_CHANGING_ANSWER,
               {},
               "orderQuerySyncA stable: the answer changed before the next call: byte 12"},
        Broken{"ChangingAnswerInTheRunner",
               TAVO_BROKEN_LIBRARY_CHANGING_ANSWER,
               {"--isolation", "none"},
               "orderQuerySyncA stable: the answer changed before the next call: byte 12"},
        Broken{"InvalidCodePage936",
               TAVO_BROKEN_LIBRARY_INVALID_CP936,
               {},
               "revokeA text: the answer is not valid code page 936 text at byte 12"},
        Broken{"UnpairedSurrogate",
               TAVO_BROKEN_LIBRARY_UNPAIRED_SURROGATE,
               {},
               "revoke text: an unpaired surrogate U+D800 at code unit 6"},
        Broken{"BadVersionJson",
               TAVO_BROKEN_LIBRARY_BAD_VERSION_JSON,
               {},
               "getVersionA JSON: the version command cannot parse it: "},
        Broken{"Crash", TAVO_BROKEN_LIBRARY_CRASH, {}, "customerScanPayA survives: " + kCrashWords},
        Broken{"Hang",
               TAVO_BROKEN_LIBRARY_HANG,
               {"--call-timeout", "1"},
               "orderQuery survives: no answer within 1 second"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryCheck, ALibraryThatCannotBeLoadedExitsOneAndSaysWhy) {
    // The path lies in the fixture's empty folder, so no such file exists and the loader must
    // refuse it in both isolation modes.
    const std::string missing = tavo::text::PathToUtf8(m_folder.path() / "no-such-library.so");
    for (const char* isolation : {"process", "none"}) {
        SCOPED_TRACE(isolation);
        const RunResult result = check(missing, {"--isolation", isolation});
        EXPECT_EQ(result.status, 1) << result.out << result.err;
        EXPECT_NE(result.out.find("\ncannot be loaded: "), std::string::npos) << result.out;
        EXPECT_NE(result.err.find("cannot load the payment library"), std::string::npos);
        const Json::Value written = ReadJsonReport(report());
        // The file was never read, so the head has no size, and with nothing loaded the report
        // holds no checks.
        EXPECT_TRUE(written["library"]["size"].isNull());
        EXPECT_FALSE(written["library"]["loadFailure"].asString().empty());
        EXPECT_EQ(written["checks"].size(), 0u);
        // Not judged at all: an error of the library's, with the loader's
        // words (Linux's name the file, Windows' only the reason).
        const std::string xml = ReadFileBytes(junit());
        EXPECT_NE(xml.find("<error message=\"cannot be loaded: " +
                           written["library"]["loadFailure"].asString()),
                  std::string::npos)
            << xml;
        EXPECT_NE(xml.find("\" type=\"fault\">"), std::string::npos) << xml;
        EXPECT_NE(xml.find("errors=\"1\""), std::string::npos) << xml;
    }
}

TEST_F(LibraryCheck, UsesThePresetsAndRecordsItsPressesInTheTranscript) {
    // --set supplies a preset value and --transcript records each press, one line per entry call.
    const RunResult result =
        check(TAVO_STANDIN_LIBRARY,
              {"--set", "orderTitle=cert", "--transcript", tavo::text::PathToUtf8(transcript())});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<Json::Value> lines = TranscriptLines(transcript());
    // Fifteen lines, one per entry; the fifth press's request, once decoded from base64, must
    // carry the preset value "cert".
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0]["command"].asString(), "getVersion");
    EXPECT_NE(DecodeBase64(lines[4]["request"].asString()).find("cert"), std::string::npos);
    // The answers go to the table's checks, not to standard output.
    EXPECT_EQ(result.out.find("\"resultCode\""), std::string::npos);
}

TEST_F(LibraryCheck, WrongUsageExitsTwo) {
    const struct Case {
        std::vector<std::string> args;
        const char* says;
    } kCases[] = {
        {{"--check-library", "getVersion"}, "--check-library presses every command itself"},
        {{"--check-library", "--scenario", "s.json"},
         "--check-library presses every command itself"},
        {{"--check-library", "--bail"}, "--bail needs a --scenario"},
        {{"--report", "r.json", "getVersion"},
         "--report needs --check-library, --explore or --soak"},
        {{"--check-library", "--report"}, "--report wants a value"},
        {{"--check-library=yes"}, "--check-library takes no value"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.says);
        const RunResult result = run(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
    // The report path here is a folder, which cannot be opened as a file, so the run stops with
    // usage status 2 before checking anything.
    const RunResult unwritable =
        run({"--check-library", "--report", tavo::text::PathToUtf8(m_folder.path())});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_NE(unwritable.err.find("cannot write the report"), std::string::npos);
}

// Each case has its own time: the entry's call on the case that judged it
// (answers, or the survives that failed), nothing on the checks that look
// at what the call left; the suite's time is then the calls' time, once.
TEST_F(LibraryCheck, EachJUnitCaseHasItsOwnTimeAndTheSuiteTheCallsTime) {
    // The crash library's exit status is ignored; only its report and JUnit timings are examined.
    for (const char* library : {TAVO_STANDIN_LIBRARY, TAVO_BROKEN_LIBRARY_CRASH}) {
        SCOPED_TRACE(library);
        (void)check(library);
        double calls = 0;
        std::string lastEntry;
        const Json::Value written = ReadJsonReport(report());
        for (const Json::Value& row : written["checks"]) {
            // An entry's rows stand together in the report and share one call, so only the first
            // row of each run adds its micros; this gives the total time of the 15 calls.
            if (row["entry"].asString() == lastEntry) continue;
            lastEntry = row["entry"].asString();
            calls += static_cast<double>(row["micros"].asInt64()) / 1e6;
        }
        const std::string xml = ReadFileBytes(junit());
        const std::regex testCase(
            R"re(<testcase name="([^"]+) \(\d+\) ([^"]+)" [^>]*time="([0-9.]+)")re");
        double sum = 0;
        std::size_t cases = 0;
        for (std::sregex_iterator it(xml.begin(), xml.end(), testCase), end; it != end; ++it) {
            ++cases;
            const std::string entry = (*it)[1];
            const std::string name = (*it)[2];
            const double seconds = std::stod((*it)[3]);
            sum += seconds;
            // Only the case that judged the call carries its time: "answers" normally, and for the
            // crash library customerScanPayA's "survives", whose call never answered; every other
            // case must read 0.000.
            const bool takesTheCall =
                name == "answers" || (entry == "customerScanPayA" && name == "survives" &&
                                      library == std::string(TAVO_BROKEN_LIBRARY_CRASH));
            if (!takesTheCall) {
                EXPECT_EQ((*it)[3], "0.000") << entry << " " << name;
            }
        }
        EXPECT_EQ(cases, 105u);
        // Each case's time is rounded to the millisecond.
        EXPECT_NEAR(sum, calls, 0.0005 * 15 + 1e-9) << xml;
        const std::smatch suiteTime = [&] {
            std::smatch match;
            std::regex_search(xml, match, std::regex(R"re(<testsuite [^>]* time="([0-9.]+)")re"));
            return match;
        }();
        ASSERT_FALSE(suiteTime.empty());
        EXPECT_NEAR(std::stod(suiteTime[1]), calls, 0.0005 * 15 + 1e-9);
    }
}

// A stream that notes, at each line the check prints, how many presses the
// transcript held by then.
class PressCountingBuffer final : public std::stringbuf {
  public:
    explicit PressCountingBuffer(std::filesystem::path transcript)
        : m_transcript(std::move(transcript)) {}
    std::vector<std::pair<std::string, std::size_t>> m_lines;

  protected:
    // Bytes are held until a newline arrives; at each complete line the transcript is read and its
    // newlines counted, so each printed line is paired with the number of presses recorded at that
    // moment. A partial line stays pending for the next write.
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        m_pending.append(bytes, static_cast<std::size_t>(count));
        for (std::size_t end; (end = m_pending.find('\n')) != std::string::npos;) {
            const std::string text = ReadFileBytes(m_transcript);
            m_lines.emplace_back(m_pending.substr(0, end), static_cast<std::size_t>(std::count(
                                                               text.begin(), text.end(), '\n')));
            m_pending.erase(0, end + 1);
        }
        return count;
    }
    // Single characters go through xsputn as well, so no byte is missed whichever path the stream
    // takes; an end-of-file value is passed back as success without being written.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char one = traits_type::to_char_type(c);
        return xsputn(&one, 1) == 1 ? c : traits_type::eof();
    }

  private:
    std::filesystem::path m_transcript;
    std::string m_pending;
};

// The table is printed as the check goes, not once it is done: each entry's
// line comes out before the commands after it are pressed.
TEST_F(LibraryCheck, PrintsEachEntrysLineAsSoonAsItIsChecked) {
    // The command runs in this process with the counting buffer as its output, so each line's
    // press count is taken at the instant the line is written, not after the run.
    PressCountingBuffer buffer(transcript());
    std::ostream out(&buffer);
    std::ostringstream err;
    settings::SettingsSources sources;
    sources.installedFile = m_folder.path() / "bin" / "tavoRelixTester.json";
    // The environment lookup answers nothing for every name, so variables set by this test's
    // fixture or the machine do not reach the settings.
    sources.environment = [](const char*) -> std::optional<std::string> { return std::nullopt; };
    const int status = cli::RunTesterCli(
        {"--check-library", "--library", BuildTreePath(TAVO_STANDIN_LIBRARY).string(),
         "--transcript", tavo::text::PathToUtf8(transcript())},
        sources, out, err);
    ASSERT_EQ(status, 0) << err.str();
    std::vector<std::size_t> pressesAtEntryLines;
    for (const auto& [line, presses] : buffer.m_lines) {
        // The per-entry lines are recognised by their duration in " ms" and the ") " after the
        // entry's number.
        if (line.find(" ms") != std::string::npos && line.find(") ") != std::string::npos)
            pressesAtEntryLines.push_back(presses);
    }
    ASSERT_EQ(pressesAtEntryLines.size(), 15u);
    // An entry is judged when the next command calls: its line comes out
    // with one press more than its own, the last once all are pressed.
    for (std::size_t i = 0; i + 1 < pressesAtEntryLines.size(); ++i) {
        // Entry i's own call is press i + 1 and it is judged when the next command calls, so its
        // line may appear with at most i + 2 presses; the first entry's line, for example, with at
        // most 2.
        EXPECT_LE(pressesAtEntryLines[i], i + 2) << "line " << i + 1;
    }
    // The last entry has no next call to wait for, so its line comes out once all 15 presses are
    // recorded.
    EXPECT_EQ(pressesAtEntryLines.back(), 15u);
    EXPECT_EQ(buffer.m_lines.front().second, 0u) << "the head comes before the first press";
}

}  // namespace
}  // namespace tavo::test_support
