// The runner end to end on the stand-in library: options, errors, the
// transcript, masking, canned answers.
#include <gtest/gtest.h>
#include <json/reader.h>

#include <cstdlib>
#include <regex>
#include <sstream>

#include "Runner.h"
#include "TestFiles.h"
#include "TextConversion.h"

namespace {

using tavo::test_support::ReadFileBytes;
using tavo::test_support::TemporaryFolder;

const std::string kStandIn = tavo::test_support::BuildTreePath(TAVO_STANDIN_LIBRARY).string();

void SetEnvironment(const char* name, const std::string& value) {
#if defined(_WIN32)
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

void ClearEnvironment(const char* name) {
#if defined(_WIN32)
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

const std::string kDevKey = "A7C3E19B5D28F04A6B9E3C71D5F0824E";

std::string DecodeBase64(const std::string& text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '=') break;
        buffer = buffer << 6 | static_cast<unsigned>(alphabet.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>(buffer >> bits & 0xFF);
        }
    }
    return bytes;
}

std::vector<Json::Value> TranscriptLines(const std::filesystem::path& path) {
    std::vector<Json::Value> lines;
    std::istringstream file(ReadFileBytes(path));
    std::string line;
    while (std::getline(file, line)) {
        Json::Value value;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        EXPECT_TRUE(Json::Reader().parse(line, value)) << line;
#pragma GCC diagnostic pop
        lines.push_back(value);
    }
    return lines;
}

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

class Runner : public ::testing::Test {
  protected:
    Runner() {
        m_folder.write("bin/tavoRelixTester.json",
                       "{\"paymentCode\": \"908172\", \"devKey\": \"" + kDevKey + "\"}");
        ClearEnvironment("TAVORELIX_SIM_ANSWERS");
    }
    ~Runner() override { ClearEnvironment("TAVORELIX_SIM_ANSWERS"); }

    RunResult run(std::vector<std::string> args, bool withLibrary = true) {
        if (withLibrary) args.insert(args.begin(), {"--library", kStandIn});
        tavo::settings::SettingsSources sources;
        sources.installedFile = m_folder.path() / "bin" / "tavoRelixTester.json";
        sources.userFile = m_folder.path() / "user" / "settings.json";
        sources.environment = [](const char*) { return std::optional<std::string>(); };
        std::ostringstream out;
        std::ostringstream err;
        const int status = tavo::cli::RunTesterCli(args, sources, out, err);
        return {status, out.str(), err.str()};
    }

    std::filesystem::path transcript() const { return m_folder.path() / "t.jsonl"; }

    TemporaryFolder m_folder;
};

TEST_F(Runner, RecordsTheWorkedExampleExactly) {
    const RunResult result =
        run({"--clock", "1505721600.045", "--show-secrets", "--transcript", transcript().string(),
             "merchantScanPay", "merchantScanPaySyncA"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto lines = TranscriptLines(transcript());
    ASSERT_EQ(lines.size(), 2u);

    std::string title = "\xB6\xA9\xB6\xA9\\\\";
    for (int i = 0; i < 125; ++i) title += "\xB6\xA9";
    const std::string expected =
        "{\n   \"attachment\" : \"null\\\\//\\\\\\\\\\\\\\\\34\\\\\\\\23423423\\\\\\\\\\\\\\\\\",\n"
        "   \"devKey\" : \"" +
        kDevKey +
        "\",\n"
        "   \"discountComment\" : \"null\xB6\xA9\xB5\xA5\\\\//\\\\\",\n"
        "   \"merchantId\" : \"800290000000457\",\n   \"merchantTradeSN\" : "
        "\"950072682150572160045\",\n"
        "   \"operId\" : \"000001\",\n   \"orderAmount\" : \"1\",\n   \"orderTitle\" : \"" +
        title +
        "\",\n"
        "   \"organizationNo\" : \"517\",\n   \"payType\" : \"WXPAY\",\n   \"paymentAmount\" : "
        "\"1\",\n"
        "   \"paymentCode\" : \"908172\",\n   \"terminalId\" : \"95007268\",\n   \"userOrderNo\" : "
        "\"\"\n}\n";

    EXPECT_EQ(lines[0]["command"], "merchantScanPay");
    EXPECT_EQ(lines[0]["ordinal"], 3);
    EXPECT_EQ(lines[0]["requestEncoding"], "utf-16le");
    EXPECT_EQ(DecodeBase64(lines[0]["request"].asString()),
              tavo::text::ToUtf16LeBytes(tavo::text::NarrowToWide(expected)));
    EXPECT_EQ(lines[1]["command"], "merchantScanPaySyncA");
    EXPECT_EQ(lines[1]["ordinal"], 43);
    EXPECT_EQ(lines[1]["requestEncoding"], "cp936");
    EXPECT_EQ(DecodeBase64(lines[1]["request"].asString()), expected);
    for (const auto& line : lines) {
        EXPECT_EQ(line["merchantOrderNo"], "950072682150572160045");
        EXPECT_EQ(line["messageBoxes"], Json::Value(Json::arrayValue));
        EXPECT_TRUE(line["micros"].isIntegral());
        EXPECT_FALSE(DecodeBase64(line["answer"].asString()).empty());
    }
    // What is printed is the output box after each press, as UTF-8, with a line feed.
    EXPECT_NE(result.out.find("\"entry\" : \"merchantScanPay\""), std::string::npos);
    EXPECT_NE(result.out.find("\"entry\" : \"merchantScanPaySyncA\""), std::string::npos);
}

TEST_F(Runner, TheWorkedExampleIsTheSameInTheLibrarysHostAndInTheConsole) {
    std::string runs[2];
    for (const char* isolation : {"process", "none"}) {
        SCOPED_TRACE(isolation);
        const RunResult result =
            run({"--isolation", isolation, "--clock", "1505721600.045", "--show-secrets",
                 "--transcript", transcript().string(), "getVersion", "merchantScanPay",
                 "merchantScanPaySyncA", "getVersionA"});
        ASSERT_EQ(result.status, 0) << result.err;
        const auto lines = TranscriptLines(transcript());
        ASSERT_EQ(lines.size(), 4u);
        std::string& seen = runs[isolation[0] == 'n' ? 1 : 0];
        seen = result.out;
        for (const auto& line : lines) {
            EXPECT_TRUE(line["fault"].isNull());
            seen += line["command"].asString() + line["request"].asString();
            // The payments' answers hold the time and the platform's order
            // number; their requests and the version answers are the same.
            if (line["requestEncoding"].isNull()) seen += line["answer"].asString();
        }
        std::filesystem::remove(transcript());
    }
    const auto timeless = [](std::string text) {
        return std::regex_replace(
            text, std::regex("\"(createTime|payTime|time|platformOrderNo)\" : \"[^\"]*\""), "");
    };
    EXPECT_EQ(timeless(runs[0]), timeless(runs[1]));
}

// Each of the stand-in's crash drills in the first press: the run goes on,
// the next press answers, and the exit status and the transcript tell.
TEST_F(Runner, ALibraryFaultExitsFourAndThePressesAfterItStillRun) {
    SetEnvironment("ASAN_OPTIONS", "handle_segv=0:handle_abort=0:detect_leaks=0");
    SetEnvironment("TAVORELIX_SIM_FAULT_ENTRIES", "merchantScanPay");
    const struct Case {
        const char* crash;
        const char* isolation;
        const char* words;
    } kCases[] = {
#if defined(_WIN32)
        {"segv", "process", "access violation"},
#else
        {"segv", "process", "segmentation fault"},
#endif
        {"abort", "process", "abort"},
        {"stack", "process", "stack overflow"},
        {"exit", "process", "the library ended the process with status 0"},
        {"throw", "process", "a C++ exception left the entry (the simulator's throw drill)"},
        {"throw", "none", "a C++ exception left the entry (the simulator's throw drill)"},
        {"hang", "process",
         "no answer within 1 seconds (callTimeoutSeconds): the library was stopped"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.crash) + " " + c.isolation);
        SetEnvironment("TAVORELIX_SIM_FAULT_CRASH", c.crash);
        const RunResult result =
            run({"--isolation", c.isolation, "--call-timeout", "1", "--transcript",
                 transcript().string(), "merchantScanPay", "getVersion"});
        EXPECT_EQ(result.status, 4) << result.err;
        const std::string line =
            "merchantScanPay (ordinal 3) failed in the payment library: " + std::string(c.words);
        EXPECT_EQ(result.out.rfind(line, 0), 0u) << result.out;
        EXPECT_NE(result.out.find("\"entry\" : \"getVersion\""), std::string::npos);
        const auto lines = TranscriptLines(transcript());
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]["fault"], c.words);
        EXPECT_TRUE(lines[1]["fault"].isNull());
        std::filesystem::remove(transcript());
    }
    ClearEnvironment("TAVORELIX_SIM_FAULT_CRASH");
    ClearEnvironment("TAVORELIX_SIM_FAULT_ENTRIES");
}

TEST_F(Runner, MasksTheSecretsUnlessAskedNotTo) {
    m_folder.write("answers/orderQueryA.answer", "key " + kDevKey + " code 908172");
    SetEnvironment("TAVORELIX_SIM_ANSWERS", (m_folder.path() / "answers").string());
    const RunResult result =
        run({"--transcript", transcript().string(), "merchantScanPay", "orderQueryA"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.find(kDevKey), std::string::npos);
    EXPECT_NE(result.out.find("key " + std::string(32, '*') + " code ******"), std::string::npos)
        << result.out;
    const std::string written = ReadFileBytes(transcript());
    for (const auto& line : TranscriptLines(transcript())) {
        const std::string request = DecodeBase64(line["request"].asString());
        const std::string answer = DecodeBase64(line["answer"].asString());
        EXPECT_EQ(request.find(tavo::text::ToUtf16LeBytes(u"A7C3E19B")), std::string::npos);
        EXPECT_EQ(request.find("A7C3E19B"), std::string::npos);
        EXPECT_EQ(answer.find(tavo::text::ToUtf16LeBytes(u"A7C3E19B")), std::string::npos);
    }
    EXPECT_NE(DecodeBase64(TranscriptLines(transcript())[1]["request"].asString())
                  .find(std::string(32, '*')),
              std::string::npos);
}

TEST_F(Runner, RefusesBadUsageWithStatusTwoAndSaysWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* told;
    };
    const Case kCases[] = {
        {{"--frobnicate", "getVersion"},
         "unknown option \"--frobnicate\"; the options are --library"},
        {{"payNow"},
         "unknown command \"payNow\"; the commands are getVersion (1004), getVersionA (1026)"},
        {{"1"}, "unknown command \"1\""},
        {{}, "no command given"},
        {{"--set", "9999=x", "getVersion"},
         "--set: unknown field id \"9999\"; the fields are 1005, 1006"},
        {{"--set", "1015=x", "getVersion"}, "unknown field id \"1015\""},
        {{"--set", "1018", "getVersion"}, "--set wants ID=TEXT"},
        {{"--set", "1018=\xC3(", "getVersion"}, "--set 1018: the text is not valid UTF-8"},
        {{"--set-file", "1018=/no/such/file", "getVersion"},
         "--set-file 1018: cannot read \"/no/such/file\""},
        {{"--clock", "1505721600.45", "getVersion"}, "--clock wants SECONDS.MMM"},
        {{"--clock", "-5.000", "getVersion"}, "--clock wants SECONDS.MMM"},
        {{"--pay-type", "wxpay", "getVersion"}, "--pay-type wants WXPay, ALIPay, YLPay or none"},
        {{"--auto-sn", "yes", "getVersion"}, "--auto-sn wants on or off"},
        {{"getVersion", "--clock"}, "--clock wants a value"},
        {{"--isolation", "thread", "getVersion"}, "--isolation wants process or none"},
        {{"--call-timeout", "-1", "getVersion"}, "--call-timeout wants a whole number of seconds"},
        {{"--call-timeout", "1.5", "getVersion"}, "--call-timeout wants a whole number of seconds"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const RunResult result = run(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(Runner, SetsFieldsPayTypeAndSerialMode) {
    const auto file = m_folder.write("title.txt", "\xEF\xBB\xBFline\r\n\xE8\xAE\xA2");
    const RunResult result =
        run({"--show-secrets", "--transcript", transcript().string(), "--set-file",
             "1018=" + file.string(), "--set", "1030=my serial", "--auto-sn", "off", "--pay-type",
             "none", "--set", "1007=", "1028"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "message box: pay type not supported.\n");
    const auto lines = TranscriptLines(transcript());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["command"], "customerScanPaySyncA");
    EXPECT_EQ(lines[0]["merchantOrderNo"], "my serial");
    EXPECT_EQ(lines[0]["messageBoxes"][0], "pay type not supported.");
    const std::string request = DecodeBase64(lines[0]["request"].asString());
    EXPECT_EQ(request.find("payType"), std::string::npos);
    EXPECT_NE(request.find("\"merchantTradeSN\" : \"my serial\""), std::string::npos);
    EXPECT_NE(request.find("\"paymentAmount\" : \"\""), std::string::npos);
    // A byte order mark has no code page 936 form, so the whole title goes out empty.
    EXPECT_NE(request.find("\"orderTitle\" : \"\""), std::string::npos);

    const auto plain = m_folder.write("plain.txt", "line\r\n\xE8\xAE\xA2");
    run({"--show-secrets", "--transcript", transcript().string(), "--set-file",
         "1018=" + plain.string(), "--pay-type", "ALIPay", "customerScanPayA"});
    const std::string second = DecodeBase64(TranscriptLines(transcript())[1]["request"].asString());
    EXPECT_NE(second.find("\"orderTitle\" : \"line\\r\\n\xB6\xA9\""), std::string::npos);
    EXPECT_NE(second.find("\"payType\" : \"ALIPAY\""), std::string::npos);
}

TEST_F(Runner, AMissingLibraryIsToldOnceAndEachPressShowsWhy) {
    const std::string missing = tavo::test_support::PathUtf8(m_folder.path() / "no-such-library");
    const RunResult result = run({"--library", missing, "getVersion", "revokeA"}, false);
    EXPECT_EQ(result.status, 1);
    const std::string told = "tavoRelixCli: cannot load the payment library " + missing + ": ";
    EXPECT_EQ(result.err.rfind(told, 0), 0u) << result.err;
    EXPECT_EQ(result.err.find(told, 1), std::string::npos);
    EXPECT_NE(result.out.find("getVersion (ordinal 2) cannot be called: the payment library " +
                              missing + " could not be loaded: "),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("revokeA (ordinal 27) cannot be called"), std::string::npos);
}

TEST_F(Runner, CannedAnswersAndNullAnswers) {
    m_folder.write("answers/getVersionA.answer", "{\"version\":\"9.9\", \"b\":[1,2]} // note");
    m_folder.write("answers/getVersion.answer", tavo::text::ToUtf16LeBytes(u"\"宽\""));
    m_folder.write("answers/revoke.null", "");
    SetEnvironment("TAVORELIX_SIM_ANSWERS", (m_folder.path() / "answers").string());
    const RunResult result = run({"getVersionA", "getVersion", "revoke"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "{\n   \"b\" : [ 1, 2 ],\n   \"version\" : \"9.9\"\n} // note\n\n"
              "\"宽\"\n\n"
              "the payment library returned no text.\n\n");
}

TEST_F(Runner, AMalformedSettingsFileIsToldAndTheConsoleStillRuns) {
    m_folder.write("user/settings.json", "{\"devKey\": }");
    const RunResult result =
        run({"--show-secrets", "--transcript", transcript().string(), "orderQuery"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.err.find((m_folder.path() / "user" / "settings.json").string() + ":1: "),
              std::string::npos)
        << result.err;
    EXPECT_NE(DecodeBase64(TranscriptLines(transcript())[0]["request"].asString())
                  .find(tavo::text::ToUtf16LeBytes(u"A7C3E19B")),
              std::string::npos);
}

TEST_F(Runner, HelpDocumentsTheOptions) {
    const RunResult result = run({"--help"});
    EXPECT_EQ(result.status, 0);
    for (const char* option :
         {"--library", "--isolation", "--call-timeout", "--set", "--set-file", "--pay-type",
          "--auto-sn", "--clock", "--transcript", "--show-secrets", "Exit status", " 4 "}) {
        EXPECT_NE(result.out.find(option), std::string::npos) << option;
    }
}

}  // namespace
