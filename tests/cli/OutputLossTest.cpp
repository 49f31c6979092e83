// Nothing the runner writes is lost unseen: a full disk under the
// transcript, a report or standard output is told with the system's reason
// and exits 5; the folders of an output are made; a kill leaves the last
// whole report; a line a kill cut is ended before the next run's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#endif

#include "ExitStatus.h"
#include "RunnerFixture.h"
#include "SystemText.h"

namespace tavo::test_support {
namespace {

namespace fs = std::filesystem;
using tavo::text::PathToUtf8;

class OutputLoss : public Runner {
  protected:
    // Writes name.json and gives its path in UTF-8; e.g. scenario("quick", R"({"press":
    // "getVersionA"})") writes {"name": "quick", "steps": [{"press": "getVersionA"}]}.
    std::string scenario(const std::string& name, const std::string& steps) {
        return PathToUtf8(m_folder.write(
            name + ".json", R"({"name": ")" + name + R"(", "steps": [)" + steps + "]}"));
    }
};

// /dev/full takes the open and refuses every write, as a full disk does.
TEST_F(OutputLoss, AFullDiskUnderAnOutputIsToldWithItsReasonAndExitsFive) {
#ifdef _WIN32
    GTEST_SKIP() << "/dev/full is a POSIX device";
#else
    const std::string passing = scenario("passing", R"({"press": "getVersionA"})");
    // Expects a resultCode of "9" from merchantScanPaySyncA; the outranking case needs this
    // expectation to fail.
    const std::string failing =
        scenario("failing", R"({"press": "merchantScanPaySyncA", "expect": {"resultCode": "9"}})");
    const struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* says;
        bool withLibrary = true;
    } kCases[] = {
        {"the transcript of plain presses",
         {"--transcript", "/dev/full", "getVersionA"},
         "cannot write the transcript /dev/full: No space left on device"},
        {"the JUnit report of a scenario run",
         {"--junit", "/dev/full", "--scenario", passing},
         "cannot write the JUnit report /dev/full: No space left on device"},
        {"the check's JSON report",
         {"--check-library", "--report", "/dev/full"},
         "cannot write the report /dev/full: No space left on device"},
        {"the check's JUnit report",
         {"--check-library", "--junit", "/dev/full"},
         "cannot write the JUnit report /dev/full: No space left on device"},
        {"the HTML report of a scenario run",
         {"--html", "/dev/full", "--scenario", passing},
         "cannot write the HTML report /dev/full: No space left on device"},
        {"the check's HTML report",
         {"--check-library", "--html", "/dev/full"},
         "cannot write the HTML report /dev/full: No space left on device"},
        // The evidence is gone: lost output outranks what it would have told.
        {"a lost report outranks a failed expectation",
         {"--junit", "/dev/full", "--scenario", failing},
         "cannot write the JUnit report /dev/full: No space left on device"},
        {"a lost transcript outranks a library that cannot be loaded",
         {"--library", PathToUtf8(m_folder.path() / "none.so"), "--transcript", "/dev/full",
          "getVersionA"},
         "cannot write the transcript /dev/full: No space left on device",
         false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Every case must exit kExitOutputLost and print the program name, the output, the
        // system's reason and a newline.
        const RunResult result = run(c.args, c.withLibrary);
        EXPECT_EQ(result.status, cli::kExitOutputLost) << result.err;
        EXPECT_NE(result.err.find(std::string("tavoRelixCli: ") + c.says + "\n"), std::string::npos)
            << result.err;
    }
#endif
}

TEST_F(OutputLoss, TheFoldersOfAnOutputFileAreMade) {
    // The folder "fresh" does not exist yet; each case adds its own subfolder, a to d, so the file
    // count below sees only that case's output.
    const fs::path folder = m_folder.path() / "fresh" / "reports";
    const std::string passing = scenario("passing", R"({"press": "getVersionA"})");
    const struct Case {
        const char* name;
        std::vector<std::string> args;
        fs::path made;
    } kCases[] = {
        {"a transcript",
         {"--transcript", PathToUtf8(folder / "a" / "t.jsonl"), "getVersionA"},
         folder / "a" / "t.jsonl"},
        {"a scenario run's JUnit report",
         {"--junit", PathToUtf8(folder / "b" / "x.xml"), "--scenario", passing},
         folder / "b" / "x.xml"},
        {"the check's report",
         {"--check-library", "--report", PathToUtf8(folder / "c" / "check.json")},
         folder / "c" / "check.json"},
        {"a scenario run's HTML report",
         {"--html", PathToUtf8(folder / "d" / "x.html"), "--scenario", passing},
         folder / "d" / "x.html"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const RunResult result = run(c.args);
        EXPECT_EQ(result.status, cli::kExitOk) << result.err;
        // The file exists and holds bytes, so its missing parent folders were made.
        EXPECT_FALSE(ReadFileBytes(c.made).empty());
        // Nothing is left beside it: the report's temporary file was renamed.
        std::size_t files = 0;
        // Counts the entries in the output's own folder; a count of exactly one means no temporary
        // file stayed.
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(c.made.parent_path()))
            ++files;
        EXPECT_EQ(files, 1u);
    }
}

// The new report is renamed over the old one (on Windows too, where a
// rename must be told to replace), and nothing is left beside it.
TEST_F(OutputLoss, AReportReplacesTheOldOneWhole) {
    const fs::path reports = m_folder.path() / "reports";
    const fs::path junit = reports / "junit.xml";
    const fs::path check = reports / "check.json";
    // The old contents are written first so the test can see they were replaced and not added to.
    m_folder.write("reports/junit.xml", "<old/>\n");
    m_folder.write("reports/check.json", "{}\n");
    const fs::path page = reports / "page.html";
    m_folder.write("reports/page.html", "<old/>\n");
    // Two scenario runs in one command; the report must name the suite "two", checked below.
    const RunResult scenarios = run({"--junit", PathToUtf8(junit), "--html", PathToUtf8(page),
                                     "--scenario", scenario("one", R"({"press": "getVersionA"})"),
                                     "--scenario", scenario("two", R"({"press": "getVersion"})")});
    ASSERT_EQ(scenarios.status, cli::kExitOk) << scenarios.err;
    const std::string report = ReadFileBytes(junit);
    // rfind with position 0 tests how the file starts: it must open with the XML declaration, so
    // the old "<old/>" is not at its front.
    EXPECT_EQ(report.rfind("<?xml", 0), 0u) << report;
    EXPECT_NE(report.find("<testsuite name=\"two\""), std::string::npos) << report;
    EXPECT_EQ(report.find("<old/>"), std::string::npos) << report;
    EXPECT_EQ(ReadFileBytes(page).rfind("<!DOCTYPE html>", 0), 0u);

    // A separate check run writes check.json into the same folder.
    const RunResult checked = run({"--check-library", "--report", PathToUtf8(check)});
    ASSERT_EQ(checked.status, cli::kExitOk) << checked.err;
    EXPECT_NE(ReadFileBytes(check).find("\"library\""), std::string::npos);
    std::vector<std::string> names;
    // Lists the folder after both runs and sorts the names so directory order does not matter.
    // Exactly these three names means no temporary file is left.
    for (const auto& entry : fs::directory_iterator(reports))
        names.push_back(PathToUtf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"check.json", "junit.xml", "page.html"}));
}

TEST_F(OutputLoss, ACutLastLineOfTheTranscriptIsEndedBeforeTheRunsLines) {
    // The line stops inside a string and has no newline, as a killed writer can leave it.
    const std::string cut = R"({"command":"getVersionA","answerText":"{\"ver)";
    m_folder.write("t.jsonl", cut);
    const RunResult result = run({"--transcript", PathToUtf8(transcript()), "getVersionA"});
    EXPECT_EQ(result.status, cli::kExitOk) << result.err;
    EXPECT_NE(result.err.find("warning: the transcript " + PathToUtf8(transcript()) +
                              " ended in a cut line; it is ended before this run's lines\n"),
              std::string::npos)
        << result.err;
    const std::string bytes = ReadFileBytes(transcript());
    // The file must start with the cut text, then a newline, then the "{\"" of the new line: the
    // cut line is kept as it was and only ended.
    ASSERT_EQ(bytes.rfind(cut + "\n{\"", 0), 0u) << bytes;
    EXPECT_EQ(bytes.back(), '\n');

    // A whole last line is appended to without a word.
    const RunResult again = run({"--transcript", PathToUtf8(transcript()), "getVersionA"});
    // After a whole line no cut-line warning is given.
    EXPECT_EQ(again.err.find("cut line"), std::string::npos) << again.err;
    // The earlier bytes stay a prefix of the file, so the second run only appended.
    EXPECT_EQ(ReadFileBytes(transcript()).rfind(bytes, 0), 0u);
}

#ifndef _WIN32

// The real runner, as a shell starts it, with its standard output and error
// where told; gives the process.
pid_t Start(const std::vector<std::string>& args, const char* out, const fs::path& err) {
    // argv[0] is both the program's name and the file posix_spawn runs; posix_spawn does not
    // search PATH, so it must be a path.
    std::vector<std::string> all = {TAVO_CLI_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output is opened O_WRONLY without O_CREAT, so out must already exist, as /dev/full
    // and /dev/null do; the standard error file is created or truncated.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out, O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Gives -1 when the spawn fails; callers assert a positive pid.
    return started == 0 ? pid : -1;
}

// Gives the exit code of a normal exit, or else 128 plus the signal number, as shells report it,
// e.g. 128 + SIGKILL (9) = 137. Gives -1 if waitpid fails.
int ExitStatusOf(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The spawned runner reads the real environment, so the constructor sets these variables on the
// test process and the destructor clears them.
class RealRunner : public OutputLoss {
  protected:
    RealRunner() {
        SetEnvironment("TAVORELIX_SIM_DB", ":memory:");
        SetEnvironment("XDG_RUNTIME_DIR", PathToUtf8(m_folder.path()));
    }
    ~RealRunner() override {
        ClearEnvironment("TAVORELIX_SIM_DB");
        ClearEnvironment("XDG_RUNTIME_DIR");
    }
    std::vector<std::string> withLibrary(std::vector<std::string> args) {
        args.insert(args.begin(), {"--library", BuildTreePath(TAVO_STANDIN_LIBRARY).string()});
        return args;
    }
};

TEST_F(RealRunner, AFullStandardOutputIsToldWithItsReasonAndExitsFive) {
    const fs::path err = m_folder.path() / "err.txt";
    // Standard output is /dev/full, so the runner's write of its answer fails.
    const pid_t runner = Start(withLibrary({"getVersionA"}), "/dev/full", err);
    ASSERT_GT(runner, 0);
    EXPECT_EQ(ExitStatusOf(runner), cli::kExitOutputLost);
    // Standard error must hold exactly this one line and nothing more.
    EXPECT_EQ(ReadFileBytes(err),
              "tavoRelixCli: cannot write standard output: No space left on "
              "device\n");
}

// A scenario run killed with SIGKILL: its JUnit file holds the report of an
// earlier run until the first scenario run is done, then each whole report
// in turn, and never a part of one.
TEST_F(RealRunner, AKillLeavesTheLastWholeReport) {
    const std::string quick = scenario("quick", R"({"press": "getVersionA"})");
    // The step after the press waits; the kill is meant to land in that wait.
    const std::string slow = scenario("slow", R"({"press": "getVersionA"}, {"wait": 5})");
    const fs::path junit = m_folder.path() / "reports" / "junit.xml";
    // A first, complete run leaves a report holding only the suite "earlier", whose bytes are kept
    // for comparison.
    ASSERT_EQ(run({"--junit", PathToUtf8(junit), "--scenario",
                   scenario("earlier", R"({"press": "getVersionA"})")})
                  .status,
              cli::kExitOk);
    const std::string earlier = ReadFileBytes(junit);

    // pressesBeforeTheKill is how many transcript lines must exist before the kill. E.g. quick
    // then slow: quick's press and slow's press make 2 lines, by which time quick's report is
    // written, so "quick" is the suite left.
    const struct Case {
        const char* name;
        std::vector<std::string> scenarios;
        std::size_t pressesBeforeTheKill;
        const char* suitesLeft;  // the report's suites after the kill, by name
    } kCases[] = {
        {"in the first scenario run", {slow}, 1, "earlier"},
        {"in the second scenario run", {quick, slow}, 2, "quick"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--junit", PathToUtf8(junit), "--transcript",
                                         PathToUtf8(transcript())};
        for (const std::string& file : c.scenarios) {
            args.push_back("--scenario");
            args.push_back(file);
        }
        // Removed so that lines from the previous case are not counted.
        fs::remove(transcript());
        // Standard output goes to /dev/null, and standard error to err.txt, for the failure
        // message.
        const pid_t runner = Start(withLibrary(args), "/dev/null", m_folder.path() / "err.txt");
        ASSERT_GT(runner, 0);
        // The kill comes in the wait of the last scenario run: its press is
        // in the transcript, and the report of the runs before it is written
        // before that press.
        const std::size_t presses = c.pressesBeforeTheKill;
        bool reached = false;
        // Polls every 10 ms, up to 3000 times (at least 30 s), until the transcript has the wanted
        // number of newline-ended lines.
        for (int tries = 0; tries < 3000 && !reached; ++tries) {
            const std::string lines = fs::exists(transcript()) ? ReadFileBytes(transcript()) : "";
            reached =
                static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n')) >= presses;
            if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The kill comes even when the count was not reached, so the child does not outlive the
        // case; reached is asserted after the reap.
        ASSERT_EQ(kill(runner, SIGKILL), 0);
        EXPECT_EQ(ExitStatusOf(runner), 128 + SIGKILL);
        ASSERT_TRUE(reached) << ReadFileBytes(m_folder.path() / "err.txt");

        const std::string report = ReadFileBytes(junit);
        EXPECT_EQ(report.rfind("<?xml", 0), 0u) << report;
        // The text from the last '<' must be the closing tag and its newline, so the file ends
        // with a complete document.
        EXPECT_EQ(report.substr(report.rfind('<')), "</testsuites>\n") << report;
        std::string suites;
        // Gathers the suite names in order, separated by spaces, e.g. "quick".
        for (auto at = report.find("<testsuite name=\""); at != std::string::npos;
             at = report.find("<testsuite name=\"", at + 1)) {
            const auto start = at + std::string("<testsuite name=\"").size();
            if (!suites.empty()) suites += " ";
            suites += report.substr(start, report.find('"', start) - start);
        }
        EXPECT_EQ(suites, c.suitesLeft) << report;
        // When the kill came in the first scenario run, the file must still be the earlier run's
        // report, byte for byte.
        if (std::string(c.suitesLeft) == "earlier") {
            EXPECT_EQ(report, earlier);
        }
        // No temporary file is left but the one a kill may leave in its write.
        for (const auto& entry : fs::directory_iterator(junit.parent_path())) {
            // Only the report itself may be here, or a temporary whose name begins
            // ".junit.xml.part-".
            EXPECT_TRUE(entry.path() == junit ||
                        entry.path().filename().string().rfind(".junit.xml.part-", 0) == 0)
                << entry.path();
        }
    }
}

#endif

}  // namespace
}  // namespace tavo::test_support
