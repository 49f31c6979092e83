// The runner's output conventions: --quiet keeps the output boxes off
// standard output in every run, and --color colours the outcome words on a
// terminal, as NO_COLOR and the choice say.
#include <regex>
#include <sstream>

#include "RunnerFixture.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace tavo::test_support {
namespace {

class OutputConventions : public Runner {
  protected:
    OutputConventions() {
        m_scenario = m_folder
                         .write("s.json", R"({"name": "s", "steps": [
                              {"name": "version", "press": "getVersion"},
                              {"name": "wrong", "press": "getVersionA",
                               "expect": {"nobody": "here"}}]})")
                         .string();
    }
    std::string m_scenario;
};

// Expected starts of the coloured outcome lines on standard error: the outcome word sits between
// an ANSI colour escape and a reset. Matching stops after the command's opening parenthesis
// because the time comes next.
const std::string kGreenPassed = "\x1b[32mpassed\x1b[0m: version (getVersion, ";
const std::string kRedFailed = "\x1b[31mfailed\x1b[0m: wrong (getVersionA, ";

// Each case runs twice, once plain and once with --quiet, and both runs must give the same status.
TEST_F(OutputConventions, QuietLeavesStandardOutputWithoutAnOutputBoxInEveryRun) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string told;  // what standard error still says
    };
    // Each told text is a fragment that quiet standard error must contain. The commands case gives
    // an empty string, which find locates in any text, so that case checks only the status and the
    // output.
    const Case kCases[] = {
        {"commands", {"getVersion", "getVersionA"}, 0, ""},
        {"scenarios", {"--scenario", m_scenario}, 3, "\n1 passed, 1 failed, 0 skipped\n"},
        {"the library check", {"--check-library"}, 0, "\n105 checks: 103 passed, 0 failed"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const RunResult loud = run(c.args);
        EXPECT_EQ(loud.status, c.status) << loud.err;
        // The plain run must print something; otherwise an empty quiet output would prove nothing.
        EXPECT_NE(loud.out, "");
        std::vector<std::string> args = c.args;
        // --quiet is put in front, so the arguments after it are exactly those of the plain run.
        args.insert(args.begin(), "--quiet");
        const RunResult quiet = run(args);
        EXPECT_EQ(quiet.status, c.status) << quiet.err;
        EXPECT_EQ(quiet.out, "");
        EXPECT_NE(quiet.err.find(c.told), std::string::npos) << quiet.err;
        // Every line standard error said without --quiet, it still says.
        const std::regex times("[0-9]+\\.[0-9]{3} ms");
        // Times such as "12.345 ms" differ between the two runs, so both texts turn them into "T
        // ms" before any line is compared.
        const std::string quietErr = std::regex_replace(quiet.err, times, "T ms");
        std::istringstream loudErr(std::regex_replace(loud.err, times, "T ms"));
        for (std::string line; std::getline(loudErr, line);) {
            // The newline is appended so that a plain line cannot match only the start of a longer
            // quiet line.
            EXPECT_NE(quietErr.find(line + "\n"), std::string::npos) << line << "\n" << quietErr;
        }
    }
    // The transcript still records every press.
    const RunResult recorded =
        run({"--quiet", "--transcript", transcript().string(), "getVersion", "getVersionA"});
    EXPECT_EQ(recorded.out, "");
    // The two presses give two transcript lines, so --quiet holds back standard output but not the
    // transcript.
    EXPECT_EQ(TranscriptLines(transcript()).size(), 2u);
}

// --color always colours a file too; never colours nothing; auto colours a
// terminal, unless NO_COLOR holds any text.
TEST_F(OutputConventions, ColourFollowsTheChoiceTheTerminalAndNoColor) {
    struct Case {
        const char* name;
        std::string choice;  // none when empty
        bool terminal;
        const char* noColour;  // unset when null
        bool coloured;
    };
    const Case kCases[] = {
        {"auto on a file", "", false, nullptr, false},
        {"auto on a terminal", "", true, nullptr, true},
        {"auto on a terminal, given", "auto", true, nullptr, true},
        {"auto on a terminal with NO_COLOR", "", true, "1", false},
        {"auto on a terminal with NO_COLOR of any text", "auto", true, "no", false},
        {"auto on a terminal with NO_COLOR empty", "", true, "", true},
        {"always on a file", "always", false, nullptr, true},
        {"always with NO_COLOR", "always", true, "1", true},
        {"never on a terminal", "never", true, nullptr, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Sets both flags of m_terminals to the case's terminal value, so standard output and
        // standard error are terminals together or not at all.
        m_terminals = {c.terminal, c.terminal};
        // Erased first so that a NO_COLOR from an earlier case does not carry into a case that
        // leaves it unset.
        m_environment.erase("NO_COLOR");
        // An empty string still sets the variable; the "NO_COLOR empty" case expects colour, so
        // only text in it turns colour off.
        if (c.noColour != nullptr) m_environment["NO_COLOR"] = c.noColour;
        // --bail with the scenario given twice: its failing step stops the run, and the second
        // scenario is reported as skipped, which the coloured case checks.
        std::vector<std::string> args = {"--bail", "--scenario", m_scenario, "--scenario",
                                         m_scenario};
        // --color and its choice go in front as two separate arguments.
        if (!c.choice.empty()) args.insert(args.begin(), {"--color", c.choice});
        const RunResult result = run(args);
        EXPECT_EQ(result.status, 3) << result.err;
        if (c.coloured) {
            EXPECT_NE(result.err.find(kGreenPassed), std::string::npos) << result.err;
            EXPECT_NE(result.err.find(kRedFailed), std::string::npos) << result.err;
            EXPECT_NE(result.err.find("\x1b[33mskipped\x1b[0m: the scenario s (2 steps)\n"),
                      std::string::npos)
                << result.err;
        } else {
            EXPECT_NE(result.err.find("passed: version (getVersion, "), std::string::npos)
                << result.err;
            // Without colour, no escape byte may appear anywhere on standard error.
            EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
        }
        // Standard output holds the answers, never a colour.
        EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
    }
}

// Removes each ESC '[' digits 'm' sequence, e.g. "\x1b[32mpass\x1b[0m" becomes "pass"; a sequence
// holding ';' would stay.
std::string WithoutColours(const std::string& text) {
    return std::regex_replace(text, std::regex("\x1b\\[[0-9]+m"), "");
}

// The check's words are coloured in place: without the escape sequences,
// its table is the plain one, column for column.
TEST_F(OutputConventions, TheLibraryChecksColouredTableKeepsItsColumns) {
    const RunResult plain = run({"--check-library"});
    const RunResult coloured = run({"--color", "always", "--check-library"});
    ASSERT_EQ(coloured.status, 0) << coloured.err;
    // The spaces after each reset are the column padding, so the plain table's spacing must come
    // back once the escapes are stripped.
    EXPECT_NE(
        coloured.out.find("\x1b[32mpass\x1b[0m   \x1b[32mpass\x1b[0m     \x1b[33mskip\x1b[0m"),
        std::string::npos)
        << coloured.out;
    // The times differ from run to run: each line is compared up to them.
    const std::regex times("[0-9]+\\.[0-9]{3} ms");
    // Text from "modified: " to the end of its line is dropped from both tables, so that part is
    // not compared.
    const std::regex modified("modified: [^\n]*");
    const auto comparable = [&](const std::string& table) {
        // Times are replaced first and the modified text is removed after; e.g. "3.141 ms" becomes
        // "T ms".
        return std::regex_replace(std::regex_replace(table, times, "T ms"), modified, "");
    };
    // Colours are stripped only from the coloured output; the plain run is expected to hold none.
    EXPECT_EQ(comparable(WithoutColours(coloured.out)), comparable(plain.out));
}

#if !defined(_WIN32)
// The real runner on a pseudo-terminal: auto colours it, NO_COLOR stops that.
TEST_F(OutputConventions, TheRealRunnerColoursATerminalUnlessNoColorIsSet) {
    // The spawned runner gets the process's own environment through environ, not m_environment, so
    // its settings are set on the test process.
    SetEnvironment("TAVORELIX_SIM_DB", ":memory:");
    SetEnvironment("XDG_RUNTIME_DIR", m_folder.path().string());
    struct Case {
        const char* name;
        const char* noColour;  // unset when null
        bool coloured;
    };
    // No --color is given, so both cases use auto; they differ only in NO_COLOR.
    for (const Case& c : {Case{"auto", nullptr, true}, Case{"NO_COLOR set", "1", false}}) {
        SCOPED_TRACE(c.name);
        if (c.noColour != nullptr) {
            SetEnvironment("NO_COLOR", c.noColour);
        } else {
            // Cleared in the auto case so that a NO_COLOR already in the process environment
            // cannot turn colour off.
            ClearEnvironment("NO_COLOR");
        }
        int controller = -1;
        int terminal = -1;
        // The child writes to the terminal end and the test reads the controller end, so the
        // runner's own check finds a terminal.
        ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
        std::vector<std::string> all = {TAVO_CLI_PROGRAM, "--library",
                                        BuildTreePath(TAVO_STANDIN_LIBRARY).string(), "--scenario",
                                        m_scenario};
        std::vector<char*> argv;
        // posix_spawn takes mutable char pointers; they point into all, which outlives the spawn.
        for (std::string& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard output and standard error both go to the terminal end, and the child closes its
        // copy of the controller.
        posix_spawn_file_actions_adddup2(&actions, terminal, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, terminal, STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, controller);
        pid_t pid = -1;
        const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent's terminal end is closed right after the spawn, so once the child exits no
        // writer remains and the read loop ends.
        close(terminal);
        // posix_spawn gives 0 on success and an error number otherwise.
        ASSERT_EQ(started, 0);
        // Read until the runner has closed its end: Linux then fails the read.
        std::string seen;
        char buffer[4096];
        // The loop stops when read returns 0 or -1; text arrives in pieces of up to 4096 bytes.
        for (ssize_t got; (got = read(controller, buffer, sizeof buffer)) > 0;)
            seen.append(buffer, static_cast<std::size_t>(got));
        close(controller);
        int status = 0;
        // Reaps the child; exit 3 is expected, as in the in-process scenario runs.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << seen;
        if (c.coloured) {
            EXPECT_NE(seen.find(kGreenPassed), std::string::npos) << seen;
        } else {
            EXPECT_NE(seen.find("passed: version (getVersion, "), std::string::npos) << seen;
            EXPECT_EQ(seen.find('\x1b'), std::string::npos) << seen;
        }
    }
    // setenv changes the whole test process, so these variables are cleared for the tests that
    // follow.
    ClearEnvironment("NO_COLOR");
    ClearEnvironment("XDG_RUNTIME_DIR");
    ClearEnvironment("TAVORELIX_SIM_DB");
}
#endif

}  // namespace
}  // namespace tavo::test_support
