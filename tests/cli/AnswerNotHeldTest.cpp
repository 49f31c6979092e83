// An answer too long for the memory the runner has left: the press is told
// in its output box, the run goes on to the next press and exits 4, and the
// reports and the transcript stay whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "ExitStatus.h"
#include "RunnerFixture.h"
#include "SystemText.h"
#include "WholeFile.h"

namespace tavo::test_support {
namespace {

namespace fs = std::filesystem;
using tavo::text::PathToUtf8;

// The starved runner runs where the address space can be limited, and
// where no sanitizer reserves more of it than the limit leaves.
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// The broken library's answer is 96 MiB. Its host needs it about twice; the
// runner needs it at least four times to show it and more to record it, so
// this limit starves the runner and never the host.
constexpr rlim_t kAddressSpace = rlim_t{272} << 20;

std::string Read(const fs::path& path) {
    const support::FileContents read = support::ReadWholeFile(path);
    return read ? *read.bytes : std::string();
}

// The real runner under the limit, its output in files; gives its status.
int RunStarved(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    std::vector<std::string> all = {TAVO_CLI_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        const rlimit limit{kAddressSpace, kAddressSpace};
        const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (setrlimit(RLIMIT_AS, &limit) != 0 || outFile < 0 || errFile < 0 ||
            dup2(outFile, STDOUT_FILENO) < 0 || dup2(errFile, STDERR_FILENO) < 0) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
#endif

constexpr const char* kNotHeld =
    "The answer could not be held: there was not enough memory for it.";

TEST_F(Runner, AnAnswerThatCannotBeHeldIsToldAndTheRunGoesOnAndExitsFour) {
#if defined(_WIN32)
    GTEST_SKIP() << "the address space is limited the POSIX way";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit leaves";
#else
    const fs::path scenario =
        m_folder.write("huge.json", R"({"name": "huge", "steps": [)"
                                    R"({"name": "long answer", "press": "merchantScanPaySyncA"},)"
                                    R"({"name": "after it", "press": "getVersionA",)"
                                    R"( "expect": {"entry": "getVersionA"}}]})");
    const fs::path junit = m_folder.path() / "huge.xml";
    const std::string library = BuildTreePath(TAVO_BROKEN_LIBRARY_HUGE_ANSWER).string();
    const struct Case {
        const char* name;
        std::vector<std::string> args;
    } kCases[] = {
        {"plain presses", {"merchantScanPaySyncA", "getVersionA"}},
        {"a scenario run with a JUnit report",
         {"--junit", PathToUtf8(junit), "--scenario", PathToUtf8(scenario)}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fs::remove(transcript());
        std::vector<std::string> args = {"--library", library, "--transcript",
                                         PathToUtf8(transcript())};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const fs::path out = m_folder.path() / "out.txt";
        const fs::path err = m_folder.path() / "err.txt";
        EXPECT_EQ(RunStarved(args, out, err), cli::kExitLibraryFault) << Read(err);
        const std::string printed = Read(out);
        EXPECT_EQ(printed.find(kNotHeld), 0U) << printed.substr(0, 200);
        // The next press ran on, on a host started anew.
        EXPECT_NE(printed.find("\"entry\" : \"getVersionA\""), std::string::npos);
        EXPECT_NE(Read(err).find("tavoRelixCli: merchantScanPaySyncA: its answer could not be "
                                 "held: out of memory\n"),
                  std::string::npos)
            << Read(err);
        const std::vector<Json::Value> lines = TranscriptLines(transcript());
        ASSERT_EQ(lines.size(), 2U);
        EXPECT_EQ(lines[0]["fault"].asString(), "its answer could not be held: out of memory");
        EXPECT_TRUE(lines[0]["answerBytes"].isNull());
        EXPECT_TRUE(lines[1]["fault"].isNull());
    }
    // The report is whole, and tells the press as an error of its step.
    const std::string report = Read(junit);
    EXPECT_NE(report.find("<error message=\"the library failed: its answer could not be held: "
                          "out of memory\" type=\"fault\">"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("<testcase name=\"after it\""), std::string::npos);
    EXPECT_EQ(report.substr(report.size() - 14), "</testsuites>\n");
#endif
}

}  // namespace
}  // namespace tavo::test_support
