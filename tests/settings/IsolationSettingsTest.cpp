// How the library is run: the isolation and callTimeoutSeconds settings,
// TAVORELIX_ISOLATION, and the command line's choices over all of them.
#include <gtest/gtest.h>

#include <map>

#include "ConsoleStartup.h"
#include "Settings.h"
#include "SettingsSourcesFixture.h"
#include "TestFiles.h"

namespace {

using namespace std::chrono_literals;
using tavo::settings::Isolation;
using tavo::test_support::TemporaryFolder;

using tavo::test_support::SourcesIn;

// With an empty folder and no environment variables, the isolation falls back to Process and the
// call time-out to 300 seconds. Having no settings file at all reports no problem.
TEST(IsolationSettings, AreTheHostAndFiveMinutesUnlessSomethingSaysOtherwise) {
    TemporaryFolder folder;
    const auto startup = tavo::startup::ReadStartupSettings(SourcesIn(folder));
    EXPECT_EQ(startup.isolation, Isolation::Process);
    EXPECT_EQ(startup.callTimeout, 300s);
    EXPECT_TRUE(startup.problems.empty());
}

// The settings are layered key by key. The file under bin gives isolation "none" and a time-out of
// 0. The file under config replaces only the time-out, with 12, so the result is None and 12s.
TEST(IsolationSettings, TheCommandLineBeatsTheEnvironmentWhichBeatsTheFiles) {
    TemporaryFolder folder;
    folder.write("bin/tavoRelixTester.json", R"({"isolation": "none", "callTimeoutSeconds": 0})");
    folder.write("config/settings.json", R"({"callTimeoutSeconds": 12})");
    auto startup = tavo::startup::ReadStartupSettings(SourcesIn(folder));
    EXPECT_EQ(startup.isolation, Isolation::None);
    EXPECT_EQ(startup.callTimeout, 12s);

    // TAVORELIX_ISOLATION set to "process" beats the "none" in the files.
    startup =
        tavo::startup::ReadStartupSettings(SourcesIn(folder, {{"TAVORELIX_ISOLATION", "process"}}));
    EXPECT_EQ(startup.isolation, Isolation::Process);

    // The command line's Isolation::None beats the environment's "process". Its 0 is taken as a
    // real time-out choice rather than as unset, since it replaces the files' 12.
    startup = tavo::startup::ReadStartupSettings(
        SourcesIn(folder, {{"TAVORELIX_ISOLATION", "process"}}),
        tavo::startup::CommandLineChoices{{}, Isolation::None, 0});
    EXPECT_EQ(startup.isolation, Isolation::None);
    EXPECT_EQ(startup.callTimeout, 0s);
    // A time-out of 0 counts as valid: it raises no problem.
    EXPECT_TRUE(startup.problems.empty());
}

// Each case writes one bad value. Exactly one problem must be told, and both the isolation and the
// time-out must stay at their defaults.
TEST(IsolationSettings, BadValuesAreToldAndTheDefaultsKept) {
    struct Case {
        const char* name;
        const char* file;
        const char* environment;
        const char* told;
    };
    const Case kCases[] = {
        {"an unknown isolation", R"({"isolation": "thread"})", nullptr,
         ":1: the setting \"isolation\" must be \"process\" or \"none\""},
        {"an isolation that is no string", R"({"isolation": 1})", nullptr,
         ":1: the setting \"isolation\" must be a string"},
        {"a time-out as text", R"({"callTimeoutSeconds": "30"})", nullptr,
         ":1: the setting \"callTimeoutSeconds\" must be a whole number of seconds from 0 to"},
        {"a negative time-out", R"({"callTimeoutSeconds": -1})", nullptr, "must be a whole number"},
        {"a fractional time-out", R"({"callTimeoutSeconds": 2.5})", nullptr,
         "must be a whole number"},
        {"a time-out past a year", R"({"callTimeoutSeconds": 99999999999})", nullptr,
         "must be a whole number"},
        {"an unknown isolation in the environment", "{}", "threads",
         "TAVORELIX_ISOLATION must be process or none"},
    };
    // Each case gets a fresh folder, so one case's file can never reach the next.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        folder.write("config/settings.json", c.file);
        std::map<std::string, std::string> environment;
        // The environment map is left empty unless the case names an isolation value, so file-only
        // cases see no TAVORELIX_ISOLATION.
        if (c.environment) environment["TAVORELIX_ISOLATION"] = c.environment;
        const auto startup = tavo::startup::ReadStartupSettings(SourcesIn(folder, environment));
        // ASSERT ends the case before problems[0] is read if the count is not one.
        ASSERT_EQ(startup.problems.size(), 1u);
        EXPECT_NE(startup.problems[0].find(c.told), std::string::npos) << startup.problems[0];
        EXPECT_EQ(startup.isolation, Isolation::Process);
        EXPECT_EQ(startup.callTimeout, 300s);
    }
}

}  // namespace
