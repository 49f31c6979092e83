// Profiles on the runner's command line: which one is applied, in what
// order, and that their secrets and values stay unprinted.
#include <gtest/gtest.h>

#include "RunnerFixture.h"

namespace {

using tavo::test_support::DecodeBase64;
using tavo::test_support::kDevKey;
using tavo::test_support::RunResult;
using tavo::test_support::TranscriptLines;

// A second 32-character devKey, different from kDevKey, so a request shows which setting won.
const std::string kOtherKey = "0000000000000000000000000000BEEF";

// Each test starts with a user settings file of two profiles: merchant-b sets several fields,
// including the secrets devKey and paymentCode, and terminal-2 sets only terminalId.
class Profiles : public tavo::test_support::Runner {
  protected:
    Profiles() {
        m_folder.write("user/settings.json",
                       R"({"profiles": {
  "merchant-b": {"1009": "518", "merchantId": "800290000000999", "devKey": ")" +
                           kOtherKey + R"(", "paymentCode": "123456789"},
  "terminal-2": {"terminalId": "95007269"}
}})");
    }

    // The first press's request as sent, secrets shown.
    std::string firstRequest() {
        // The transcript keeps each request in base64 under "request"; this decodes the first
        // line's request back to its text.
        return DecodeBase64(TranscriptLines(transcript())[0]["request"].asString());
    }
};

TEST_F(Profiles, TheProfileComesAfterTheSettingsAndBeforeSet) {
    // --show-secrets makes devKey and paymentCode appear unmasked, so their values can be checked.
    const RunResult result =
        run({"--show-secrets", "--transcript", transcript().string(), "--profile", "merchant-b",
             "--set", "merchantId=800290000000111", "merchantScanPaySyncA"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string request = firstRequest();
    // Over the form's own initial text, and over the devKey setting.
    EXPECT_NE(request.find("\"organizationNo\" : \"518\""), std::string::npos) << request;
    EXPECT_NE(request.find("\"devKey\" : \"" + kOtherKey + "\""), std::string::npos);
    EXPECT_NE(request.find("\"paymentCode\" : \"123456789\""), std::string::npos);
    // --set has the last word.
    EXPECT_NE(request.find("\"merchantId\" : \"800290000000111\""), std::string::npos);
    // What the profile leaves alone keeps its initial text.
    EXPECT_NE(request.find("\"terminalId\" : \"95007268\""), std::string::npos);
}

TEST_F(Profiles, TheEnvironmentChoosesAProfileAndTheCommandLineWins) {
    // The profile is chosen through the environment the runner's settings see.
    m_environment["TAVORELIX_PROFILE"] = "terminal-2";
    ASSERT_EQ(run({"--transcript", transcript().string(), "merchantScanPaySyncA"}).status, 0);
    EXPECT_NE(firstRequest().find("\"terminalId\" : \"95007269\""), std::string::npos);

    // Removed so that firstRequest reads this run's press and not the first run's.
    std::filesystem::remove(transcript());
    ASSERT_EQ(
        run({"--transcript", transcript().string(), "--profile=merchant-b", "merchantScanPaySyncA"})
            .status,
        0);
    const std::string request = firstRequest();
    // terminalId is back to its initial text: the command line's profile replaces the
    // environment's and is not added to it.
    EXPECT_NE(request.find("\"terminalId\" : \"95007268\""), std::string::npos) << request;
    EXPECT_NE(request.find("\"organizationNo\" : \"518\""), std::string::npos);
}

TEST_F(Profiles, AProfilesSecretsAreMaskedLikeTheSettingsOnes) {
    const RunResult result = run(
        {"--transcript", transcript().string(), "--profile", "merchant-b", "merchantScanPaySyncA"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Without --show-secrets, neither secret may appear on standard output, standard error or in
    // the transcript.
    for (const std::string& secret : {kOtherKey, std::string("123456789")}) {
        EXPECT_EQ(result.out.find(secret), std::string::npos) << secret;
        EXPECT_EQ(result.err.find(secret), std::string::npos) << secret;
        EXPECT_EQ(firstRequest().find(secret), std::string::npos) << secret;
    }
    // The masked devKey is 32 asterisks, as long as the key.
    EXPECT_NE(firstRequest().find("\"devKey\" : \"" + std::string(32, '*') + "\""),
              std::string::npos);
}

TEST_F(Profiles, AnUnknownProfileIsAUsageErrorNamingTheOnesThatExist) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> environment;
    };
    const Case kCases[] = {
        {"OnTheCommandLine", {"--profile", "merchant-c", "getVersion"}, {}},
        {"InTheEnvironment", {"getVersion"}, {{"TAVORELIX_PROFILE", "merchant-c"}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The environment is replaced whole for each case, so the command-line case runs with an
        // empty one.
        m_environment = c.environment;
        const RunResult result = run(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("unknown profile \"merchant-c\"; the profiles are merchant-b, "
                                  "terminal-2\n"),
                  std::string::npos)
            << result.err;
    }
    // An empty settings object defines no profiles, so the message names none.
    m_folder.write("user/settings.json", "{}");
    m_environment.clear();
    EXPECT_NE(run({"--profile", "x", "getVersion"})
                  .err.find("unknown profile \"x\"; the settings define no profiles"),
              std::string::npos);
    // "--profile=" with nothing after the equals sign is told as a missing name.
    EXPECT_NE(run({"--profile=", "getVersion"}).err.find("--profile wants a profile's name"),
              std::string::npos);
}

TEST_F(Profiles, ListProfilesPrintsTheNamesAndNoValue) {
    // The installed settings file gets a profile of its own and keeps the devKey the fixture
    // wrote.
    m_folder.write("bin/tavoRelixTester.json",
                   "{\"devKey\": \"" + kDevKey +
                       "\", \"profiles\": {\"installed\": {\"operId\": \"000002\"}}}");
    const RunResult result = run({"--list-profiles"});
    EXPECT_EQ(result.status, 0) << result.err;
    // Profiles from both the installed file and the user file are listed, one name per line, and
    // no value is printed.
    EXPECT_EQ(result.out, "installed\nmerchant-b\nterminal-2\n");
    EXPECT_EQ(result.err, "");
}

}  // namespace
