// The three settings sources, their precedence, and how bad files are told.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Settings.h"
#include "SettingsSourcesFixture.h"
#include "TestFiles.h"

namespace {

using tavo::settings::LoadSettings;
using tavo::settings::SettingsSources;
using tavo::test_support::TemporaryFolder;

using tavo::test_support::SourcesIn;

// The installed file, then the user's file, then the environment: each later source replaces only
// the settings it gives. The first load below has no environment, so the paymentCode of 111111
// survives from the installed file because the user's file does not name it.
TEST(Settings, LaterSourcesOverrideEarlierOnes) {
    TemporaryFolder folder;
    folder.write("bin/tavoRelixTester.json",
                 R"({"paymentCode": "111111", "devKey": "INSTALLED", "library": "libx.so"})");
    // The user's file overrides devKey and adds a transcript, while paymentCode and library still
    // come from the installed file.
    folder.write("config/settings.json", R"({"devKey": "USER", "transcript": "log/t.jsonl"})");
    std::vector<std::string> problems;

    // Relative paths are resolved against the folder of the file that gave them: the library
    // against bin, the transcript against config.
    auto settings = LoadSettings(SourcesIn(folder), problems);
    EXPECT_EQ(settings.paymentCode, "111111");
    EXPECT_EQ(settings.devKey, "USER");
    // A relative library path belongs to the settings file's folder.
    EXPECT_EQ(settings.library, folder.path() / "bin" / "libx.so");
    // So does a relative transcript path.
    EXPECT_EQ(settings.transcript, folder.path() / "config" / "log" / "t.jsonl");

    // Both files are still present, and now the environment gives all four settings, so each
    // environment value beats both files.
    settings = LoadSettings(SourcesIn(folder, {{"TAVORELIX_PAYMENT_CODE", "222222"},
                                               {"TAVORELIX_DEV_KEY", "ENV"},
                                               {"TAVORELIX_LIBRARY", "/opt/pay/lib.so"},
                                               {"TAVORELIX_TRANSCRIPT", "/var/t.jsonl"}}),
                            problems);
    EXPECT_EQ(settings.paymentCode, "222222");
    EXPECT_EQ(settings.devKey, "ENV");
    // The expectation is whatever std::filesystem::absolute makes of the path, so it also holds
    // where a leading slash is not yet absolute, as on Windows, which adds the current drive.
    EXPECT_EQ(settings.library, std::filesystem::absolute("/opt/pay/lib.so"));
    EXPECT_EQ(settings.transcript, std::filesystem::absolute("/var/t.jsonl"));
    // The same problems vector took both loads, so this checks that neither load told anything.
    EXPECT_TRUE(problems.empty());
}

// With neither file on disk and an empty environment, a missing file is not a problem, and every
// setting stays an empty optional.
TEST(Settings, AbsentSettingsStayAbsent) {
    TemporaryFolder folder;
    std::vector<std::string> problems;
    const auto settings = LoadSettings(SourcesIn(folder), problems);
    EXPECT_FALSE(settings.paymentCode);
    EXPECT_FALSE(settings.devKey);
    EXPECT_FALSE(settings.library);
    EXPECT_FALSE(settings.transcript);
    EXPECT_TRUE(problems.empty());
}

TEST(Settings, AMalformedFileIsToldWithPathAndLineAndTheOthersStillCount) {
    TemporaryFolder folder;
    folder.write("bin/tavoRelixTester.json",
                 "{\n  \"devKey\": \"SECRETKEY\",\n  \"paymentCode\" \"99\"\n}\n");
    folder.write("config/settings.json", R"({"paymentCode": "333333"})");
    std::vector<std::string> problems;
    const auto settings = LoadSettings(SourcesIn(folder), problems);
    ASSERT_EQ(problems.size(), 1u);
    const std::string installed = (folder.path() / "bin" / "tavoRelixTester.json").string();
    // rfind with a start of 0 returns 0 only when the problem begins with the path followed by
    // ":3: ".
    EXPECT_EQ(problems[0].rfind(installed + ":3: ", 0), 0u) << problems[0];
    EXPECT_EQ(problems[0].find("SECRETKEY"), std::string::npos);
    // The error sits after the devKey line, and still none of the file counts.
    EXPECT_FALSE(settings.devKey);  // nothing of a malformed file is taken
    EXPECT_EQ(settings.paymentCode, "333333");
}

// Only the user's file is written. The told text is searched as a substring just after the path.
// For trailing text and the empty file, only the ":1: " prefix is fixed. A root that is no object
// gets no line number at all.
TEST(Settings, BadValuesAreToldWithoutTheirContent) {
    struct Case {
        const char* name;
        const char* file;
        const char* told;
    };
    const Case kCases[] = {
        {"a number", "{\n\"devKey\": 12345678\n}", ":2: the setting \"devKey\" must be a string"},
        {"an unknown key", "{\"paymentcode\": \"908172\"}", ":1: unknown setting \"paymentcode\""},
        {"not an object", "[\"908172\"]", ": the settings must be a JSON object"},
        {"trailing text", "{\"devKey\": \"K\"} x", ":1: "},
        {"empty", "", ":1: "},
    };
    // Each case gets a fresh folder, so no file from an earlier case is read again.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        folder.write("config/settings.json", c.file);
        std::vector<std::string> problems;
        LoadSettings(SourcesIn(folder), problems);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find((folder.path() / "config" / "settings.json").string() + c.told),
                  std::string::npos)
            << problems[0];
        // Both digit strings are checked in every case, so no case may echo a value from the file.
        EXPECT_EQ(problems[0].find("12345678"), std::string::npos);
        EXPECT_EQ(problems[0].find("908172"), std::string::npos);
    }
}

// Unlike the case above, each message here is compared whole. The user's file must still give its
// paymentCode, whatever the installed file's depth does.
TEST(Settings, AFileNestedTooDeeplyIsToldAndTheOthersStillCount) {
    struct Case {
        const char* name;
        std::string file;
        const char* told;
    };
    const Case kCases[] = {
        {"100,000 arrays", std::string(100000, '['), ":1: nested more than 64 levels deep"},
        {"100,000 objects on the third line",
         "{\n\"devKey\":\n" +
             [] {
                 std::string deep;
                 for (int i = 0; i < 100000; ++i) deep += "{\"a\":";
                 return deep;
             }(),
         ":3: nested more than 64 levels deep"},
        {"brackets inside strings do not count",
         "{\"devKey\": \"" + std::string(100, '[') + "\"} x", ":1: text after the settings object"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        folder.write("bin/tavoRelixTester.json", c.file);
        folder.write("config/settings.json", R"({"paymentCode": "333333"})");
        std::vector<std::string> problems;
        const auto settings = LoadSettings(SourcesIn(folder), problems);
        ASSERT_EQ(problems.size(), 1u);
        // Exact equality: the message is the path, the line and the fixed words, with nothing
        // more.
        EXPECT_EQ(problems[0], (folder.path() / "bin" / "tavoRelixTester.json").string() + c.told);
        EXPECT_FALSE(settings.devKey);
        EXPECT_EQ(settings.paymentCode, "333333");
    }
}

// A folder in place of the user's file is told with no line number, and the installed file still
// counts.
TEST(Settings, AFolderWhereTheFileShouldBeIsToldAsAFolder) {
    TemporaryFolder folder;
    // create_directories makes settings.json itself a folder, so nothing can be read from it as a
    // file.
    std::filesystem::create_directories(folder.path() / "config" / "settings.json");
    folder.write("bin/tavoRelixTester.json", R"({"devKey": "INSTALLED"})");
    std::vector<std::string> problems;
    const auto settings = LoadSettings(SourcesIn(folder), problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], (folder.path() / "config" / "settings.json").string() + ": is a folder");
    EXPECT_EQ(settings.devKey, "INSTALLED");
}

TEST(Settings, ADuplicateSettingIsToldAtItsLaterPlaceAndTheLastValueIsUsed) {
    TemporaryFolder folder;
    // The second spelling escapes a letter: the same name to the reader.
    folder.write("config/settings.json",
                 "{\n\"devKey\": \"FIRSTKEY\",\n\"paymentCode\": \"111111\",\n"
                 "\"dev\\u004bey\": \"LASTKEY\",\n\"nested\": {\"devKey\": \"x\"}\n}");
    std::vector<std::string> problems;
    const auto settings = LoadSettings(SourcesIn(folder), problems);
    const std::string file = (folder.path() / "config" / "settings.json").string();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0],
              file + ":4: the setting \"devKey\" is given more than once; the last one is used");
    EXPECT_EQ(problems[1], file + ":5: unknown setting \"nested\"");
    EXPECT_EQ(settings.devKey, "LASTKEY");
    EXPECT_EQ(settings.paymentCode, "111111");
    for (const std::string& problem : problems) {
        // The setting name ends in "Key", not "KEY", so this search catches only a leaked value
        // such as the first or last one.
        EXPECT_EQ(problem.find("KEY\""), std::string::npos) << problem;
    }
}

// The real shipped file from the build tree is read, and only installedFile is set on the sources.
TEST(Settings, TheShippedFileHoldsTheTestCredentials) {
    SettingsSources sources;
    sources.installedFile =
        tavo::test_support::BuildTreePath(TAVO_BIN_DIR) / "tavoRelixTester.json";
    std::vector<std::string> problems;
    const auto settings = LoadSettings(sources, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(settings.paymentCode, "908172");
    EXPECT_EQ(settings.devKey, "A7C3E19B5D28F04A6B9E3C71D5F0824E");
}

// Where the shipped settings and the stand-in are looked for, from the
// programs' folder: beside them wins; an installation keeps them elsewhere.
struct PlaceCase {
    const char* name;
    // Each of these files is written into a fresh temporary root, and its contents do not matter.
    std::vector<std::string> present;  // files of the tree, from its root
    // Like expectedLibrary, this is relative to the temporary root, and the tree's programs folder
    // is usr/bin.
    std::string expectedSettings;
    std::string expectedLibrary;
};

TEST(ShippedFiles, AreFoundBesideTheProgramsElseWhereTheInstallationKeepsThem) {
#if defined(_WIN32)
    const std::string library = "tavoRelix.dll";
#else
    const std::string library = "libtavoRelix.so";
#endif
    // These are relative to the programs folder. From root/usr/bin, the first leads to
    // root/etc/tavoRelixTester and the second to root/usr/lib/tavoRelixTester.
    const tavo::settings::InstalledLayout layout{"../../etc/tavoRelixTester",
                                                 "../lib/tavoRelixTester"};
    const std::vector<PlaceCase> cases = {
        {"a build tree: both beside the programs",
         {"usr/bin/tavoRelixTester.json", "usr/bin/" + library},
         "usr/bin/tavoRelixTester.json",
         "usr/bin/" + library},
        {"an installation: settings in etc, the library in the private folder",
         {"etc/tavoRelixTester/tavoRelixTester.json", "usr/lib/tavoRelixTester/" + library},
         "etc/tavoRelixTester/tavoRelixTester.json",
         "usr/lib/tavoRelixTester/" + library},
        {"an installation with a copy beside the programs: the copy wins",
         {"usr/bin/tavoRelixTester.json", "etc/tavoRelixTester/tavoRelixTester.json",
          "usr/lib/tavoRelixTester/" + library},
         "usr/bin/tavoRelixTester.json",
         "usr/lib/tavoRelixTester/" + library},
        // A missing file is told at its installed place, where it belongs.
        {"nothing there: the installed places",
         {},
         "etc/tavoRelixTester/tavoRelixTester.json",
         "usr/lib/tavoRelixTester/" + library},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder root;
        for (const std::string& file : c.present) root.write(file, "{}");
        const auto programs = root.path() / "usr" / "bin";
        // std::filesystem::path compares element by element, so a result that kept
        // "usr/bin/../../etc" would not equal root/etc. The functions must return normalized
        // paths.
        EXPECT_EQ(tavo::settings::ShippedSettingsFile(programs, layout),
                  root.path() / c.expectedSettings);
        EXPECT_EQ(tavo::settings::DefaultLibraryPath(programs, layout),
                  root.path() / c.expectedLibrary);
    }
}

// With an empty layout, both files are looked for beside the programs only. The library's name
// depends on the platform, so only its folder is checked.
TEST(ShippedFiles, WithoutAnInstalledPlaceAreLookedForBesideTheProgramsOnly) {
    TemporaryFolder root;
    const auto programs = root.path() / "bin";
    // Nothing is written into the folder here, so the settings path is beside the programs even
    // though no file exists there.
    EXPECT_EQ(tavo::settings::ShippedSettingsFile(programs, {}), programs / "tavoRelixTester.json");
    EXPECT_EQ(tavo::settings::DefaultLibraryPath(programs, {}).parent_path(), programs);
}

}  // namespace
