// --diff: presses paired in order, requests byte for byte and by member,
// answers member by member with scenario paths, ignored members left out at
// any depth, secrets never shown; and two runs of one scenario on the
// stand-in compared through the runner.
#include <gtest/gtest.h>
#include <json/reader.h>

#include "Base64.h"
#include "RunnerFixture.h"
#include "SystemText.h"
#include "TranscriptDiff.h"
#include "WholeFile.h"

namespace tavo::test_support {
namespace {

using conformance::DiffOptions;
using conformance::DiffTranscripts;
using conformance::WriteDiff;

// Builds one transcript line: command and answer text, and for a press with a request the cp936
// encoding name and the request as base64, otherwise both null; fault is always null here.
Json::Value Line(const std::string& command, const std::string& answerText,
                 const std::optional<std::string>& request = std::nullopt) {
    Json::Value line(Json::objectValue);
    line["command"] = command;
    line["answerText"] = answerText;
    // requestEncoding and request are set from the same condition, so a line carries both or
    // neither.
    line["requestEncoding"] = request ? Json::Value("cp936") : Json::Value(Json::nullValue);
    line["request"] =
        request ? Json::Value(record::EncodeBase64(*request)) : Json::Value(Json::nullValue);
    line["fault"] = Json::Value(Json::nullValue);
    return line;
}

// Compares two transcripts with the given member names or paths ignored and the second DiffOptions
// member empty, returning the printed report.
std::string Diff(const std::vector<Json::Value>& a, const std::vector<Json::Value>& b,
                 std::set<std::string> ignored = {}) {
    return WriteDiff(DiffTranscripts(a, b, DiffOptions{std::move(ignored), {}}));
}

// Arrays are compared index by index: refunds[0] matches on both sides and gives no line,
// refunds[1].amount differs, and refunds[2] exists only in B, shown as (absent) on A, as are the
// members n and x found on one side only; the summary counts 4 differences in 1 of 1 presses.
TEST(TranscriptDiff, AnswersAreComparedMemberByMemberWithScenarioPaths) {
    const std::string diff =
        Diff({Line("orderQueryA", R"({"refunds":[{"amount":"30"},{"amount":"30"}],"n":1})")},
             {Line("orderQueryA", R"({"refunds":[{"amount":"30"},{"amount":"40"},{}],"x":true})")});
    EXPECT_EQ(diff,
              "press 1 (orderQueryA) answer n: A 1, B (absent)\n"
              "press 1 (orderQueryA) answer refunds[1].amount: A \"30\", B \"40\"\n"
              "press 1 (orderQueryA) answer refunds[2]: A (absent), B {}\n"
              "press 1 (orderQueryA) answer x: A (absent), B true\n"
              "4 differences in 1 of 1 presses (A 1, B 1)\n");
}

// "time" is ignored both at the top and inside each refunds element, and "merchantTradeSN" inside
// the request, which leaves no difference at all; taking merchantTradeSN out of the set brings its
// request line back.
TEST(TranscriptDiff, IgnoredMembersAreLeftOutAtAnyDepth) {
    const std::vector<Json::Value> a = {
        Line("orderQuery", R"({"time":"1","refunds":[{"time":"2","amount":"3"}]})",
             "{\"merchantTradeSN\" : \"1\"}")};
    const std::vector<Json::Value> b = {
        Line("orderQuery", R"({"time":"9","refunds":[{"time":"8","amount":"3"}]})",
             "{\"merchantTradeSN\" : \"2\"}")};
    EXPECT_EQ(Diff(a, b, {"time", "merchantTradeSN"}), "no differences in 1 presses (A 1, B 1)\n");
    EXPECT_NE(Diff(a, b, {"time"}).find("request merchantTradeSN: A \"1\", B \"2\""),
              std::string::npos);
}

// A path names one member from the top of a request or an answer; "[]"
// stands for every index, "[N]" for one.
TEST(TranscriptDiff, IgnoredPathsLeaveOutTheMembersAtThem) {
    // Without ignores there are three differences: amount at the top and the amount inside each of
    // the two refunds elements.
    const std::vector<Json::Value> a = {
        Line("orderQueryA", R"({"amount":"1","refunds":[{"amount":"30"},{"amount":"30"}]})")};
    const std::vector<Json::Value> b = {
        Line("orderQueryA", R"({"amount":"2","refunds":[{"amount":"40"},{"amount":"50"}]})")};
    const std::string top = "press 1 (orderQueryA) answer amount: A \"1\", B \"2\"\n";
    const std::string first =
        "press 1 (orderQueryA) answer refunds[0].amount: A \"30\", B \"40\"\n";
    const std::string second =
        "press 1 (orderQueryA) answer refunds[1].amount: A \"30\", B \"50\"\n";
    // "refunds[].amount" drops both element lines and keeps the top one, "refunds[1].amount" drops
    // only the second, a misspelt path drops nothing, and a bare name drops all three at any
    // depth.
    const struct Case {
        const char* name;
        std::set<std::string> ignored;
        std::string lines;
    } kCases[] = {
        {"nothing", {}, top + first + second},
        {"every element's member", {"refunds[].amount"}, top},
        {"one element's member", {"refunds[1].amount"}, top + first},
        {"a path that is not there", {"refund[].amount"}, top + first + second},
        {"the name at any depth", {"amount"}, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string diff = Diff(a, b, c.ignored);
        // The differences, without the summary line after them.
        const std::size_t summary = diff.rfind('\n', diff.size() - 2);
        EXPECT_EQ(summary == std::string::npos ? "" : diff.substr(0, summary + 1), c.lines);
    }
}

// Builds one getVersion line per id; an empty id leaves the line without a run member, as an older
// transcript has.
std::vector<Json::Value> Runs(const std::vector<const char*>& ids) {
    std::vector<Json::Value> lines;
    for (const char* id : ids) {
        Json::Value line = Line("getVersion", "{}");
        if (*id != '\0') line["run"] = id;
        lines.push_back(line);
    }
    return lines;
}

TEST(TranscriptDiff, RunsAreSplitByTheirIdsAndPickedByIdIndexOrTheLast) {
    // Two runners that wrote to one file at once, line by line in turn; the
    // lines of an older transcript without ids are one run of their own.
    const std::vector<conformance::TranscriptRun> runs =
        conformance::SplitRuns(Runs({"", "2026-a1", "2026-b2", "2026-a1", "", "2026-c3"}));
    // The six lines form four runs: the two id-less lines together, the two lines with the id
    // ending in a1 together although a b2 line lies between them, then b2, then c3.
    ASSERT_EQ(runs.size(), 4U);
    EXPECT_EQ(runs[0].lines.size(), 2U);
    EXPECT_EQ(runs[1].id, "2026-a1");
    EXPECT_EQ(runs[1].lines.size(), 2U);
    // A pick is empty (the last run), a 1-based number from the start, a negative number from the
    // end (-1 the last, -4 the first of four), a whole id, or a prefix that only one id has; a
    // shared prefix, zero, a number beyond the four runs or an unknown id gives no run and the
    // error shown.
    const struct Case {
        const char* which;
        std::optional<std::size_t> run;
        std::string error;
    } kCases[] = {
        {"", 3, ""},
        {"-1", 3, ""},
        {"-4", 0, ""},
        {"1", 0, ""},
        {"3", 2, ""},
        {"2026-b2", 2, ""},
        {"2026-c", 3, ""},
        {"2026-", std::nullopt, "more than one run id starts with \"2026-\""},
        {"-5", std::nullopt, "there is no run -5: the file holds 4 runs"},
        {"0", std::nullopt, "there is no run 0: the file holds 4 runs"},
        {"nope", std::nullopt, "no run id is or starts with \"nope\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.which);
        std::string error;
        // PickRun returns the picked run's zero-based index, or nullopt with error filled in.
        EXPECT_EQ(conformance::PickRun(runs, c.which, error), c.run);
        EXPECT_EQ(error, c.error);
    }
}

TEST(TranscriptDiff, PressesPairInOrderAndAMissingOneIsADifference) {
    // Each case checks only the first report line: a press found on one side only shows (no press)
    // on the other, a changed command is its own difference, answers that are not JSON are
    // compared whole, and requests byte for byte, so 11 and 9 bytes holding the same member first
    // part at zero-based byte 4, where a space meets ':'.
    const struct Case {
        const char* what;
        std::vector<Json::Value> a;
        std::vector<Json::Value> b;
        std::string lines;
    } kCases[] = {
        {"a press only in A",
         {Line("getVersion", "{}"), Line("revoke", "{}")},
         {Line("getVersion", "{}")},
         "press 2 (revoke) press: A \"revoke\", B (no press)\n"},
        {"a press only in B",
         {},
         {Line("Refund", "{}")},
         "press 1 (Refund) press: A (no press), B \"Refund\"\n"},
        {"another command",
         {Line("revoke", "{}")},
         {Line("revokeA", "{}")},
         "press 1 (revoke) command: A \"revoke\", B \"revokeA\"\n"},
        {"answers that are not JSON",
         {Line("revoke", "ok")},
         {Line("revoke", "no")},
         "press 1 (revoke) answer: A \"ok\", B \"no\"\n"},
        {"the same members in another layout",
         {Line("revokeA", "{}", "{\"a\" : \"1\"}")},
         {Line("revokeA", "{}", "{\"a\":\"1\"}")},
         "press 1 (revokeA) request: A 11 bytes, first differing at byte 4, B 9 bytes, first "
         "differing at byte 4\n"},
        {"a request that is no JSON",
         {Line("revokeA", "{}", "x")},
         {Line("revokeA", "{}", "y")},
         "press 1 (revokeA) request: A 1 bytes, first differing at byte 0, B 1 bytes, first "
         "differing at byte 0\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string diff = Diff(c.a, c.b);
        // find('\n') + 1 keeps the first line together with its newline.
        EXPECT_EQ(diff.substr(0, diff.find('\n') + 1), c.lines);
    }
}

// A transcript may hold any text in its commands and member names; the
// report still has one line for each difference.
TEST(TranscriptDiff, ALineBreakInACommandOrMemberNameIsEscapedInItsLine) {
    EXPECT_EQ(Diff({Line("re\nvoke", R"({"a\nb":1,"c\u0001":1})")},
                   {Line("re\nvoke", R"({"a\nb":2,"c\u0001":2})")}),
              "press 1 (re\\nvoke) answer a\\nb: A 1, B 2\n"
              "press 1 (re\\nvoke) answer c\\u0001: A 1, B 2\n"
              "2 differences in 1 of 1 presses (A 1, B 1)\n");
}

// Each key has sixteen characters and shows as sixteen asterisks, both under devKey in the request
// and where the answer echoes it under an ordinary member name.
TEST(TranscriptDiff, SecretsAreMaskedInTheirMembersAndWhereverElseTheyAppear) {
    const std::string keyA = "A7C3E19B5D28F04A";
    const std::string keyB = "0000111122223333";
    const std::string diff =
        Diff({Line("revokeA", "{\"echo\":\"" + keyA + "\"}", "{\"devKey\" : \"" + keyA + "\"}")},
             {Line("revokeA", "{\"echo\":\"" + keyB + "\"}", "{\"devKey\" : \"" + keyB + "\"}")});
    // Neither key may appear anywhere in the report, on either side.
    EXPECT_EQ(diff.find(keyA), std::string::npos) << diff;
    EXPECT_EQ(diff.find(keyB), std::string::npos) << diff;
    EXPECT_NE(diff.find("request devKey: A \"****************\", B \"****************\""),
              std::string::npos)
        << diff;
    EXPECT_NE(diff.find("answer echo: A \"****************\", B \"****************\""),
              std::string::npos)
        << diff;
}

// A kill in the middle of a write can cut a line: it is left out and named,
// wherever it stands, and the presses around it are still read.
TEST(TranscriptDiff, CutLinesAreLeftOutWhereverTheyStand) {
    // a is a whole line; b nests escaped quotes and a brace inside answerText, so only a real JSON
    // read finds where it ends; cut stops in the middle of a string.
    const std::string a = R"({"command":"getVersion"})";
    const std::string b = R"({"command":"revokeA","answerText":"{\"a\":\"{\\\"x\"}"})";
    const std::string cut = R"({"command":"refundA","answerText":"{\"resu)";
    const struct Case {
        const char* name;
        std::string contents;
        std::vector<std::size_t> cutLines;
        std::vector<std::string> commands;
    } kCases[] = {
        {"at the end", a + "\n" + cut, {2}, {"getVersion"}},
        {"a whole object without its line end at the end", a + "\n" + b, {2}, {"getVersion"}},
        {"in the middle, ended by the run after it",
         a + "\n" + cut + "\n" + b + "\n",
         {2},
         {"getVersion", "revokeA"}},
        {"in the middle, a run's line appended onto it",
         a + "\n" + cut + b + "\n",
         {2},
         {"getVersion", "revokeA"}},
        {"in the middle and at the end", cut + "\r\n" + a + "\n" + cut, {1, 3}, {"getVersion"}},
        {"none", a + "\n\n" + b + "\n", {}, {"getVersion", "revokeA"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        std::string error;
        std::vector<std::size_t> cutLines;
        // On success the lines come back, and the numbers of the cut lines are reported through
        // the optional third argument.
        const auto lines =
            conformance::ReadTranscriptLines(folder.write("t.jsonl", c.contents), error, &cutLines);
        ASSERT_TRUE(lines) << error;
        EXPECT_EQ(cutLines, c.cutLines);
        std::vector<std::string> commands;
        for (const Json::Value& line : *lines) commands.push_back(line["command"].asString());
        EXPECT_EQ(commands, c.commands);
    }
}

// A line that is whole but no transcript line is still refused: only what a
// cut write leaves is forgiven.
TEST(TranscriptDiff, AWholeLineThatIsNoTranscriptLineIsStillRefused) {
    for (const char* contents :
         {"{\"command\":\"a\"}\n{\"command\":1}\n", "{\"command\":\"a\"}\n{\"command\":\"b\"} x\n",
          "{\"command\":\"a\"}\nnope{\"command\":\"b\"}\n"}) {
        SCOPED_TRACE(contents);
        TemporaryFolder folder;
        std::string error;
        std::vector<std::size_t> cutLines;
        EXPECT_FALSE(
            conformance::ReadTranscriptLines(folder.write("t.jsonl", contents), error, &cutLines));
        EXPECT_EQ(error.rfind("2: not a transcript line", 0), 0u) << error;
        EXPECT_TRUE(cutLines.empty());
    }
}

// The runner fixture gives each test the m_folder and run() used below.
class TranscriptDiffRuns : public Runner {};

TEST_F(TranscriptDiffRuns, ACutLineIsNamedOnStandardErrorAndTheRestIsCompared) {
    const std::string whole = R"({"command":"getVersion","answerText":"1"})";
    const std::string a = tavo::text::PathToUtf8(m_folder.write(
        "a.jsonl", whole + "\n" + R"({"command":"re)" + "\n" + whole + "\n" + R"({"comm)"));
    const std::string b =
        tavo::text::PathToUtf8(m_folder.write("b.jsonl", whole + "\n" + whole + "\n"));
    const RunResult result = run({"--diff", a, b}, false);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "no differences in 2 presses (A 2, B 2)\n");
    EXPECT_EQ(result.err, a + ":2: a cut line (no line end), left out\n" + a +
                              ":4: a cut line (no line end), left out\n");
}

// Two runs of one scenario that differ only in paymentAmount, 100 against 60, each written with
// secrets shown to its own transcript.
TEST_F(TranscriptDiffRuns, TwoRunsOfOneScenarioWithDifferentAnswersDiffer) {
    const std::string scenario = tavo::text::PathToUtf8(m_folder.write("pay.json", R"({
        "steps": [
          { "name": "pay", "press": "merchantScanPaySyncA", "capture": { "1008": "platformOrderNo" } },
          { "name": "query", "press": "orderQueryA" }
        ] })"));
    const std::string a = tavo::text::PathToUtf8(m_folder.path() / "a.jsonl");
    const std::string b = tavo::text::PathToUtf8(m_folder.path() / "b.jsonl");
    ASSERT_EQ(run({"--scenario", scenario, "--set", "orderAmount=100", "--set", "paymentAmount=100",
                   "--show-secrets", "--transcript", a})
                  .status,
              0);
    ASSERT_EQ(run({"--scenario", scenario, "--set", "orderAmount=100", "--set", "paymentAmount=60",
                   "--show-secrets", "--transcript", b})
                  .status,
              0);

    // A transcript compared with itself has no differences and exits with 0.
    const RunResult same = run({"--diff", a, a}, false);
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    EXPECT_EQ(same.out, "no differences in 2 presses (A 2, B 2)\n");

    // These members can differ from run to run; with them left out the paymentAmount difference
    // remains and the exit status is 3.
    const std::vector<std::string> ignore = {"--ignore", "merchantTradeSN", "--ignore",
                                             "time",     "--ignore",        "platformOrderNo",
                                             "--ignore", "queryCond"};
    std::vector<std::string> args = {"--diff", a, b};
    args.insert(args.end(), ignore.begin(), ignore.end());
    const RunResult differ = run(args, false);
    EXPECT_EQ(differ.status, 3) << differ.out << differ.err;
    EXPECT_NE(differ.out.find("press 1 (merchantScanPaySyncA) request paymentAmount: A \"100\", "
                              "B \"60\"\n"),
              std::string::npos)
        << differ.out;
    EXPECT_NE(differ.out.find("press 2 (orderQueryA) answer "), std::string::npos) << differ.out;
    EXPECT_EQ(differ.out.find("merchantTradeSN"), std::string::npos) << differ.out;
    // Written unmasked, shown masked.
    EXPECT_EQ(differ.out.find(kDevKey), std::string::npos);
    EXPECT_NE(differ.out.find(" of 2 presses (A 2, B 2)\n"), std::string::npos);
}

// Two runs of one scenario appended to one file: the last of each side is
// compared unless another is picked, and standard error says which. What
// differs on every run (the serial numbers, the platform's numbers and
// times) is left out unless asked for.
TEST_F(TranscriptDiffRuns, OneRunOfEachFileIsComparedWithoutWhatDiffersOnEveryRun) {
    // Three runs appended to one file with paymentAmount 100, 100 and 60 give six lines, two
    // presses per run.
    const std::string scenario = tavo::text::PathToUtf8(m_folder.write("pay.json", R"({
        "steps": [
          { "name": "pay", "press": "merchantScanPaySyncA", "capture": { "1008": "platformOrderNo" } },
          { "name": "query", "press": "orderQueryA" }
        ] })"));
    const std::string both = tavo::text::PathToUtf8(m_folder.path() / "both.jsonl");
    for (const char* amount : {"100", "100", "60"}) {
        ASSERT_EQ(run({"--scenario", scenario, "--set", "orderAmount=100", "--set",
                       std::string("paymentAmount=") + amount, "--transcript", both})
                      .status,
                  0);
    }
    ASSERT_EQ(TranscriptLines(both).size(), 6U);
    const std::string note = both + ": comparing run ";
    // Without options, each side takes the last run, so the file is compared with itself; run 1
    // against run -2 (the second of three) differ only in default-ignored members until
    // --no-default-ignores shows the serial numbers; run 1 against the last shows the amount.
    // Standard error names the run picked on each side.
    const struct Case {
        const char* name;
        std::vector<std::string> options;
        int status;
        std::vector<std::string> out;  // lines or parts of lines printed
        std::vector<std::string> err;
    } kCases[] = {
        {"the last of each",
         {},
         0,
         {"no differences in 2 presses (A 2, B 2)\n"},
         {note, ", the last of 3 runs (2 presses; --run-a picks another)\n",
          "(2 presses; --run-b picks another)\n"}},
        {"two runs alike but for their serial numbers and times",
         {"--run-a", "1", "--run-b", "-2"},
         0,
         {"no differences in 2 presses (A 2, B 2)\n"},
         {", number 1 of 3 runs (2 presses; --run-a picks another)\n",
          ", number 2 of 3 runs (2 presses; --run-b picks another)\n"}},
        {"the same with what differs on every run",
         {"--run-a", "1", "--run-b", "-2", "--no-default-ignores"},
         3,
         // The serial numbers differ on every run; the platform's numbers
         // and times whenever the runs meet another database or second.
         {"press 1 (merchantScanPaySyncA) request merchantTradeSN: A \"",
          "press 2 (orderQueryA) answer merchantTradeSN: A \""},
         {}},
        {"another run's amount",
         {"--run-a", "1"},
         3,
         {"press 1 (merchantScanPaySyncA) request paymentAmount: A \"100\", B \"60\"\n"},
         {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--diff", both, both};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult result = run(args, false);
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        for (const std::string& part : c.out)
            EXPECT_NE(result.out.find(part), std::string::npos) << result.out;
        for (const std::string& part : c.err)
            EXPECT_NE(result.err.find(part), std::string::npos) << result.err;
        // Unless the default ignores were turned off, no default-ignored member may show up as "
        // name:" in the output.
        if (c.options.empty() || c.options.back() != "--no-default-ignores") {
            for (const std::string_view member : conformance::kDefaultIgnored)
                EXPECT_EQ(result.out.find(" " + std::string(member) + ":"), std::string::npos);
        }
    }
}

// The page's example, run as it is written: its output is the one the page
// shows, whatever second each run falls in.
TEST_F(TranscriptDiffRuns, TheDocumentedExampleGivesTheDocumentedOutput) {
    // The expected output is the page's text after the documented command line, up to the next ```
    // fence.
    const support::FileContents page = support::ReadWholeFile(TAVO_CERTIFYING_PAGE);
    ASSERT_TRUE(page);
    const std::string command = "$ tavoRelixCli --diff a.jsonl b.jsonl\n";
    const std::size_t from = page.bytes->find(command);
    ASSERT_NE(from, std::string::npos);
    const std::size_t begin = from + command.size();
    const std::string documented =
        page.bytes->substr(begin, page.bytes->find("```", begin) - begin);
    const std::string a = tavo::text::PathToUtf8(m_folder.path() / "a.jsonl");
    const std::string b = tavo::text::PathToUtf8(m_folder.path() / "b.jsonl");
    // The refund example is run with refund 30 into a and 40 into b; the diff must then print the
    // page's text exactly, exit with 3 and write nothing to standard error.
    for (const auto& [refund, file] : {std::pair{"30", a}, std::pair{"40", b}}) {
        ASSERT_EQ(run({"--scenario", TAVO_REFUND_EXAMPLE, "--var", std::string("refund=") + refund,
                       "--transcript", file})
                      .status,
                  0);
    }
    const RunResult result = run({"--diff", a, b}, false);
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_EQ(result.out, documented);
    EXPECT_EQ(result.err, "");
}

// Wrong usage and unreadable or malformed transcripts all exit with 2 and name the problem on
// standard error; good.jsonl holds a single run, so --run-b -2 is out of range.
TEST_F(TranscriptDiffRuns, WrongUsageOrAFileThatIsNoTranscriptExitsTwo) {
    const std::string good =
        tavo::text::PathToUtf8(m_folder.write("good.jsonl", "{\"command\":\"revoke\"}\n"));
    const std::string bad =
        tavo::text::PathToUtf8(m_folder.write("bad.jsonl", "{\"command\":\"revoke\"}\nnope\n"));
    const struct Case {
        std::vector<std::string> args;
        std::string says;
    } kCases[] = {
        {{"--diff", good}, "--diff wants two files"},
        {{"--diff", good, good, "getVersion"}, "--diff compares two transcripts"},
        {{"--diff", good, good, "--check-library"}, "--diff compares two transcripts"},
        {{"--ignore", "time", "getVersion"}, "--ignore needs --diff"},
        {{"--diff", good, good, "--ignore="}, "--ignore wants a member name"},
        {{"--diff", good, good, "--set", "paymentAmount=1"}, "--set is not used by --diff"},
        {{"--diff", good, good, "--profile", "nope"}, "--profile is not used by --diff"},
        {{"--diff", good, good, "--bail"}, "--bail needs a --scenario"},
        {{"--diff", good, good, "--run-b", "-2"},
         "--run-b -2: " + good + ": there is no run -2: the file holds 1 run\n"},
        {{"--diff", good, bad}, "bad.jsonl:2: not a transcript line"},
        {{"--diff", good, tavo::text::PathToUtf8(m_folder.path() / "none.jsonl")},
         "none.jsonl: cannot be read"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.says);
        const RunResult result = run(c.args, false);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace tavo::test_support
