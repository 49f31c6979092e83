// The runner end to end on the stand-in library: options, errors, the
// transcript, masking, canned answers.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <thread>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "DrillException.h"
#include "Options.h"
#include "RunnerFixture.h"
#include "SystemText.h"
#include "TextConversion.h"

namespace {

using namespace tavo::test_support;

// With the clock fixed and secrets shown, the two payment presses must send byte-exact requests.
// The wide entry gets the text as UTF-16LE and the narrow entry gets it in code page 936. The
// expected text is the whole request: members in sorted order, a three-space indent, and a closing
// line feed. The serial in merchantTradeSN, and merchantOrderNo in the transcript, must match the
// values pinned here for this clock.
TEST_F(Runner, RecordsTheWorkedExampleExactly) {
    const RunResult result =
        run({"--clock", "1505721600.045", "--show-secrets", "--transcript", transcript().string(),
             "merchantScanPay", "merchantScanPaySyncA"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto lines = TranscriptLines(transcript());
    ASSERT_EQ(lines.size(), 2u);

    // The narrow order title: a two-byte pair, two backslashes, then 125 more copies of the pair.
    // It is compared as bytes and is never converted here.
    std::string title = "\xB6\xA9\xB6\xA9\\\\";
    for (int i = 0; i < 125; ++i) title += "\xB6\xA9";
    // Backslashes and slashes appear doubled in the expected request. The run must escape them as
    // JSON and must not pass them through.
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

    // Each transcript line records its command and its ordinal. It also records which encoding the
    // request was sent in: "utf-16le" for the wide entry and "cp936" for the narrow one.
    EXPECT_EQ(lines[0]["command"], "merchantScanPay");
    EXPECT_EQ(lines[0]["ordinal"], 3);
    EXPECT_EQ(lines[0]["requestEncoding"], "utf-16le");
    // The wide request is the narrow expected text widened and laid out as UTF-16LE. This shows
    // both entries carry the same content.
    EXPECT_EQ(DecodeBase64(lines[0]["request"].asString()),
              tavo::text::ToUtf16LeBytes(tavo::text::NarrowToWide(expected)));
    EXPECT_EQ(lines[1]["command"], "merchantScanPaySyncA");
    EXPECT_EQ(lines[1]["ordinal"], 43);
    EXPECT_EQ(lines[1]["requestEncoding"], "cp936");
    EXPECT_EQ(DecodeBase64(lines[1]["request"].asString()), expected);
    // Both presses share these rules. There are no message boxes and no warnings, and the "called"
    // flag is true. "micros" is a whole number, and there is no "scenario" member when no scenario
    // is run. The answer in the transcript is the UTF-16LE form of answerText, and that text also
    // appears on standard output.
    for (const auto& line : lines) {
        EXPECT_EQ(line["merchantOrderNo"], "950072682150572160045");
        EXPECT_EQ(line["messageBoxes"], Json::Value(Json::arrayValue));
        EXPECT_TRUE(line["micros"].isIntegral());
        EXPECT_FALSE(DecodeBase64(line["answer"].asString()).empty());
        EXPECT_EQ(line["called"], true);
        EXPECT_EQ(line["warnings"], Json::Value(Json::arrayValue));
        EXPECT_FALSE(line.isMember("scenario"));
        EXPECT_EQ(
            DecodeBase64(line["answer"].asString()),
            tavo::text::ToUtf16LeBytes(*tavo::text::Utf8ToUtf16(line["answerText"].asString())));
        EXPECT_NE(result.out.find(line["answerText"].asString()), std::string::npos);
    }
    // The exact bytes the library returned: UTF-16LE from the wide entry,
    // code page 936 from the narrow one.
    const std::u16string wideAnswer = *tavo::text::Utf8ToUtf16(lines[0]["answerText"].asString());
    EXPECT_EQ(DecodeBase64(lines[0]["answerBytes"].asString()),
              tavo::text::ToUtf16LeBytes(wideAnswer));
    const std::u16string narrowAnswer = *tavo::text::Utf8ToUtf16(lines[1]["answerText"].asString());
    EXPECT_EQ(DecodeBase64(lines[1]["answerBytes"].asString()),
              tavo::text::WideToNarrow(narrowAnswer));
    // What is printed is the output box after each press, as UTF-8, with a line feed.
    EXPECT_NE(result.out.find("\"entry\" : \"merchantScanPay\""), std::string::npos);
    EXPECT_NE(result.out.find("\"entry\" : \"merchantScanPaySyncA\""), std::string::npos);
}

// Four presses run once in a separate process and once in the console's own process. The printed
// output and the transcripts must agree once time-dependent values are removed.
TEST_F(Runner, TheWorkedExampleIsTheSameInTheLibrarysHostAndInTheConsole) {
    // Slot 0 holds the "process" run and slot 1 the "none" run, chosen by the option's first
    // letter.
    std::string runs[2];
    for (const char* isolation : {"process", "none"}) {
        SCOPED_TRACE(isolation);
        const RunResult result =
            run({"--isolation", isolation, "--clock", "1505721600.045", "--show-secrets",
                 "--transcript", transcript().string(), "getVersion", "merchantScanPay",
                 "merchantScanPaySyncA", "getVersionA"});
        ASSERT_EQ(result.status, 0) << result.err;
        const auto lines = TranscriptLines(transcript());
        // Four lines, one per press. This only holds because the transcript is removed after each
        // pass.
        ASSERT_EQ(lines.size(), 4u);
        std::string& seen = runs[isolation[0] == 'n' ? 1 : 0];
        seen = result.out;
        for (const auto& line : lines) {
            // A null fault means no press failed in either isolation mode.
            EXPECT_TRUE(line["fault"].isNull());
            seen += line["command"].asString() + line["request"].asString();
            // The payments' answers hold the time and the platform's order
            // number; their requests and the version answers are the same.
            if (line["requestEncoding"].isNull()) seen += line["answer"].asString();
        }
        // The transcript is appended to across runs, so it is removed here. Otherwise the second
        // pass would read eight lines.
        std::filesystem::remove(transcript());
    }
    // Removes each createTime, payTime, time and platformOrderNo member along with its value from
    // the printed output. These differ between the two runs even on a fixed clock.
    const auto timeless = [](const std::string& text) {
        return std::regex_replace(
            text, std::regex("\"(createTime|payTime|time|platformOrderNo)\" : \"[^\"]*\""), "");
    };
    EXPECT_EQ(timeless(runs[0]), timeless(runs[1]));
}

// Each of the stand-in's crash drills in the first press: the run goes on,
// the next press answers, and the exit status and the transcript tell.
TEST_F(Runner, ALibraryFaultExitsFourAndThePressesAfterItStillRun) {
    // Under AddressSanitizer these options leave segmentation faults and aborts to the normal
    // signal path. They also turn off leak reports, which would otherwise change the exit status
    // of the crashed process.
    SetEnvironment("ASAN_OPTIONS", "handle_segv=0:handle_abort=0:detect_leaks=0");
    // Only merchantScanPay crashes, so the getVersion press after it must still answer.
    SetEnvironment("TAVORELIX_SIM_FAULT_ENTRIES", "merchantScanPay");
    // Decides the exact wording expected for the throw drill. It also decides whether the throw
    // case without isolation can run at all.
    constexpr bool kExceptionLeaves = tavo::simulator::kDrillExceptionLeavesTheLibrary;
    const char* const kThrowWords =
        kExceptionLeaves ? "a C++ exception left the entry (the simulator's throw drill)"
                         : "a C++ exception left the entry";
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
        {"throw", "process", kThrowWords},
        {"throw", "none", kThrowWords},
        {"hang", "process",
         "no answer within 1 second (callTimeoutSeconds): the library was stopped"},
    };
    // Each case sets the crash kind, runs a crashing press followed by a healthy one, and removes
    // the transcript so the next case reads only its own two lines.
    for (const Case& c : kCases) {
        // An exception that cannot leave the stand-in ends the process that
        // called it, which is this one without isolation.
        if (!kExceptionLeaves && c.crash == std::string("throw") &&
            c.isolation == std::string("none"))
            continue;
        SCOPED_TRACE(std::string(c.crash) + " " + c.isolation);
        SetEnvironment("TAVORELIX_SIM_FAULT_CRASH", c.crash);
        const RunResult result =
            run({"--isolation", c.isolation, "--call-timeout", "1", "--transcript",
                 transcript().string(), "merchantScanPay", "getVersion"});
        // Exit status 4 marks a library fault, even though the later press succeeded.
        EXPECT_EQ(result.status, 4) << result.err;
        const std::string line =
            "merchantScanPay (ordinal 3) failed in the payment library: " + std::string(c.words);
        // rfind at position 0 checks that standard output begins with the failure line, ahead of
        // the getVersion output.
        EXPECT_EQ(result.out.rfind(line, 0), 0u) << result.out;
        EXPECT_NE(result.out.find("\"entry\" : \"getVersion\""), std::string::npos);
        const auto lines = TranscriptLines(transcript());
        ASSERT_EQ(lines.size(), 2u);
        // The transcript's fault member holds the same words as the printed line. The healthy
        // press after it has a null fault.
        EXPECT_EQ(lines[0]["fault"], c.words);
        EXPECT_TRUE(lines[1]["fault"].isNull());
        std::filesystem::remove(transcript());
    }
    // The crash variables are cleared so later runs do not pick up the drill.
    ClearEnvironment("TAVORELIX_SIM_FAULT_CRASH");
    ClearEnvironment("TAVORELIX_SIM_FAULT_ENTRIES");
}

TEST_F(Runner, MasksTheSecretsUnlessAskedNotTo) {
    // A canned answer for orderQueryA that holds the device key and the payment code. Without
    // --show-secrets, the printed answer must show them as runs of asterisks of the same length:
    // 32 for the key, 6 for "908172".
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
        // Neither the request nor the answer in the transcript may hold the fixed key text,
        // whether in UTF-16LE or as narrow bytes.
        EXPECT_EQ(request.find(tavo::text::ToUtf16LeBytes(u"A7C3E19B")), std::string::npos);
        EXPECT_EQ(request.find("A7C3E19B"), std::string::npos);
        EXPECT_EQ(answer.find(tavo::text::ToUtf16LeBytes(u"A7C3E19B")), std::string::npos);
    }
    // The second press, orderQueryA, still carries a device key in its request, recorded as 32
    // asterisks.
    EXPECT_NE(DecodeBase64(TranscriptLines(transcript())[1]["request"].asString())
                  .find(std::string(32, '*')),
              std::string::npos);
}

// A usage error quotes what was typed; a secret typed there is masked as in
// every other message, wherever the run would have known it from.
TEST_F(Runner, MasksTheSecretsInUsageErrorsToo) {
    // Three sources of secrets are set up: a payment code stored in a settings profile, and a
    // scenario file whose pattern "(908172" is an invalid regular expression. That makes the
    // scenario a usage error that quotes the code.
    m_folder.write("user/settings.json",
                   R"({"profiles": {"b": {"paymentCode": "284619375028461937"}}})");
    const std::string pattern = m_folder
                                    .write("p.json", R"({"steps": [{"press": "getVersion",
        "expect": {"a": {"matches": "(908172"}}}]})")
                                    .string();
    // In each case a secret reaches a usage error from a different place: the settings, a profile,
    // the command line itself, or a scenario pattern.
    const struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string secret;
    } kCases[] = {
        {"the settings' device key as a command", {kDevKey}, kDevKey},
        {"a profile's payment code as a command", {"284619375028461937"}, "284619375028461937"},
        {"a secret set on the command line, then typed as an option",
         {"--set", "devKey=SECRET-TYPED-TWICE", "--SECRET-TYPED-TWICE"},
         "SECRET-TYPED-TWICE"},
        {"the settings' payment code in a pattern", {"--scenario", pattern}, "908172"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const RunResult result = run(c.args);
        // Every case ends with status 2. Standard error must hold asterisks of the secret's length
        // and never the secret itself.
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_EQ(result.err.find(c.secret), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(std::string(c.secret.size(), '*')), std::string::npos)
            << result.err;
    }
    // With --show-secrets, the same unknown command shows the device key as typed.
    std::vector<std::string> shown = {"--show-secrets", kDevKey};
    EXPECT_NE(run(shown).err.find(kDevKey), std::string::npos);
}

// Every case is a usage error. Status is 2, standard error contains the quoted fragment, and
// nothing is printed to standard output.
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
         "--set: unknown field \"9999\"; the fields are 1005 (output), 1006 (paymentCode)"},
        {{"--set", "1015=x", "getVersion"}, "unknown field \"1015\""},
        {{"--set", "WXPay=x", "getVersion"}, "unknown field \"WXPay\""},
        {{"--set", "1018", "getVersion"}, "--set wants FIELD=TEXT"},
        {{"--set", "1018=\xC3(", "getVersion"}, "--set 1018: the text is not valid UTF-8"},
        {{"--set-file", "1018=/no/such/file", "getVersion"},
         "--set-file 1018: cannot read \"/no/such/file\""},
        {{"--clock", "1505721600.45", "getVersion"}, "--clock wants SECONDS.MMM"},
        {{"--clock", "-5.000", "getVersion"}, "--clock wants SECONDS.MMM"},
        {{"--pay-type", "wxpay", "getVersion"}, "--pay-type wants WXPay, ALIPay, YLPay or none"},
        {{"--auto-sn", "yes", "getVersion"}, "--auto-sn wants on or off"},
        {{"getVersion", "--clock"}, "--clock wants a value"},
        {{"--show-secrets=1", "getVersion"}, "--show-secrets takes no value"},
        {{"--bail=yes", "getVersion"}, "--bail takes no value"},
        {{"--data", "rows.csv", "getVersion"}, "--data needs a --scenario"},
        {{"--junit", "report.xml", "getVersion"}, "--junit needs a --scenario"},
        {{"--bail", "getVersion"}, "--bail needs a --scenario"},
        {{"--scenario", "s.json", "getVersion"}, "give either commands or --scenario"},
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
    // The file starts with a UTF-8 byte order mark and holds a CRLF line break. The mark has no
    // code page 936 form, which empties the whole title below.
    const auto file = m_folder.write("title.txt", "\xEF\xBB\xBFline\r\n\xE8\xAE\xA2");
    // "1028" names the command by number and runs customerScanPaySyncA. --pay-type none drops
    // payType from the request. "1007=" sends paymentAmount as an empty text. --auto-sn off keeps
    // the serial set in field 1030.
    const RunResult result =
        run({"--show-secrets", "--transcript", transcript().string(), "--set-file",
             "1018=" + file.string(), "--set", "1030=my serial", "--auto-sn", "off", "--pay-type",
             "none", "--set", "1007=", "1028"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Standard error shows the library's message box first, then the conversion warning. The
    // warning gives the character's position, counting from 1.
    EXPECT_EQ(result.err,
              "message box: pay type not supported.\n"
              "warning: field 1018 holds U+FEFF at character 1, which code page 936 cannot "
              "represent, so orderTitle is sent as an empty text\n");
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

    // The same file without the mark goes through. The CRLF is escaped as \r\n, the trailing UTF-8
    // character turns into its two code page 936 bytes, and the pay type is sent in upper case.
    const auto plain = m_folder.write("plain.txt", "line\r\n\xE8\xAE\xA2");
    run({"--show-secrets", "--transcript", transcript().string(), "--set-file",
         "1018=" + plain.string(), "--pay-type", "ALIPay", "customerScanPayA"});
    // Index 1 because this run's line is appended after the first run's.
    const std::string second = DecodeBase64(TranscriptLines(transcript())[1]["request"].asString());
    EXPECT_NE(second.find("\"orderTitle\" : \"line\\r\\n\xB6\xA9\""), std::string::npos);
    EXPECT_NE(second.find("\"payType\" : \"ALIPAY\""), std::string::npos);
}

// The field's text as a narrow request carries it, read back from the transcript.
std::string SentOrderTitle(const std::filesystem::path& transcript) {
    const auto lines = TranscriptLines(transcript);
    if (lines.empty()) return "(no press)";
    const std::string request = DecodeBase64(lines.back()["request"].asString());
    const std::string opening = "\"orderTitle\" : \"";
    const auto from = request.find(opening);
    if (from == std::string::npos) return "(no orderTitle)";
    const auto start = from + opening.size();
    return request.substr(start, request.find('"', start) - start);
}

TEST_F(Runner, SetFileReadsWholeFilesOfAnySizeAndRefusesFolders) {
    // Sizes around the first read step and the size-plus-one read, and one of several steps.
    for (const std::size_t size : {0u, 1u, 65535u, 65536u, 65537u, 300000u}) {
        SCOPED_TRACE(size);
        std::string text(size, 'a');
        // Every seventh byte is a digit taken from its position (0 → '0', 7 → '7', 14 → '4'). A
        // dropped or reordered chunk therefore changes the title the test reads back.
        for (std::size_t at = 0; at < size; at += 7) text[at] = static_cast<char>('0' + at % 10);
        const auto file = m_folder.write("sized.txt", text);
        const RunResult result = run({"--show-secrets", "--transcript", transcript().string(),
                                      "--set-file", "1018=" + file.string(), "customerScanPayA"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(SentOrderTitle(transcript()), text);
    }
    // A folder given to --set-file is refused as unreadable with status 2, and the message quotes
    // the path.
    const RunResult folder = run({"--set-file", "1018=" + m_folder.path().string(), "getVersion"});
    EXPECT_EQ(folder.status, 2);
    EXPECT_NE(folder.err.find("--set-file 1018: cannot read \"" + m_folder.path().string() + "\""),
              std::string::npos)
        << folder.err;
}

#ifndef _WIN32
TEST_F(Runner, SetFileReadsAPipeToItsEndAndRefusesAnEmptyOne) {
    // A named pipe has no size to ask for, so the reader must read until the end of the data.
    const std::filesystem::path fifo = m_folder.path() / "fifo";
    const std::string text(200000, 'p');
    for (const std::string& written : {text, std::string()}) {
        SCOPED_TRACE(written.size());
        std::filesystem::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Opening a FIFO for writing blocks until a reader opens it. The writer therefore runs on
        // its own thread and is joined only after the run has read the pipe.
        std::thread writer([&] { std::ofstream{fifo, std::ios::binary} << written; });
        const RunResult result = run({"--show-secrets", "--transcript", transcript().string(),
                                      "--set-file", "1018=" + fifo.string(), "customerScanPayA"});
        writer.join();
        // A pipe that closes with no data counts as a read failure (status 2). A file of size zero
        // is accepted above.
        if (written.empty()) {
            EXPECT_EQ(result.status, 2);
            EXPECT_NE(result.err.find("cannot read"), std::string::npos) << result.err;
        } else {
            ASSERT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(SentOrderTitle(transcript()), written);
        }
    }
}
#endif

TEST_F(Runner, AMissingLibraryIsToldOnceAndEachPressShowsWhy) {
    const std::string missing = tavo::text::PathToUtf8(m_folder.path() / "no-such-library");
    // A library path that does not exist gives exit status 1.
    const RunResult result = run({"--library", missing, "getVersion", "revokeA"}, false);
    EXPECT_EQ(result.status, 1);
    const std::string told = "tavoRelixCli: cannot load the payment library " + missing + ": ";
    // The load failure starts standard error. Searching again from position 1 shows it appears
    // only once.
    EXPECT_EQ(result.err.rfind(told, 0), 0u) << result.err;
    EXPECT_EQ(result.err.find(told, 1), std::string::npos);
    // Each press still prints a line giving its command and ordinal and repeating the load error.
    EXPECT_NE(result.out.find("getVersion (ordinal 2) cannot be called: the payment library " +
                              missing + " could not be loaded: "),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("revokeA (ordinal 27) cannot be called"), std::string::npos);
}

TEST_F(Runner, CannedAndNullAnswersAreShownAsTheLibraryGaveThem) {
    // The narrow canned answer is shown pretty-printed with keys sorted and the trailing comment
    // kept. The wide one is UTF-16LE. A ".null" file makes the entry return no text at all.
    m_folder.write("answers/getVersionA.answer", "{\"version\":\"9.9\", \"b\":[1,2]} // note");
    m_folder.write("answers/getVersion.answer", tavo::text::ToUtf16LeBytes(u"\"宽\""));
    m_folder.write("answers/revoke.null", "");
    SetEnvironment("TAVORELIX_SIM_ANSWERS", (m_folder.path() / "answers").string());
    const RunResult result = run({"getVersionA", "getVersion", "revoke"});
    ASSERT_EQ(result.status, 0) << result.err;
    // In this output each answer is followed by an empty line. A null answer is printed as the
    // library-returned-no-text sentence.
    EXPECT_EQ(result.out,
              "{\n   \"b\" : [ 1, 2 ],\n   \"version\" : \"9.9\"\n} // note\n\n"
              "\"宽\"\n\n"
              "the payment library returned no text.\n\n");
}

// A long answer's line is made from its bytes while the box is let
// go of; what is shown, recorded and transcribed is what a short one gets.
TEST_F(Runner, ALongAnswerIsShownAndTranscribedWhole) {
    std::string piece = "\"\xD6\xD0\xCE\xC4 \xB1\xEA\xB5\xE3\", ";  // 中文 标点
    std::string hanziOnly;
    // 40000 copies of the pair make 80000 bytes. Since no byte is below 0x40, a second byte of a
    // pair can never be mistaken for a delimiter.
    for (int i = 0; i < 40000; ++i) hanziOnly += "\xD6\xD0";  // no byte below 0x40 for 80 KB
    std::string longClean = "[";
    // Grows the text to at least 1200 KiB. Each step adds the piece plus 2 × (current size mod 7)
    // bytes of the run, from 0 to 12 bytes, so where the pieces fall keeps shifting.
    while (longClean.size() < 1200 * 1024)
        longClean += piece + hanziOnly.substr(0, 2 * (longClean.size() % 7));
    longClean += hanziOnly + "\"end\"]";
    const struct Case {
        const char* name;
        std::string answer;
        std::u16string shown;
    } cases[] = {
        {"clean", longClean, tavo::text::NarrowToWide(longClean)},
        {"with the device key", longClean + " key " + kDevKey,
         tavo::text::NarrowToWide(longClean + " key " + std::string(32, '*'))},
        {"no code page 936 text", longClean + "\x81", u""},
        {"UTF-16", "", tavo::text::NarrowToWide(longClean)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool wide = c.answer.empty();
        // Narrow cases write the orderQueryA answer. The UTF-16 case writes the orderQuery answer
        // as UTF-16LE.
        m_folder.write(wide ? "answers/orderQuery.answer" : "answers/orderQueryA.answer",
                       wide ? tavo::text::ToUtf16LeBytes(c.shown) : c.answer);
        SetEnvironment("TAVORELIX_SIM_ANSWERS", (m_folder.path() / "answers").string());
        std::filesystem::remove(transcript());
        const RunResult result =
            run({"--transcript", transcript().string(), wide ? "orderQuery" : "orderQueryA"});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string shown = tavo::text::Utf16ToUtf8(c.shown);
        // EXPECT_TRUE with only the sizes reported keeps a failure from printing megabyte-long
        // texts.
        EXPECT_TRUE(result.out == shown + "\n")
            << result.out.size() << " bytes, not " << shown.size() + 1;
        const auto lines = TranscriptLines(transcript());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0]["answerText"].asString() == shown);
        EXPECT_TRUE(DecodeBase64(lines[0]["answer"].asString()) ==
                    tavo::text::ToUtf16LeBytes(c.shown));
        // Only the wide entry's raw bytes are expected to equal the UTF-16LE text. The narrow
        // entry's raw bytes are its code page 936 form.
        if (wide) {
            EXPECT_TRUE(DecodeBase64(lines[0]["answerBytes"].asString()) ==
                        tavo::text::ToUtf16LeBytes(c.shown));
        }
        // The raw answer bytes in the transcript are masked too, so the device key is never found
        // in them.
        EXPECT_EQ(DecodeBase64(lines[0]["answerBytes"].asString()).find(kDevKey),
                  std::string::npos);
    }
}

TEST_F(Runner, AMalformedSettingsFileIsToldAndTheConsoleStillRuns) {
    m_folder.write("user/settings.json", "{\"devKey\": }");
    const RunResult result =
        run({"--show-secrets", "--transcript", transcript().string(), "orderQuery"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.err.find((m_folder.path() / "user" / "settings.json").string() + ":1: "),
              std::string::npos)
        << result.err;
    // A device key from elsewhere still reaches the request, found here in its UTF-16LE form.
    EXPECT_NE(DecodeBase64(TranscriptLines(transcript())[0]["request"].asString())
                  .find(tavo::text::ToUtf16LeBytes(u"A7C3E19B")),
              std::string::npos);
}

// The usage text and the parser must agree: an option the text names but the
// parser refuses, or one the parser takes but the text leaves out, would
// mislead whoever reads --help.
TEST_F(Runner, HelpPrintsTheUsageAndNamesExactlyTheOptionsTheParserTakes) {
    // --help prints exactly the usage text to standard output, with status 0 and nothing on
    // standard error.
    const RunResult result = run({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, tavo::cli::kUsage);
    EXPECT_EQ(result.err, "");

    const std::string usage = tavo::cli::kUsage;
    // An entry begins with the option, after its short form where it has one.
    const std::regex optionLine(R"(^  (?:-[a-zA-Z], )?(--[a-z-]+))", std::regex::multiline);
    std::set<std::string> documented;
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), optionLine);
         it != std::sregex_iterator(); ++it) {
        documented.insert((*it)[1]);
    }
    ASSERT_FALSE(documented.empty());
    // Counts an option as refused only when parsing fails with an "unknown option" message. Errors
    // such as "takes no value" or "needs a --scenario" still mean the parser knows the option.
    const auto refusedAsUnknown = [](const std::string& option) {
        try {
            (void)tavo::cli::ParseOptions({option, "x", "getVersion"});
        } catch (const tavo::scenario::UsageError& error) {
            return error.message().find("unknown option") != std::string::npos;
        }
        return false;
    };
    for (const std::string& option : documented) {
        SCOPED_TRACE(option);
        EXPECT_FALSE(refusedAsUnknown(option));
    }
    // The parser's own list of options, which it gives with an unknown one.
    try {
        (void)tavo::cli::ParseOptions({"--no-such-option"});
        ADD_FAILURE() << "an unknown option was taken";
    } catch (const tavo::scenario::UsageError& error) {
        const std::string& message = error.message();
        const std::regex listed("--[a-z-]+");
        for (auto it = std::sregex_iterator(message.begin(), message.end(), listed);
             it != std::sregex_iterator(); ++it) {
            if (it->str() == "--no-such-option") continue;
            EXPECT_EQ(documented.count(it->str()), 1u) << it->str() << " is not in the usage text";
        }
    }
}

TEST_F(Runner, FieldsMayBeNamedInsteadOfNumbered) {
    // Fields can be named (paymentAmount, merchantTradeSN) or numbered. Field 1014 turns up as
    // orderAmount in the request.
    const RunResult result = run({"--show-secrets", "--transcript", transcript().string(), "--set",
                                  "paymentAmount=7", "--set", "merchantTradeSN=own serial",
                                  "--auto-sn", "off", "--set", "1014=9", "merchantScanPaySyncA"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string request =
        DecodeBase64(TranscriptLines(transcript())[0]["request"].asString());
    EXPECT_NE(request.find("\"paymentAmount\" : \"7\""), std::string::npos);
    EXPECT_NE(request.find("\"orderAmount\" : \"9\""), std::string::npos);
    EXPECT_NE(request.find("\"merchantTradeSN\" : \"own serial\""), std::string::npos);
}

TEST_F(Runner, AnEntryThatCannotBeCalledRecordsNoRequestAndNoTime) {
    // With the partial library, revokeA cannot be called and getVersionA can.
    const RunResult result =
        run({"--library", tavo::test_support::BuildTreePath(TAVO_PARTIAL_LIBRARY).string(),
             "--transcript", transcript().string(), "revokeA", "getVersionA"},
            false);
    const auto lines = TranscriptLines(transcript());
    ASSERT_EQ(lines.size(), 2u) << result.err;
    for (const auto& line : lines) {
        SCOPED_TRACE(line["command"].asString());
        const bool called = line["command"] == "getVersionA";
        // The line for a press that was not called has no request and no answer bytes, and micros
        // is 0. It still names the encoding the request would have used, and answerText gives the
        // reason.
        ASSERT_EQ(line["called"], called);
        if (called) continue;
        EXPECT_TRUE(line["request"].isNull());
        EXPECT_TRUE(line["answerBytes"].isNull());
        EXPECT_EQ(line["micros"], 0);
        EXPECT_EQ(line["requestEncoding"], "cp936");
        EXPECT_NE(line["answerText"].asString().find("cannot be called"), std::string::npos);
    }
}

TEST_F(Runner, SecretsAreMaskedInTheirOwnMembersAndLongOnesEverywhere) {
    // A payment amount equal to the payment code stays as it is in the request.
    const RunResult result =
        run({"--transcript", transcript().string(), "--set", "1007=908172", "--set", "1014=908172",
             "merchantScanPaySyncA", "merchantScanPay"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto lines = TranscriptLines(transcript());
    ASSERT_EQ(lines.size(), 2u);
    const std::string narrow = DecodeBase64(lines[0]["request"].asString());
    EXPECT_NE(narrow.find("\"paymentAmount\" : \"908172\""), std::string::npos) << narrow;
    EXPECT_NE(narrow.find("\"paymentCode\" : \"******\""), std::string::npos) << narrow;
    EXPECT_NE(narrow.find("\"devKey\" : \"" + std::string(32, '*') + "\""), std::string::npos);
    const std::string wide = DecodeBase64(lines[1]["request"].asString());
    EXPECT_NE(wide.find(tavo::text::ToUtf16LeBytes(u"\"paymentCode\" : \"******\"")),
              std::string::npos);
    EXPECT_NE(wide.find(tavo::text::ToUtf16LeBytes(u"\"paymentAmount\" : \"908172\"")),
              std::string::npos);
    // Six characters and more are masked elsewhere too: the answer echoes the amount.
    EXPECT_EQ(lines[0]["answerText"].asString().find("908172"), std::string::npos);
    EXPECT_EQ(result.out.find("908172"), std::string::npos);
    // No notice about a short payment code appears when the code is six characters long.
    EXPECT_EQ(result.err.find("shorter than"), std::string::npos);
}

TEST_F(Runner, AShortPaymentCodeIsMaskedInItsMemberOnlyAndSaidSoOnce) {
    // Sets up a one-character payment code "1" in the tester's settings.
    m_folder.write("bin/tavoRelixTester.json",
                   "{\"paymentCode\": \"1\", \"devKey\": \"" + kDevKey + "\"}");
    const RunResult result = run({"--transcript", transcript().string(), "--clock",
                                  "1505721611.111", "merchantScanPaySyncA", "orderQueryA"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string told =
        "tavoRelixCli: the payment code is shorter than 6 characters, so it is masked in its own "
        "request members only\n";
    // The notice appears once per run, even with two presses.
    EXPECT_NE(result.err.find(told), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(told, result.err.find(told) + 1), std::string::npos);
    const auto lines = TranscriptLines(transcript());
    const std::string request = DecodeBase64(lines[0]["request"].asString());
    EXPECT_NE(request.find("\"paymentCode\" : \"*\""), std::string::npos) << request;
    // The serial is full of 1s yet stays whole. A code shorter than 6 characters is masked only in
    // its own request member.
    EXPECT_NE(request.find("\"merchantTradeSN\" : \"9500726821505721611111\""), std::string::npos);
    EXPECT_EQ(lines[0]["merchantOrderNo"], "9500726821505721611111");
}

TEST_F(Runner, WarnsOfTextLostInConversion) {
    // "abcdefghijk" has 11 characters, so the emoji is character 12. In "key" it is character 4.
    const RunResult result = run({"--show-secrets", "--transcript", transcript().string(), "--set",
                                  "1018=abcdefghijk\xF0\x9F\x98\x80", "--set",
                                  "1013=key\xF0\x9F\x98\x80", "merchantScanPay"});
    const std::string title =
        "field 1018 holds U+1F600 at character 12, which code page 936 cannot represent, so "
        "orderTitle is sent as an empty text";
    // For devKey the warning says "a character" and does not give the code point, so nothing of
    // the secret field is revealed.
    const std::string key =
        "field 1013 holds a character at character 4, which code page 936 cannot represent, so "
        "devKey is sent as an empty text";
    EXPECT_NE(result.err.find("warning: " + title + "\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("warning: " + key + "\n"), std::string::npos) << result.err;
    const auto lines = TranscriptLines(transcript());
    ASSERT_EQ(lines.size(), 1u);
    // Both warnings are also recorded in the transcript line.
    EXPECT_EQ(lines[0]["warnings"].size(), 2u);

    SetEnvironment("TAVORELIX_SIM_FAULT_BAD_TEXT", "1");
    // With the bad-text drill, the narrow answer holds bytes that code page 936 rejects. The
    // output box is then empty, and the warning gives the byte offset.
    const RunResult bad = run({"--transcript", transcript().string(), "orderQueryA"});
    ClearEnvironment("TAVORELIX_SIM_FAULT_BAD_TEXT");
    const auto all = TranscriptLines(transcript());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]["answerText"], "");
    const std::string answer = DecodeBase64(all[1]["answerBytes"].asString());
    const std::size_t at = answer.find("\x81\x7F\xFF");
    ASSERT_NE(at, std::string::npos);
    std::string offset = std::to_string(at);
    // Adds one thousands comma (1234 → "1,234"), which covers any offset below a million.
    if (offset.size() > 3) offset.insert(offset.size() - 3, ",");
    const std::string told = "the answer is not valid code page 936 text at byte " + offset +
                             ", so the output box is empty";
    EXPECT_EQ(all[1]["warnings"][0], told);
    EXPECT_NE(bad.err.find("warning: " + told), std::string::npos) << bad.err;
}

// Warnings must not depend on recording. Standard error and status must be the same with and
// without --transcript.
TEST_F(Runner, WarnsTheSameWithoutATranscript) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* faultVariable;
    };
    const Case kCases[] = {
        {"a UTF-16 request",
         {"--set", "1018=\xE4\xB8\x8A\xF0\x9F\x98\x80", "merchantScanPay"},
         nullptr},
        {"a narrow request",
         {"--set", "1018=\xE4\xB8\x8A\xF0\x9F\x98\x80", "merchantScanPaySyncA"},
         nullptr},
        {"a narrow answer that is not code page 936",
         {"orderQueryA"},
         "TAVORELIX_SIM_FAULT_BAD_TEXT"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The fault variable stays set for both runs and is cleared right after them.
        if (c.faultVariable != nullptr) SetEnvironment(c.faultVariable, "1");
        std::vector<std::string> recorded = {"--transcript", transcript().string()};
        recorded.insert(recorded.end(), c.args.begin(), c.args.end());
        const RunResult withTranscript = run(recorded);
        const RunResult without = run(c.args);
        if (c.faultVariable != nullptr) ClearEnvironment(c.faultVariable);
        EXPECT_NE(withTranscript.err.find("warning: "), std::string::npos) << withTranscript.err;
        EXPECT_EQ(without.err, withTranscript.err);
        EXPECT_EQ(without.status, withTranscript.status);
    }
}

// Five presses in a row on the real clock must still produce five different serial numbers.
TEST_F(Runner, BackToBackPressesOnTheSystemClockNeverShareASerialNumber) {
    const RunResult result =
        run({"--transcript", transcript().string(), "merchantScanPaySyncA", "merchantScanPaySyncA",
             "merchantScanPaySyncA", "merchantScanPaySyncA", "merchantScanPaySyncA"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::set<std::string> serials;
    for (const auto& line : TranscriptLines(transcript())) {
        serials.insert(line["merchantOrderNo"].asString());
        EXPECT_EQ(line["answerText"].asString().find("1004"), std::string::npos);
    }
    EXPECT_EQ(serials.size(), 5u);
}

TEST_F(Runner, TheTranscriptSettingNamesTheDefaultTranscript) {
    // A relative transcript name in the user settings is found next to that settings file.
    m_folder.write("user/settings.json", "{\"transcript\": \"from-settings.jsonl\"}");
    const RunResult result = run({"getVersion"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto lines = TranscriptLines(m_folder.path() / "user" / "from-settings.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["command"], "getVersion");
}

}  // namespace
