// The settings' profiles: how they are read and replaced across the sources,
// which one is applied over the initial texts, and how bad ones are told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleStartup.h"
#include "ControlIds.h"
#include "FormInitialisation.h"
#include "MemoryForm.h"
#include "Settings.h"
#include "SettingsSourcesFixture.h"
#include "TestFiles.h"

namespace {

namespace id = tavo::form::id;
using tavo::settings::LoadSettings;
using tavo::startup::CommandLineChoices;
using tavo::startup::ReadStartupSettings;
using tavo::test_support::SourcesIn;
using tavo::test_support::TemporaryFolder;

// Only the profile member is set; every other choice keeps its default.
CommandLineChoices Choosing(const std::string& profile) {
    CommandLineChoices choices;
    choices.profile = profile;
    return choices;
}

// In the file under bin, profile "a" names one field by the id "1009" and another by the name
// "terminalId". The config file's "a" replaces that profile whole instead of merging into it.
// Profile "b", named only under bin, survives.
TEST(ProfileSettings, FieldsAreNamedByIdOrNameAndALaterFileReplacesAProfileWhole) {
    TemporaryFolder folder;
    folder.write("bin/tavoRelixTester.json", R"({"profiles": {
        "a": {"1009": "517", "terminalId": "95007268"},
        "b": {"operId": "000002"}}})");
    folder.write("config/settings.json", R"({"profiles": {"a": {"merchantId": "999"}}})");
    std::vector<std::string> problems;
    const auto settings = LoadSettings(SourcesIn(folder), problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_EQ(settings.profiles.size(), 2u);
    const auto& a = settings.profiles.at("a").values;
    ASSERT_EQ(a.size(), 1u);  // the user's "a" alone: nothing of the installed one is left
    EXPECT_EQ(a[0].fieldId, id::kMerchantId);
    EXPECT_EQ(a[0].text, "999");
    ASSERT_EQ(settings.profiles.at("b").values.size(), 1u);
    EXPECT_EQ(settings.profiles.at("b").values[0].fieldId, id::kOperId);
    // LoadSettings by itself chooses no profile, even when profiles exist.
    EXPECT_FALSE(settings.profile);
}

// The chosen profile's values override the settings' own devKey and the initial texts. Here "1009"
// lands on kOrganizationNo, while fields the profile does not name keep their initial texts.
TEST(ProfileSettings, TheProfileIsWrittenOverTheInitialTextsAndTheSettings) {
    TemporaryFolder folder;
    folder.write("bin/tavoRelixTester.json", R"({"devKey": "FROM-SETTINGS", "profiles": {
        "b": {"1009": "518", "devKey": "FROM-PROFILE", "userOrderNo": "u-1"}}})");
    const auto startup = ReadStartupSettings(SourcesIn(folder), Choosing("b"));
    EXPECT_TRUE(startup.problems.empty());
    EXPECT_FALSE(startup.unknownProfile);
    tavo::form::MemoryForm form;
    tavo::form::InitialiseForm(form, startup.initialTexts);
    EXPECT_EQ(form.GetDlgItemText(id::kOrganizationNo), u"518");
    EXPECT_EQ(form.GetDlgItemText(id::kDevKey), u"FROM-PROFILE");
    EXPECT_EQ(form.GetDlgItemText(id::kUserOrderNo), u"u-1");
    EXPECT_EQ(form.GetDlgItemText(id::kMerchantId), u"800290000000457");

    // Without a profile chosen the settings' own texts stand.
    tavo::form::MemoryForm plain;
    // Without a choice no profile is applied: devKey comes from the settings and kOrganizationNo
    // keeps its initial "517".
    tavo::form::InitialiseForm(plain, ReadStartupSettings(SourcesIn(folder)).initialTexts);
    EXPECT_EQ(plain.GetDlgItemText(id::kDevKey), u"FROM-SETTINGS");
    EXPECT_EQ(plain.GetDlgItemText(id::kOrganizationNo), u"517");
}

// TAVORELIX_PROFILE picks "env" (operId "1"). A command-line choice of "cli" overrides it (operId
// "2").
TEST(ProfileSettings, TheCommandLineWinsOverTheEnvironment) {
    TemporaryFolder folder;
    folder.write("config/settings.json",
                 R"({"profiles": {"env": {"operId": "1"}, "cli": {"operId": "2"}}})");
    const auto sources = SourcesIn(folder, {{"TAVORELIX_PROFILE", "env"}});
    ASSERT_EQ(ReadStartupSettings(sources).initialTexts.profile.size(), 1u);
    EXPECT_EQ(ReadStartupSettings(sources).initialTexts.profile[0].text, u"1");
    EXPECT_EQ(ReadStartupSettings(sources, Choosing("cli")).initialTexts.profile[0].text, u"2");
    // An empty TAVORELIX_PROFILE chooses no profile, so nothing is applied.
    EXPECT_TRUE(ReadStartupSettings(SourcesIn(folder, {{"TAVORELIX_PROFILE", ""}}))
                    .initialTexts.profile.empty());
}

// An unknown name applies no values and sets unknownProfile to a message listing every profile.
// Both the message and profileNames give the order Alpha, beta, zeta, not the file's order.
TEST(ProfileSettings, AnUnknownProfileNamesTheProfilesAndAppliesNothing) {
    TemporaryFolder folder;
    folder.write("config/settings.json",
                 R"({"profiles": {"zeta": {"operId": "1"}, "Alpha": {}, "beta": {}}})");
    const auto startup = ReadStartupSettings(SourcesIn(folder), Choosing("gamma"));
    EXPECT_EQ(startup.unknownProfile,
              "unknown profile \"gamma\"; the profiles are Alpha, beta, zeta");
    EXPECT_TRUE(startup.initialTexts.profile.empty());
    EXPECT_EQ(startup.profileNames, (std::vector<std::string>{"Alpha", "beta", "zeta"}));
}

// Every problem is the file's path, then ":line:", then the message. The marker 908172 sits in
// each bad value and must never appear in the text. The unknown-field case puts a newline before
// its key, so its line is 2. The "a field set twice" case names id 1013 both as "1013" and as
// "devKey", and the later key wins.
TEST(ProfileSettings, BadProfilesAreToldWithTheirPlaceAndNeverAValue) {
    struct Case {
        const char* name;
        const char* file;
        const char* told;
    };
    const Case kCases[] = {
        {"profiles that are no object", "{\"profiles\": [\"908172\"]}",
         ":1: the setting \"profiles\" must be an object of profiles"},
        {"a profile that is no object", "{\"profiles\": {\"a\": \"908172\"}}",
         ":1: the profile \"a\" must be an object of field values"},
        {"a profile without a name", "{\"profiles\": {\"\": {}}}", ":1: a profile needs a name"},
        {"an unknown field", "{\"profiles\": {\"a\": {\n\"1015\": \"908172\"}}}",
         ":2: the profile \"a\" names no field \"1015\""},
        {"a button is no field", "{\"profiles\": {\"a\": {\"WXPay\": \"908172\"}}}",
         ":1: the profile \"a\" names no field \"WXPay\""},
        {"a value that is no string", "{\"profiles\": {\"a\": {\"devKey\": 908172}}}",
         ":1: the profile \"a\" must give field \"devKey\" a string"},
        {"a field set twice",
         "{\"profiles\": {\"a\": {\"1013\": \"x908172\", \"devKey\": \"908172\"}}}",
         ":1: the profile \"a\" sets field 1013 twice, as \"1013\" and as \"devKey\"; \"devKey\" "
         "is used"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        folder.write("config/settings.json", c.file);
        std::vector<std::string> problems;
        LoadSettings(SourcesIn(folder), problems);
        ASSERT_EQ(problems.size(), 1u);
        // Exact equality: the path is joined straight to the ":line:" part with no separator.
        EXPECT_EQ(problems[0], (folder.path() / "config" / "settings.json").string() + c.told);
        // Checks that the bad value is never echoed back in the problem.
        EXPECT_EQ(problems[0].find("908172"), std::string::npos);
    }
}

// The profile's devKey is not valid UTF-8. The problem names the field and the profile but has no
// path prefix. The field is left out of the applied profile, which here leaves it empty, so devKey
// keeps the settings' "K".
TEST(ProfileSettings, AValueThatIsNotUtf8IsToldWithoutItAndLeftAsItWas) {
    TemporaryFolder folder;
    folder.write("config/settings.json",
                 "{\"devKey\": \"K\", \"profiles\": {\"a\": {\"devKey\": \"\xC3(SECRET\"}}}");
    const auto startup = ReadStartupSettings(SourcesIn(folder), Choosing("a"));
    ASSERT_EQ(startup.problems.size(), 1u);
    EXPECT_EQ(startup.problems[0],
              "the field 1013 of the profile \"a\" is not valid UTF-8 and is left as it was");
    EXPECT_TRUE(startup.initialTexts.profile.empty());
    EXPECT_EQ(startup.initialTexts.devKey, u"K");
}

}  // namespace
