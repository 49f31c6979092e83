// Scenario runs: expectations of each kind, captures, retries, data files,
// --bail, the reports, and every way a scenario file can be wrong.
#include <gtest/gtest.h>

#include <regex>

#include "RunnerFixture.h"
#include "Sha256.h"
#include "SystemText.h"
#include "TextConversion.h"

namespace {

using namespace tavo::test_support;

// Drives the command-line runner through scenario files and checks its exit status, standard
// error, standard output, transcript and its JUnit and HTML reports. The Scenarios fixture builds
// on Runner: write puts a file into the test's folder and returns its path, cannedAnswer stores an
// answer for orderQueryA and points TAVORELIX_SIM_ANSWERS at the answers folder, and
// expectOnCannedAnswer splices an expect object as raw JSON text into a one-step scenario before
// calling run. Most tests walk a table of cases under SCOPED_TRACE, reusing the same file names
// from case to case. The statuses expected are 0 when every step passed, 3 when a step failed or
// was in error, 2 for a malformed scenario or data file, 4 when the library crashed or its host
// ended, and 1 when the library could not be loaded.
class Scenarios : public Runner {
  protected:
    // Returns the path as a string so it can go straight into run's argument list; the name may
    // hold subfolders, as "suite/sub/c.json" does below.
    std::string write(const std::string& name, const std::string& text) {
        return m_folder.write(name, text).string();
    }
    // A scenario of one step pressing orderQueryA, which answers the canned text.
    RunResult expectOnCannedAnswer(const std::string& answer, const std::string& expect,
                                   std::vector<std::string> args = {}) {
        // The answer has to be in place before run, because run is what presses orderQueryA and
        // reads it.
        cannedAnswer(answer);
        // The expect text is joined in unparsed, so it must be one complete JSON value: {"s":
        // "PAID"} gives ..."expect": {"s": "PAID"}}]}.
        const std::string file = write(
            "s.json", R"({"name": "canned", "steps": [{"name": "query", "press": "orderQueryA",
                "expect": )" +
                          expect + "}]}");
        // Extra arguments such as --var come first and --scenario with the file last; args is
        // taken by value, so the caller's vector is left as it was.
        args.insert(args.end(), {"--scenario", file});
        return run(args);
    }
    void cannedAnswer(const std::string& answer) {
        // Each call writes the same file name, so the latest call decides what orderQueryA answers
        // in the next run.
        m_folder.write("answers/orderQueryA.answer", answer);
        // The variable names the folder, not the file: the file's own name, orderQueryA.answer
        // here and orderQuery.answer in the retry test, ties the answer to the entry that is
        // pressed.
        SetEnvironment("TAVORELIX_SIM_ANSWERS", (m_folder.path() / "answers").string());
    }
};

// One answer serves every expectation case: a code string of four zeros, a whole number, a decimal
// written with a trailing zero, a boolean, a null, an object holding an array of two objects, and
// a status string. Because 1.50 is kept as written, cases can show that plain equality compares
// the answer's own JSON text, so "1.5" fails against it while the numeric operators accept it.
const std::string kCanned =
    R"({"resultCode": "0000", "n": 100, "f": 1.50, "yes": true, "none": null,)"
    R"( "data": {"items": [{"id": "x1"}, {"id": "x2"}]}, "s": "PAID"})";

// Each case runs its own one-step scenario against kCanned, then checks the status, the step's
// verdict line naming the entry, the exact failure line and the totals.
TEST_F(Scenarios, EachExpectationKindHoldsOrFailsWithWhatTheAnswerHeld) {
    struct Case {
        const char* name;
        std::string expect;
        const char* failure;  // null when the expectation holds
    };
    // An index past the end is no member: data.items holds two elements, so data.items[1].id is
    // "x2" and data.items[2].id is reported as holding nothing. A leading @ checks a field instead
    // of an answer path, by number or by name; both of these cases show their field holding "1".
    const Case kCases[] = {
        {"a string member exactly", R"({"s": "PAID"})", nullptr},
        {"a string member differs", R"({"s": "PAI"})",
         "s: expected \"PAI\", the answer holds \"PAID\""},
        {"a number by its JSON text", R"({"n": "100"})", nullptr},
        {"a number as the answer wrote it", R"({"f": "1.50"})", nullptr},
        {"a number differently written", R"({"f": "1.5"})",
         "f: expected \"1.5\", the answer holds 1.50"},
        {"a boolean", R"({"yes": "true"})", nullptr},
        {"a null", R"({"none": "null"})", nullptr},
        {"a nested member of an array element", R"({"data.items[1].id": "x2"})", nullptr},
        {"an element beyond the array", R"({"data.items[2].id": "x3"})",
         "data.items[2].id: expected \"x3\", the answer holds nothing (no such member)"},
        {"an object is no value", R"({"data": "x"})",
         "data: expected \"x\", the answer holds an object"},
        {"a regex match", R"({"s": {"matches": "^PA"}})", nullptr},
        {"a regex mismatch", R"({"resultCode": {"matches": "^[1-9]"}})",
         "resultCode: expected a match of /^[1-9]/, the answer holds \"0000\""},
        {"present", R"({"data.items": {"present": true}})", nullptr},
        {"present but missing", R"({"qrCode": {"present": true}})",
         "qrCode: expected to be present, the answer holds nothing (no such member)"},
        {"absent", R"({"qrCode": {"present": false}})", nullptr},
        {"absent but there", R"({"n": {"present": false}})",
         "n: expected to be absent, the answer holds 100"},
        {"a field by id", R"({"@1007": "1"})", nullptr},
        {"a field by name", R"({"@paymentAmount": "2"})",
         "@paymentAmount: expected \"2\", the field holds \"1\""},
    };
    for (const Case& c : kCases) {
        // SCOPED_TRACE tags any failed check with the case's name, since every case reaches the
        // same assertions.
        SCOPED_TRACE(c.name);
        const RunResult result = expectOnCannedAnswer(kCanned, c.expect);
        // A holding expectation needs status 0, a "passed:" line naming the step and its entry,
        // and totals of one passed.
        if (c.failure == nullptr) {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_NE(result.err.find("passed: query (orderQueryA, "), std::string::npos);
            EXPECT_NE(result.err.find("\n1 passed, 0 failed, 0 skipped\n"), std::string::npos);
        } else {
            EXPECT_EQ(result.status, 3);
            EXPECT_NE(result.err.find("failed: query (orderQueryA, "), std::string::npos);
            // The failure text is searched with a newline and two spaces before it and a newline
            // after it, so it must be a whole line: a longer message that only began with it would
            // not match.
            EXPECT_NE(result.err.find("\n  " + std::string(c.failure) + "\n"), std::string::npos)
                << result.err;
            EXPECT_NE(result.err.find("\n0 passed, 1 failed, 0 skipped\n"), std::string::npos);
        }
    }
}

// Every operator with a case where it holds and one where it fails, and
// expected numbers and booleans compared by their JSON text.
TEST_F(Scenarios, EachOperatorHoldsOrFailsWithWhatTheAnswerHeld) {
    struct Case {
        const char* name;
        std::string expect;
        const char* failure;  // null when every condition holds
        // Extra arguments for the run, used where an operand is a template that a --var fills in.
        std::vector<std::string> args;
    };
    // Plain values compare as text, but the operators <, <=, > and >= compare as decimals: "1.5"
    // and 1.500 both equal 1.50 there, so the case with both bounds holds. With several operators
    // the one that fails is reported: for n of 100, > 1 holds and < 50 fails. "0000" counts as the
    // number 0, so < 1 holds on it, while "PAID" is no number at all. A template that expands to
    // "ten" fails the step at run time with status 3, whereas a literal "ten" is refused as a
    // usage error in the malformed-scenario test. length applies to strings and arrays: "PAID" has
    // 4, data.items has 2, and the number 100 fails.
    const Case kCases[] = {
        {"a number", R"({"n": 100})", nullptr, {}},
        {"a number as the answer wrote it", R"({"f": 1.50})", nullptr, {}},
        {"a number written otherwise",
         R"({"f": 1.5})",
         "f: expected \"1.5\", the answer holds 1.50",
         {}},
        {"a boolean", R"({"yes": true})", nullptr, {}},
        {"a boolean that differs",
         R"({"yes": false})",
         "yes: expected \"false\", the answer holds true",
         {}},
        {"not", R"({"s": {"not": "FAILED"}})", nullptr, {}},
        {"not, but equal",
         R"({"s": {"not": "PAID"}})",
         "s: expected not \"PAID\", the answer holds \"PAID\"",
         {}},
        {"not, but missing",
         R"({"qrCode": {"not": "x"}})",
         "qrCode: expected not \"x\", the answer holds nothing (no such member)",
         {}},
        {"<", R"({"n": {"<": 101}})", nullptr, {}},
        {"<, but equal", R"({"n": {"<": 100}})", "n: expected < 100, the answer holds 100", {}},
        {"<= and >= of decimals written otherwise",
         R"({"f": {">=": "1.5", "<=": 1.500}})",
         nullptr,
         {}},
        {">", R"({"n": {">": 99.99}})", nullptr, {}},
        {"> a negative number", R"({"n": {">": -100}})", nullptr, {}},
        {">=, but less",
         R"({"f": {">=": 1.51}})",
         "f: expected >= 1.51, the answer holds 1.50",
         {}},
        {"all of the operators must hold",
         R"({"n": {">": 1, "<": 50}})",
         "n: expected < 50, the answer holds 100",
         {}},
        {"< on a string that is no number",
         R"({"s": {"<": 5}})",
         "s: expected < 5, the answer holds \"PAID\", which is not a number",
         {}},
        {"< on a number inside a string", R"({"resultCode": {"<": 1}})", nullptr, {}},
        {"< on an object",
         R"({"data": {"<": 1}})",
         "data: expected < 1, the answer holds an object",
         {}},
        {"< on a template that is no number",
         R"({"n": {"<": "{{limit}}"}})",
         "n: \"<\" wants a decimal number, and \"ten\" is none",
         {"--var", "limit=ten"}},
        {"< on a template", R"({"n": {"<": "{{limit}}"}})", nullptr, {"--var", "limit=1000"}},
        {"contains", R"({"s": {"contains": "AI"}})", nullptr, {}},
        {"contains, but not",
         R"({"s": {"contains": "X"}})",
         "s: expected to contain \"X\", the answer holds \"PAID\"",
         {}},
        {"the length of a string", R"({"s": {"length": 4}})", nullptr, {}},
        {"the length of an array", R"({"data.items": {"length": 2}})", nullptr, {}},
        {"a wrong length of an array",
         R"({"data.items": {"length": 3}})",
         "data.items: expected a length of 3, the answer holds an array of length 2",
         {}},
        {"the length of a number",
         R"({"n": {"length": 3}})",
         "n: expected a length of 3, the answer holds 100",
         {}},
        {"oneOf", R"({"resultCode": {"oneOf": ["1001", "0000"]}})", nullptr, {}},
        {"oneOf numbers", R"({"n": {"oneOf": [1, 100]}})", nullptr, {}},
        {"oneOf, but none",
         R"({"s": {"oneOf": ["A", "B"]}})",
         "s: expected one of \"A\", \"B\", the answer holds \"PAID\"",
         {}},
        {"matches and present as before, beside others",
         R"({"s": {"matches": "^P", "present": true, "length": 4}})",
         nullptr,
         {}},
    };
    // Only the status, the failure line and the totals are checked here; the step's verdict line
    // is left to the test above.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const RunResult result = expectOnCannedAnswer(kCanned, c.expect, c.args);
        if (c.failure == nullptr) {
            EXPECT_EQ(result.status, 0) << result.err;
        } else {
            EXPECT_EQ(result.status, 3);
            EXPECT_NE(result.err.find("\n  " + std::string(c.failure) + "\n"), std::string::npos)
                << result.err;
            EXPECT_NE(result.err.find("\n0 passed, 1 failed, 0 skipped\n"), std::string::npos);
        }
    }
}

// JsonCpp keeps members sorted by name; the reports keep the file's order.
TEST_F(Scenarios, ExpectationsAreReportedInTheFilesOrder) {
    // Four members, n with two operators; sorted by name they would come out as data.items[0].id,
    // f, n, s, so only keeping the file's order gives s, n, f, data.items[0].id.
    const RunResult result = expectOnCannedAnswer(
        kCanned, R"({"s": "x", "n": {"<": 1, "not": 100}, "f": "2", "data.items[0].id": "y"})");
    EXPECT_EQ(result.status, 3);
    // The two checks on n must also keep their order in the file: < before not.
    const std::vector<std::string> inOrder = {"\n  s: expected", "\n  n: expected < 1",
                                              "\n  n: expected not", "\n  f: expected",
                                              "\n  data.items[0].id: expected"};
    // Each search starts one character past the previous hit, so each line must be found after the
    // one before it.
    std::size_t at = 0;
    for (const std::string& line : inOrder) {
        const std::size_t found = result.err.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after " << at << "\n" << result.err;
        at = found + 1;
    }
}

// Where a variable's text comes from, and what each may use: the scenario's
// vars, replaced by --var, replaced by the data row's columns; a step's
// vars and captures for the steps after them.
TEST_F(Scenarios, VariablesComeFromTheScenarioTheCommandLineTheDataAndCaptures) {
    // The canned answer gives resultCode "0000" and data.items[0].id "x1". The second step builds
    // next as "0000-7-x1" from the captured code, the paymentAmount field (filled from amount, 7)
    // and the captured item, and its expectation "0000-{{amount}}-x1" expands to the same text.
    cannedAnswer(kCanned);
    // A backslash before {{ keeps the braces as text, so {{literal}} needs no variable and the
    // orderTitle field and its expectation hold the same words. Capture keys starting with $ set
    // variables for later steps; the capture test below also captures into fields.
    const std::string file = write("vars.json", R"({"name": "vars",
        "vars": {"status": "PAID", "amount": "7", "who": "nobody"},
        "fields": {"paymentAmount": "{{amount}}", "orderTitle": "\\{{literal}}"},
        "steps": [
          {"name": "query for {{who}}", "press": "orderQueryA",
           "expect": {"s": "{{status}}", "@paymentAmount": "{{amount}}",
                      "@orderTitle": "\\{{literal}}", "data.items[1].id": {"oneOf": ["{{who}}", "x2"]}},
           "capture": {"$code": "resultCode", "$item": "data.items[0].id"}},
          {"name": "uses {{code}}", "vars": {"next": "{{code}}-{{@paymentAmount}}-{{item}}"},
           "fields": {"platformOrderNo": "{{next}}"},
           "expect": {"@platformOrderNo": "0000-{{amount}}-x1"}}
        ]})");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> told;
    };
    // The CSV row sets who to "the row" and amount to 9, so the second step expects "0000-9-x1"
    // and paymentAmount also becomes 9, which keeps the step passing.
    const std::string csv = write("rows.csv", "who,amount\nthe row,9\n");
    // The amount here is a JSON number, 12, and "name" labels the row in the scenario's header
    // line as "row 1: first".
    const std::string json =
        write("rows.json", R"([{"name": "first", "who": "json", "amount": 12, "status": "PAID"}])");
    // With status=FAILED the first step fails, its captures are not taken and the second step
    // fails as well. The data row's who wins over --var who=cli. An unused variable only warns,
    // and the run still exits 0.
    const Case kCases[] = {
        {"the scenario's own", {}, 0, {"passed: query for nobody (", "passed: uses 0000 ("}},
        // The failed step captured nothing, so the template stays as written.
        {"--var replaces the scenario's",
         {"--var", "who=cli", "--var", "status=FAILED"},
         3,
         {"failed: query for cli (", "  s: expected \"FAILED\", the answer holds \"PAID\"\n",
          "failed: uses {{code}} ("}},
        {"a CSV row replaces --var",
         {"--var", "who=cli", "--data", csv},
         0,
         {"scenario: vars (row 1)\n", "passed: query for the row (", "passed: uses 0000 ("}},
        {"a JSON row, named",
         {"--data", json},
         0,
         {"scenario: vars (row 1: first)\n", "passed: query for json ("}},
        {"a variable nothing uses",
         {"--var", "unused=1"},
         0,
         {"warning: the variable \"unused\" (--var) is set but no template uses it\n"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Copied because c is const and the scenario arguments must be appended.
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--scenario", file});
        const RunResult result = run(args);
        EXPECT_EQ(result.status, c.status) << result.err;
        for (const std::string& told : c.told) {
            EXPECT_NE(result.err.find(told), std::string::npos) << told << "\n" << result.err;
        }
    }
}

// Each step may choose its own payment method and serial mode, a data row
// the method by a template; a word that is no method's fails its step.
TEST_F(Scenarios, AStepChoosesItsOwnPaymentMethod) {
    // The scenario's WXPay holds for its first step, the second step sets its own, and the third
    // takes the method from a variable. The answers show the method upper-cased, WXPay as WXPAY,
    // which is what the expectations compare with. autoSn is set on the first step only.
    const std::string file = write("methods.json", R"({"name": "methods",
        "fields": {"paymentAmount": "100", "orderAmount": "100"}, "payType": "WXPay",
        "steps": [
          {"name": "scenario's", "press": "merchantScanPay", "autoSn": true,
           "expect": {"payType": "WXPAY"}},
          {"name": "step's", "payType": "ALIPay", "press": "merchantScanPay",
           "expect": {"payType": "ALIPAY"}},
          {"name": "the variable's", "payType": "{{method}}", "press": "merchantScanPay",
           "expect": {"payType": {"oneOf": ["YLPAY"]}}}
        ]})");
    // YLPay through --var is one of the accepted spellings, so all three steps pass.
    RunResult result = run({"--var", "method=YLPay", "--scenario", file});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("\n3 passed, 0 failed, 0 skipped\n"), std::string::npos)
        << result.err;
    // unionpay is not an accepted method, so only the third step is in error, when its template
    // expands, and the run exits 3. The line shows 0.000 ms in the library because no press was
    // made. A literal bad method in the file is instead refused before any press, as the
    // malformed-scenario table shows.
    result = run({"--var", "method=unionpay", "--scenario", file});
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("error: the variable's (merchantScanPay, 0.000 ms in the library)\n"
                              "  \"payType\" wants WXPay, ALIPay, YLPay or none"),
              std::string::npos)
        << result.err;
}

// The time limit holds each press; 0 s is a limit no press keeps.
TEST_F(Scenarios, APressLongerThanMaxSecondsFailsItsStepWithTheTimeItTook) {
    // The second step's retry waits on a member the getVersion answer is not checked to hold, so
    // only the time limit can end it early.
    const std::string file = write("timed.json", R"({"steps": [
          {"name": "in time", "press": "getVersion", "maxSeconds": 3600},
          {"name": "too long", "press": "getVersion", "maxSeconds": 0,
           "retry": {"until": {"never": "so"}, "times": 3}}
        ]})");
    const RunResult result = run({"--scenario", file});
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("passed: in time ("), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("failed: too long ("), std::string::npos) << result.err;
    // "press 1" shows the time limit ends the step at its first press, and the retry's own failure
    // is never told (checked next).
    EXPECT_NE(result.err.find("\n  maxSeconds: press 1 took "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(" s in the library, more than 0 s\n"), std::string::npos);
    EXPECT_EQ(result.err.find("retry: still not so"), std::string::npos) << result.err;
}

// A folder runs its *.json files, its subfolders' too, in the byte order of
// their paths; one --scenario takes many files, as a shell's glob gives them.
TEST_F(Scenarios, FoldersAndManyFilesRunInOrder) {
    // A step with no name and a file with no "name", so the reports fall back on the file's name.
    const std::string step = R"({"steps": [{"press": "getVersion"}]})";
    write("suite/b.json", step);
    write("suite/a.json", step);
    write("suite/sub/c.json", step);
    // Files that do not end in .json are passed over inside a folder; the empty folder holds only
    // such a file.
    write("suite/notes.txt", "not a scenario");
    write("empty/notes.txt", "not a scenario");
    const std::string x = write("x.json", step);
    const std::string y = write("y.json", step);
    const std::string suite = (m_folder.path() / "suite").string();
    const std::string empty = (m_folder.path() / "empty").string();
    // --bail between the two --scenario options shows that one --scenario takes every path up to
    // the next option. The expected order is y.json, then the suite's a, b and sub/c by path, then
    // x.json: arguments keep their order, and only a folder's contents are sorted.
    RunResult result = run({"--scenario", y, suite, "--bail", "--scenario", x});
    EXPECT_EQ(result.status, 0) << result.err;
    std::size_t at = 0;
    // at moves to each hit without adding one, which is enough here because the names differ.
    for (const char* name : {"y.json", "a.json", "b.json", "c.json", "x.json"}) {
        const std::size_t found = result.err.find("scenario: " + std::string(name) + "\n", at);
        ASSERT_NE(found, std::string::npos) << name << "\n" << result.err;
        at = found;
    }
    // A folder with nothing to run refuses the whole run before any press: status 2, nothing on
    // standard output and no transcript, even though x.json alone could have run.
    result = run({"--transcript", transcript().string(), "--scenario", x, empty});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(
        result.err.find("tavoRelixCli: " + empty + ": a folder with no scenario (*.json) in it"),
        std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(std::filesystem::exists(transcript()));
}

TEST_F(Scenarios, AnAnswerThatIsNotJsonFailsEveryPathButFieldsStillWork) {
    // The answer "no json here" cannot be parsed, so every answer path fails, including "present":
    // false, which cannot be judged without a parsed answer. The field expectation reads no
    // answer, so @1007 still holds.
    const RunResult result = expectOnCannedAnswer(
        "no json here", R"({"resultCode": "0000", "s": {"present": false}, "@1007": "1"})");
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find("  resultCode: the answer is not JSON"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("  s: the answer is not JSON"), std::string::npos);
    // A holding expectation is not told, so the field's name never appears on standard error.
    EXPECT_EQ(result.err.find("@1007"), std::string::npos);
    // The reader's first error and its place, once; not its every report line.
    EXPECT_NE(result.err.find("  resultCode: the answer is not JSON (at byte 0: Syntax error: "
                              "value, object or array expected)\n"),
              std::string::npos)
        << result.err;
    // JsonCpp's formatted error report begins each error with "* Line"; finding none shows that
    // only the first error, with a byte offset, reaches the report.
    EXPECT_EQ(result.err.find("* Line"), std::string::npos) << result.err;
}

// An entry that gives a null pointer gave no text: every report says so,
// never that the console's own words in the output box are not JSON.
TEST_F(Scenarios, ANullAnswerIsToldAsNoTextInEveryReport) {
    // The first step checks an answer once; the second polls twice, so the missing text must also
    // be told for each poll.
    const std::string file = write("null.json", R"({"steps": [
        {"name": "refund", "press": "Refund", "expect": {"resultCode": "0000"}},
        {"name": "polled", "press": "Refund",
         "retry": {"until": {"resultCode": "0000"}, "times": 2, "intervalSeconds": 0}}]})");
    const auto junit = m_folder.path() / "null.xml";
    const RunResult result =
        run({"--library", BuildTreePath(TAVO_BROKEN_LIBRARY_NULL_ANSWER).string(), "--junit",
             junit.string(), "--scenario", file},
            false);
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("failed: refund (Refund, "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("\n  resultCode: the library returned no text\n"), std::string::npos)
        << result.err;
    // "poll 2 of 2" shows the retry went on to its last poll, since an answer with no text never
    // settles it.
    EXPECT_NE(result.err.find("poll 2 of 2: the library returned no text\n"), std::string::npos)
        << result.err;
    const std::string xml = ReadFileBytes(junit);
    EXPECT_NE(xml.find("<failure message=\"resultCode: the library returned no text\""),
              std::string::npos)
        << xml;
    // Neither the JUnit file nor standard error may describe the missing answer as text that
    // failed to parse.
    EXPECT_EQ(xml.find("not JSON"), std::string::npos) << xml;
    EXPECT_EQ(result.err.find("not JSON"), std::string::npos) << result.err;
}

// The answer is the library's, so no answer may make matching crash the
// runner (a backtracking engine recurses once per character) or take time
// exponential in its length.
TEST_F(Scenarios, PatternsOverHostileAnswersNeitherCrashNorStall) {
    // The long member is a 40000-character string. The other is 28 a's and a "!", on which ^(a+)+$
    // must fail; a backtracking engine would try on the order of 2^28 ways of splitting the a's
    // before giving up.
    const std::string answer = R"({"long": ")" + std::string(40000, 'x') + R"(", "as": ")" +
                               std::string(28, 'a') + R"(!"})";
    const RunResult result = expectOnCannedAnswer(
        answer, R"({"long": {"matches": "^.*$"}, "as": {"matches": "^(a+)+$"}})");
    EXPECT_EQ(result.status, 3) << result.err;
    // ^.*$ matches any string, so the long member holds and is not told.
    EXPECT_EQ(result.err.find("  long: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("  as: expected a match of /^(a+)+$/, the answer holds \"" +
                              std::string(28, 'a') + "!\""),
              std::string::npos)
        << result.err;
}

TEST_F(Scenarios, CapturesCarryTheAnswerIntoTheFollowingSteps) {
    // The pay step's captures fill field 1008 from the answer's platformOrderNo and field
    // merchantTSN from field 1030, and the query and revoke steps send those fields on. The last
    // step's capture names a member the answer lacks, which fails that step.
    const std::string file = write("capture.json", R"({
        "fields": {"1007": "100", "orderAmount": "100"},
        "steps": [
          {"name": "pay", "press": "merchantScanPay",
           "capture": {"1008": "platformOrderNo", "merchantTSN": "@1030"}},
          {"name": "query", "press": "orderQueryA",
           "expect": {"status": "PAID", "@1034": {"matches": "^950072682"}}},
          {"name": "revoke", "press": "revokeA", "expect": {"status": "REVERSED"}},
          {"name": "missing", "press": "orderQuery", "capture": {"1019": "noSuchMember"}}
        ]})");
    const RunResult result = run({"--transcript", transcript().string(), "--scenario", file});
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("passed: revoke (revokeA, "), std::string::npos) << result.err;
    // A missing member fails the capture and its step: three steps pass and one fails.
    EXPECT_NE(result.err.find("  capture 1019 from noSuchMember: the answer has no such member"),
              std::string::npos);
    EXPECT_NE(result.err.find("\n3 passed, 1 failed, 0 skipped\n"), std::string::npos);
    const auto lines = TranscriptLines(transcript());
    // One transcript line per press: four steps, four lines.
    ASSERT_EQ(lines.size(), 4u);
    // A scenario without a "name" takes its file's name in the transcript.
    EXPECT_EQ(lines[0]["scenario"], "capture.json");  // the file's name without a "name"
    EXPECT_EQ(lines[2]["step"], "revoke");
}

// A failed answer may carry another order's number (a replayed serial
// number answers with the order it first made), so it is never captured.
TEST_F(Scenarios, AFailedStepCapturesNothing) {
    // The first step expects "9999" against an answer of "0000" and so fails, and its capture of
    // resultCode into field 1008 is dropped. The second step has no press and only checks that the
    // field still holds its scenario value "before".
    const std::string file = write("failed-capture.json", R"({
        "fields": {"platformOrderNo": "before"},
        "steps": [
          {"name": "refused", "press": "orderQueryA", "expect": {"resultCode": "9999"},
           "capture": {"1008": "resultCode"}},
          {"name": "kept", "expect": {"@1008": "before"}}
        ]})");
    // The answer file is written directly here, not through the fixture's cannedAnswer.
    m_folder.write("answers/orderQueryA.answer", R"({"resultCode": "0000"})");
    SetEnvironment("TAVORELIX_SIM_ANSWERS", (m_folder.path() / "answers").string());
    const RunResult result = run({"--scenario", file});
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("  warning: the step failed, so its captures were not taken\n"),
              std::string::npos)
        << result.err;
    // A step without a press is told as "no press" and can still pass on its field checks.
    EXPECT_NE(result.err.find("passed: kept (no press, "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("\n1 passed, 1 failed, 0 skipped\n"), std::string::npos);
}

// A step whose press never reached a working library is in error, never
// passed or failed on the console's own words: JUnit says so, with the
// reason, and no expectation is read from the output box.
TEST_F(Scenarios, AStepTheLibraryCouldNotAnswerIsAnErrorWithItsReason) {
    // The first step presses getVersion and checks an answer; the second presses the entry that
    // the fault variables make crash, and its capture gives it something that needs the answer.
    const std::string file = write("error.json", R"({"steps": [
        {"name": "version", "press": "getVersion", "expect": {"x": {"present": false}}},
        {"name": "pay", "press": "merchantScanPay", "capture": {"1019": "platformOrderNo"}}
      ]})");
    const auto junit = m_folder.path() / "error.xml";
    // These sanitizer options leave the abort and its signal to the runner, so an instrumented
    // build reports the crash the same way as a plain one.
    SetEnvironment("ASAN_OPTIONS", "handle_segv=0:handle_abort=0:detect_leaks=0");
    // Only merchantScanPay is made to fail, and by aborting; getVersion still answers in the
    // second case.
    SetEnvironment("TAVORELIX_SIM_FAULT_ENTRIES", "merchantScanPay");
    SetEnvironment("TAVORELIX_SIM_FAULT_CRASH", "abort");
    const struct Case {
        const char* name;
        std::vector<std::string> library;
        int status;
        const char* errors;
        const char* firstError;
        // A library that failed is not asked its version for the report.
        const char* versionTold;
    } kCases[] = {
        {"a library that cannot be loaded",
         {"--library", (m_folder.path() / "no-such-library").string()},
         1,
         "errors=\"2\"",
         "<error message=\"getVersion (ordinal 2) cannot be called: the payment library ",
         "not asked: the library was not loaded"},
        {"a library that crashes",
         {},
         4,
         "errors=\"1\"",
         "<error message=\"the library failed: abort\" type=\"fault\">",
         "not asked: the library failed in this run"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.library;
        args.insert(args.end(), {"--junit", junit.string(), "--scenario", file});
        // The path to a missing library goes first; the crashing case passes no --library.
        const RunResult result = run(args, c.library.empty());
        EXPECT_EQ(result.status, c.status) << result.err;
        const std::string xml = ReadFileBytes(junit);
        // Two test cases in all, failures always 0; the errors count differs from case to case.
        EXPECT_NE(xml.find("<testsuites tests=\"2\" failures=\"0\" " + std::string(c.errors)),
                  std::string::npos)
            << xml;
        EXPECT_NE(xml.find(c.firstError), std::string::npos) << xml;
        // The report's version property tells why getVersionA was not asked rather than showing an
        // answer.
        EXPECT_NE(xml.find("<property name=\"library.getVersionA\" value=\"" +
                           std::string(c.versionTold) + "\"/>"),
                  std::string::npos)
            << xml;
        EXPECT_EQ(xml.find("not JSON"), std::string::npos) << xml;
        EXPECT_NE(result.err.find("error: pay (merchantScanPay, "), std::string::npos)
            << result.err;
        // Standard error counts errors among the failed: 0 passed and 2 failed when nothing loads,
        // 1 and 1 when only pay crashes.
        EXPECT_NE(result.err.find("\n" + std::string(c.status == 1 ? "0" : "1") + " passed, " +
                                  (c.status == 1 ? "2" : "1") + " failed, 0 skipped\n"),
                  std::string::npos)
            << result.err;
    }
    // Cleared so the crash settings do not reach the tests that follow.
    ClearEnvironment("TAVORELIX_SIM_FAULT_CRASH");
    ClearEnvironment("TAVORELIX_SIM_FAULT_ENTRIES");
}

// A host that ended between two presses is told with the press that found
// it, and the run exits 4; that press went to a new host and was answered.
TEST_F(Scenarios, AHostThatEndsBetweenPressesIsToldAndExitsFour) {
    // Set before the run so that the host's crash is not reported by the sanitizer inside it.
    SetEnvironment("ASAN_OPTIONS", "handle_segv=0:handle_abort=0:detect_leaks=0");
    // The first step's one-second wait leaves time for the host to end after getVersionA has
    // answered; the second press then finds it gone, goes to a new host and passes on its entry
    // check.
    const std::string file = write("late.json", R"({"steps": [
        {"name": "first", "press": "getVersionA", "wait": 1},
        {"name": "second", "press": "getVersion", "expect": {"entry": "getVersion"}}
      ]})");
    const RunResult result = run(
        {"--library", BuildTreePath(TAVO_BROKEN_LIBRARY_LATE_CRASH).string(), "--scenario", file},
        false);
    // The status is 4 although every step passed, because the host's end is itself reported.
    EXPECT_EQ(result.status, 4) << result.err;
    EXPECT_NE(result.err.find("passed: second (getVersion, "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("  warning: the library's host ended between calls, after "
                              "getVersionA answered: "),
              std::string::npos)
        << result.err;
}

TEST_F(Scenarios, RetryPressesUntilTheAnswerSettlesOrGivesUp) {
    // The answer is stored as UTF-16LE bytes; the retries below still read status PAYING from it.
    m_folder.write("answers/orderQuery.answer",
                   tavo::text::ToUtf16LeBytes(u"{\"status\": \"PAYING\"}"));
    SetEnvironment("TAVORELIX_SIM_ANSWERS", (m_folder.path() / "answers").string());
    // "settles" holds at its first press, since PAYING matches PAY, so it presses once. "never"
    // waits on PAID for three presses, 0.01 s apart, and fails even though its own expectation of
    // PAYING would hold.
    const std::string file = write("retry.json", R"({"steps": [
        {"name": "settles", "press": "orderQuery",
         "retry": {"until": {"status": {"matches": "PAY"}}, "times": 5, "intervalSeconds": 0}},
        {"name": "never", "press": "orderQuery", "expect": {"status": "PAYING"},
         "retry": {"until": {"status": "PAID"}, "times": 3, "intervalSeconds": 0.01}}]})");
    const RunResult result = run({"--transcript", transcript().string(), "--scenario", file});
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find("passed: settles"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("failed: never (orderQuery, "), std::string::npos);
    // A failed retry tells the number of presses and the last press's unmet expectations, indented
    // under its head line.
    EXPECT_NE(result.err.find("  retry: still not so after 3 presses:\n"
                              "    status: expected \"PAID\", the answer holds \"PAYING\"\n"),
              std::string::npos)
        << result.err;
    // One press for the first step, three for the second.
    EXPECT_EQ(TranscriptLines(transcript()).size(), 4u);
}

// Each poll is told as it comes, with what the members the retry waits on
// hold; a failed retry's JUnit message carries the last poll's unmet
// expectations, not only its head line.
TEST_F(Scenarios, EachRetryPollIsToldWithWhatItsMembersHold) {
    struct Case {
        const char* name;
        std::string answer;
        std::string until;
        std::string polls;    // the poll lines, in order
        std::string message;  // the JUnit failure's message
    };
    // A poll line tells each member the retry waits on once, in the order the until object gives
    // them, absent ones as absent and arrays and objects by their kind only. The JUnit message
    // escapes quotes as &quot;, and joins the unmet expectations with "; ". The second case's
    // message is matched only up to "data.n: ", and the no-JSON case only up to the byte offset.
    const Case kCases[] = {
        {"the status it waits on", R"({"status": "PAYING"})", R"({"status": "PAID"})",
         "poll 1 of 2: status is PAYING\npoll 2 of 2: status is PAYING\n",
         "retry: still not so after 2 presses: status: expected &quot;PAID&quot;, the answer "
         "holds &quot;PAYING&quot;"},
        {"several members, each once, one missing", R"({"resultCode": 3009, "data": {"n": [1]}})",
         R"({"resultCode": {"oneOf": ["0000"]}, "status": "PAID", "data.n": {"length": 2},)"
         R"( "data": {"present": true}})",
         "poll 1 of 2: resultCode is 3009, status is absent, data.n is an array, data is an "
         "object\n",
         "retry: still not so after 2 presses: resultCode: expected one of &quot;0000&quot;, "
         "the answer holds 3009; status: expected &quot;PAID&quot;, the answer holds nothing (no "
         "such member); data.n: "},
        {"a field", R"({"status": "PAYING"})", R"({"@paymentAmount": "2"})",
         "poll 1 of 2: @paymentAmount is 1\npoll 2 of 2: @paymentAmount is 1\n",
         "retry: still not so after 2 presses: @paymentAmount: expected &quot;2&quot;, the field "
         "holds &quot;1&quot;"},
        {"an answer of no JSON", "busy", R"({"status": "PAID"})",
         "poll 1 of 2: the answer is not JSON (at byte 0: ",
         "retry: still not so after 2 presses: status: the answer is not JSON (at byte 0: "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        cannedAnswer(c.answer);
        // The until text is joined in unparsed, as in expectOnCannedAnswer, with two polls and no
        // interval.
        const std::string file =
            write("poll.json", R"({"name": "poll", "steps": [{"name": "waits", "press":
                "orderQueryA", "retry": {"until": )" +
                                   c.until + R"(, "times": 2, "intervalSeconds": 0}}]})");
        const auto junit = m_folder.path() / "poll.xml";
        const RunResult result = run({"--junit", junit.string(), "--scenario", file});
        EXPECT_EQ(result.status, 3) << result.err;
        // The poll lines follow the scenario's header directly, so each poll is told before the
        // step's verdict.
        EXPECT_NE(result.err.find("scenario: poll\n" + c.polls), std::string::npos) << result.err;
        // The second poll's line must come before the step's failure line on standard error.
        EXPECT_LT(result.err.find("poll 2 of 2"), result.err.find("failed: waits")) << result.err;
        const std::string xml = ReadFileBytes(junit);
        EXPECT_NE(xml.find("<failure message=\"" + c.message), std::string::npos) << xml;
    }
    // A retry that holds at once polls once.
    cannedAnswer(R"({"status": "PAID"})");
    // No intervalSeconds here, and up to 20 polls; the first poll already holds, so only "poll 1
    // of 20" is told before "passed:".
    const std::string file = write("paid.json", R"({"name": "paid", "steps": [{"press":
        "orderQueryA", "retry": {"until": {"status": "PAID"}, "times": 20}}]})");
    const RunResult result = run({"--scenario", file});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("scenario: paid\npoll 1 of 20: status is PAID\npassed: "),
              std::string::npos)
        << result.err;
}

TEST_F(Scenarios, DataRowsRunTheScenarioOncePerRow) {
    // One unnamed step, told as "step 1 merchantScanPaySyncA"; the scenario sets ALIPay for it.
    const std::string file = write("pay.json", R"({"name": "pay", "payType": "ALIPay",
        "steps": [{"press": "merchantScanPaySyncA", "expect": {"resultCode": "0000"}}]})");
    // The CSV starts with the UTF-8 byte order mark, ends its lines in CR LF, and quotes a value
    // holding a comma and doubled quotes; that value reads as with, comma and "quote". Its header
    // mixes a field name, a field number and another name. Row 1 passes and row 2, with
    // paymentAmount 5 and field 1014 of 3, gets an answer of "3009".
    const std::string data = write("rows.csv",
                                   "\xEF\xBB\xBFpaymentAmount,1014,orderTitle\r\n"
                                   "100,100,plain\r\n"
                                   "5,3,\"with, comma and \"\"quote\"\"\"\r\n");
    const std::string junit = (m_folder.path() / "report.xml").string();
    const RunResult result = run({"--transcript", transcript().string(), "--data", data, "--junit",
                                  junit, "--scenario", file});
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("scenario: pay (row 1)\npassed: step 1 merchantScanPaySyncA"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("scenario: pay (row 2)\nfailed: step 1 merchantScanPaySyncA"),
              std::string::npos);
    EXPECT_NE(result.err.find("resultCode: expected \"0000\", the answer holds \"3009\""),
              std::string::npos);
    const auto lines = TranscriptLines(transcript());
    // One press per row, two rows.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["scenario"], "pay (row 2)");
    // The transcript keeps the request as base64, so it is decoded before the search; the quote
    // marks inside the value come back escaped in the request's JSON.
    const std::string request = DecodeBase64(lines[1]["request"].asString());
    EXPECT_NE(request.find("\"orderTitle\" : \"with, comma and \\\"quote\\\"\""), std::string::npos)
        << request;
    // The scenario's ALIPay reaches the request upper-cased.
    EXPECT_NE(request.find("\"payType\" : \"ALIPAY\""), std::string::npos);
    const std::string xml = ReadFileBytes(junit);
    // Each data row is its own JUnit test suite, named with its row number.
    EXPECT_NE(xml.find("<testsuite name=\"pay (row 1)\" tests=\"1\" failures=\"0\""),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<testsuite name=\"pay (row 2)\" tests=\"1\" failures=\"1\""),
              std::string::npos);
    EXPECT_NE(xml.find("<failure message=\"resultCode: expected &quot;0000&quot;, the answer "
                       "holds &quot;3009&quot;\""),
              std::string::npos);
}

// What --bail did not run is reported, not dropped: the rest of the failing
// scenario, every later data row and every later scenario, each step
// skipped with the reason, in JUnit, on standard error and in the totals.
TEST_F(Scenarios, BailStopsAtTheFirstFailedStepAndReportsWhatItSkipped) {
    // "first" fails at its first step and then has a step that --bail leaves unrun; "second" has
    // two steps that always pass. With two data rows that makes eight steps in all.
    const std::string first = write("first.json", R"({"name": "first", "steps": [
        {"name": "fails", "press": "getVersion", "expect": {"name": "nobody"}},
        {"name": "skipped", "press": "getVersion"}]})");
    const std::string second = write("second.json", R"({"name": "second", "steps": [
        {"press": "getVersion"}, {"name": "later", "press": "getVersionA"}]})");
    const std::string rows = write("rows.csv", "paymentAmount\n1\n2\n");
    const std::string junit = (m_folder.path() / "report.xml").string();
    const RunResult bailing = run(
        {"--bail", "--data", rows, "--junit", junit, "--scenario", first, "--scenario", second});
    EXPECT_EQ(bailing.status, 3);
    // 1 failed; the second step of row 1, row 2's two and the second
    // scenario's four (two rows of two) skipped.
    EXPECT_NE(bailing.err.find("\n0 passed, 1 failed, 7 skipped\n"), std::string::npos)
        << bailing.err;
    // No later scenario starts once --bail has stopped the run, so "second" gets no header line of
    // its own.
    EXPECT_EQ(bailing.err.find("scenario: second"), std::string::npos);
    // Each skipped step and each skipped scenario row is told together with its reason, in run
    // order.
    EXPECT_NE(bailing.err.find("skipped: skipped (getVersion)\n"
                               "  not run: an earlier step failed\n"
                               "skipped: the scenario first (row 2) (2 steps)\n"
                               "  not run: an earlier step failed\n"
                               "skipped: the scenario second (row 1) (2 steps)\n"
                               "  not run: an earlier step failed\n"
                               "skipped: the scenario second (row 2) (2 steps)\n"),
              std::string::npos)
        << bailing.err;
    const std::string xml = ReadFileBytes(junit);
    EXPECT_NE(xml.find("<testsuites tests=\"8\" failures=\"1\" errors=\"0\" skipped=\"7\""),
              std::string::npos)
        << xml;
    // A skipped step still gets a JUnit test case with a time of 0.000 and a skipped element.
    EXPECT_NE(xml.find("<testcase name=\"skipped\" classname=\"first (row 1)\" time=\"0.000\">\n"
                       "      <skipped message=\"not run: an earlier step failed\"/>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<testsuite name=\"second (row 2)\" tests=\"2\" failures=\"0\" "
                       "errors=\"0\" skipped=\"2\""),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<testcase name=\"later\" classname=\"second (row 2)\" time=\"0.000\">\n"
                       "      <skipped message=\"not run: an earlier step failed\"/>"),
              std::string::npos)
        << xml;

    // Without --bail or data, first fails one step and passes one, and second passes both: 3
    // passed, 1 failed.
    const RunResult everyStep = run({"--scenario", first, "--scenario", second});
    EXPECT_EQ(everyStep.status, 3);
    EXPECT_NE(everyStep.err.find("\n3 passed, 1 failed, 0 skipped\n"), std::string::npos)
        << everyStep.err;
}

TEST_F(Scenarios, TheReportsMaskTheSecrets) {
    // The answer echoes kDevKey back, so the masking can be checked on an answer's text as well as
    // on the request.
    m_folder.write("answers/orderQueryA.answer", "{\"echo\": \"" + kDevKey + "\"}");
    SetEnvironment("TAVORELIX_SIM_ANSWERS", (m_folder.path() / "answers").string());
    const std::string file = write("s.json", R"({"steps": [{"name": "echo", "press": "orderQueryA",
        "expect": {"echo": "A7C3E19B5D28F04A6B9E3C71D5F0824E!"}}]})");
    const std::string junit = (m_folder.path() / "report.xml").string();
    const std::string html = (m_folder.path() / "report.html").string();
    const RunResult result = run({"--junit", junit, "--html", html, "--scenario", file});
    EXPECT_EQ(result.status, 3);
    // The eight leading characters of the expected text may not appear on standard error, the page
    // or the JUnit file.
    EXPECT_EQ(result.err.find("A7C3E19B"), std::string::npos) << result.err;
    const std::string page = ReadFileBytes(html);
    EXPECT_EQ(page.find("A7C3E19B"), std::string::npos);
    // The failed step's request shows its device key member masked.
    EXPECT_NE(page.find("&quot;devKey&quot; : &quot;" + std::string(kDevKey.size(), '*')),
              std::string::npos)
        << page;
    // The expectation's text is shown masked as 32 stars, with its closing "!" left as written.
    EXPECT_NE(result.err.find("echo: expected \"" + std::string(32, '*') + "!\""),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFileBytes(junit).find("A7C3E19B"), std::string::npos);
}

// Both reports name the library beyond doubt: where it is, its size and
// digest, what its version entries answer; and the runner, the machine and
// the time. The page holds the failed step with what was expected and found.
TEST_F(Scenarios, TheReportsNameTheLibraryTheRunnerTheMachineAndTheTime) {
    // One passing and one failing step, so the page holds both a pass and a failure.
    const std::string file = write("s.json", R"({"name": "named", "steps": [
        {"name": "version", "press": "getVersion"},
        {"name": "wrong name", "press": "getVersionA", "expect": {"name": "nobody"}}]})");
    const std::string junit = (m_folder.path() / "report.xml").string();
    const std::string html = (m_folder.path() / "report.html").string();
    const RunResult result = run({"--junit", junit, "--html", html, "--scenario", file});
    EXPECT_EQ(result.status, 3) << result.err;

    // The path is made absolute and normalised, the form in which the report is expected to name
    // the library.
    const std::filesystem::path library =
        std::filesystem::absolute(TAVO_STANDIN_LIBRARY).lexically_normal();
    // The file's SHA-256 is computed here so it can be compared with the digest in both reports.
    tavo::conformance::Sha256 digest;
    digest.add(ReadFileBytes(library));
    const std::string sha256 = digest.hexDigest();
    const std::string xml = ReadFileBytes(junit);
    // The suite's timestamp must be a date and time to the second, and the hostname must not be
    // empty, with the properties block following at once.
    EXPECT_TRUE(std::regex_search(
        xml, std::regex("<testsuite name=\"named\" [^>]* timestamp=\"20[0-9]{2}-[0-9]{2}-[0-9]{2}T"
                        "[0-9]{2}:[0-9]{2}:[0-9]{2}\" hostname=\"[^\"]+\">\n    <properties>\n")))
        << xml;
    // The library's path, size and digest, both version entries' answers as escaped JSON, process
    // isolation and the runner's name are all required as JUnit properties.
    for (const std::string& property :
         {"name=\"library.path\" value=\"" + tavo::text::PathToUtf8(library) + "\"",
          "name=\"library.size\" value=\"" + std::to_string(std::filesystem::file_size(library)) +
              "\"",
          "name=\"library.sha256\" value=\"" + sha256 + "\"",
          std::string("name=\"library.getVersion\" value=\"{&quot;description&quot;:"),
          std::string("name=\"library.getVersionA\" value=\"{&quot;description&quot;:"),
          std::string("name=\"isolation\" value=\"process\""),
          std::string("name=\"runner\" value=\"tavoRelixCli ")}) {
        EXPECT_NE(xml.find("<property " + property), std::string::npos) << property << "\n" << xml;
    }

    const std::string page = ReadFileBytes(html);
    // rfind from position 0 can only find the doctype at the very start, so the page must begin
    // with it.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0U);
    // The failed step's table row shows the member, the operator, the expected value, what was
    // found and the verdict, and its details block is open.
    for (const std::string& shown :
         {"<dd>" + sha256 + "</dd>",
          std::string("1 passed</span>, <span class=\"failed\">1 failed"),
          std::string("<details class=\"step failed\" open>"),
          std::string("<td>name</td><td>=</td><td>nobody</td><td>&quot;tavoRelix payment platform "
                      "simulator&quot;</td><td class=\"failed\">failed</td>")}) {
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
    }
}

// Each case runs a good scenario first and the bad one second. Status 2, empty standard output and
// no transcript show that every file is checked before any press, so even the good file does not
// run.
TEST_F(Scenarios, AMalformedScenarioIsAUsageErrorBeforeAnyPress) {
    struct Case {
        const char* name;
        std::string text;
        std::string told;  // after "FILE:"
    };
    const Case kCases[] = {
        {"not JSON", "{\n  \"steps\": [\n  }", "3: "},
        {"text after the object", "{\"steps\": [{\"wait\": 0}]}\n// fine\nmore", "3: text after"},
        {"an unknown member", "{\n\"steps\": [],\n\"stepz\": 1}",
         "3: unknown member \"stepz\" in the scenario; the members are name, fields"},
        {"no steps", "{\"name\": \"x\"}", "1: the scenario has no \"steps\""},
        {"steps of a wrong type", "{\"steps\": {}}", "1: \"steps\" must be an array of steps"},
        {"a member given twice",
         "{\"name\": \"a\",\n\"steps\": [{\"press\": \"getVersion\"}],\n\"name\": \"b\"}",
         "3: the member \"name\" is given twice in one object, at lines 1 and 3"},
        {"a member given twice, once escaped",
         "{\"steps\": [{\"press\": \"getVersion\",\n\"\\u0070ress\": \"getVersionA\"}]}",
         "2: the member \"press\" is given twice in one object, at lines 1 and 2"},
        {"no step at all", "{\"steps\": []}",
         "1: \"steps\" is empty: the scenario has no step to run"},
        {"an unknown step member",
         "{\"steps\": [\n{\"press\": \"getVersion\",\n \"expected\": {}}]}",
         "3: unknown member \"expected\" in step 1"},
        {"an unknown command", "{\"steps\": [{\"press\": \"payNow\"}]}",
         "1: unknown command \"payNow\"; the commands are getVersion (1004)"},
        {"an unknown field", "{\"fields\": {\"amount\": \"1\"}, \"steps\": [{\"wait\": 0}]}",
         "1: unknown field \"amount\"; the fields are 1005 (output)"},
        {"a field that is not text", "{\"fields\": {\"1007\": 5}, \"steps\": [{\"wait\": 0}]}",
         "1: field \"1007\" must be a string"},
        {"an invalid regex",
         "{\"steps\": [{\"press\": \"getVersion\",\n\"expect\": {\"a\": {\"matches\": \"(\"}}}]}",
         "2: an invalid regex /(/ in the expectation \"a\""},
        {"a backreference, which a linear-time engine cannot match",
         "{\"steps\": [{\"press\": \"getVersion\",\n\"expect\": {\"a\": {\"matches\": "
         "\"(a)\\\\1\"}}}]}",
         "2: an invalid regex /(a)\\1/ in the expectation \"a\": invalid escape sequence"},
        {"an expectation of a wrong shape",
         "{\"steps\": [{\"press\": \"getVersion\", \"expect\": {\"a\": [5]}}]}",
         "1: the expectation \"a\" must be a string, a number, a boolean or an object of "
         "operators (matches, present, not, <, <=, >, >=, contains, length, oneOf)"},
        {"a bad path", "{\"steps\": [{\"press\": \"getVersion\", \"expect\": {\"a..b\": \"1\"}}]}",
         "1: the path \"a..b\" has an empty member name"},
        {"a bad index", "{\"steps\": [{\"press\": \"getVersion\", \"expect\": {\"a[x]\": \"1\"}}]}",
         "1: the path \"a[x]\" has an index that is not [N]"},
        {"a capture into no field",
         "{\"steps\": [{\"press\": \"getVersion\", \"capture\": {\"9999\": \"a\"}}]}",
         "1: unknown field \"9999\""},
        {"a retry without a press", "{\"steps\": [{\"retry\": {\"until\": {}}}]}",
         "1: \"retry\" needs a \"press\" to repeat"},
        {"a retry of no times",
         "{\"steps\": [{\"press\": \"getVersion\", \"retry\": {\"until\": {}, \"times\": 0}}]}",
         "1: \"times\" must be a whole number from 1 to 100000"},
        // JsonCpp keeps these as an unsigned or a double, which no int64 holds.
        {"a retry of more times than a signed 64-bit number holds",
         "{\"steps\": [{\"press\": \"getVersion\", \"retry\": {\"until\": {}, \"times\": "
         "9223372036854775808}}]}",
         "1: \"times\" must be a whole number from 1 to 100000"},
        {"a retry of 1e19 times",
         "{\"steps\": [{\"press\": \"getVersion\", \"retry\": {\"until\": {}, \"times\": "
         "1e19}}]}",
         "1: \"times\" must be a whole number from 1 to 100000"},
        {"a negative wait", "{\"steps\": [{\"wait\": -1}]}",
         "1: \"wait\" must be a number of seconds from 0 to 86400"},
        {"a wrong pay type", "{\"payType\": \"wxpay\", \"steps\": [{\"wait\": 0}]}",
         "1: \"payType\" wants WXPay, ALIPay, YLPay or none"},
        {"checks without a press", "{\"steps\": [{\"expect\": {\"resultCode\": \"0000\"}}]}",
         "1: step 1 checks an answer but has no \"press\""},
        {"an unknown variable",
         "{\"steps\": [{\"press\": \"getVersion\",\n\"expect\": {\"a\": \"{{nope}}\"}}]}",
         "2: unknown variable \"nope\": no --var, data column, \"vars\" or earlier capture sets "
         "it"},
        {"a variable used before the step that captures it",
         "{\"steps\": [{\"name\": \"{{later}}\", \"press\": \"getVersion\"},\n"
         "{\"press\": \"getVersion\", \"capture\": {\"$later\": \"version\"}}]}",
         "1: unknown variable \"later\""},
        {"a template never closed",
         "{\"fields\": {\"1007\": \"{{amount\"}, \"steps\": [{\"wait\": 0}]}",
         "1: a \"{{\" that no \"}}\" closes in \"{{amount\""},
        {"a template of no field",
         "{\"steps\": [{\"press\": \"getVersion\", \"expect\": {\"a\": \"{{@price}}\"}}]}",
         "1: unknown field \"price\" in \"{{@price}}\""},
        {"a template of no name", "{\"vars\": {\"a\": \"{{a b}}\"}, \"steps\": [{\"wait\": 0}]}",
         "1: \"{{a b}}\" is no variable's name"},
        {"a variable of a bad name", "{\"vars\": {\"a b\": \"1\"}, \"steps\": [{\"wait\": 0}]}",
         "1: the variable \"a b\" wants a name of letters"},
        {"a capture into a variable of a bad name",
         "{\"steps\": [{\"press\": \"getVersion\", \"capture\": {\"$a/b\": \"x\"}}]}",
         "1: the capture \"$a/b\" wants a variable name"},
        {"an unknown operator",
         "{\"steps\": [{\"press\": \"getVersion\",\n\"expect\": {\"a\": {\"equals\": \"1\"}}}]}",
         "2: unknown operator \"equals\" in the expectation \"a\"; the operators are matches, "
         "present, not, <, <=, >, >=, contains, length, oneOf"},
        {"a non-number under <",
         "{\"steps\": [{\"press\": \"getVersion\", \"expect\": {\"a\": {\"<\": \"ten\"}}}]}",
         "1: the expectation \"a\"'s \"<\" wants a decimal number such as 12 or 0.50; got ten"},
        {"a boolean under >=",
         "{\"steps\": [{\"press\": \"getVersion\", \"expect\": {\"a\": {\">=\": true}}}]}",
         "1: the expectation \"a\"'s \">=\" must be a number, or a string that is one"},
        {"a length of no whole number",
         "{\"steps\": [{\"press\": \"getVersion\", \"expect\": {\"a\": {\"length\": 1.5}}}]}",
         "1: the expectation \"a\"'s \"length\" must be a whole number from 0"},
        {"a negative length",
         "{\"steps\": [{\"press\": \"getVersion\", \"expect\": {\"a\": {\"length\": -1}}}]}",
         "1: the expectation \"a\"'s \"length\" must be a whole number from 0"},
        {"oneOf of no array",
         "{\"steps\": [{\"press\": \"getVersion\", \"expect\": {\"a\": {\"oneOf\": \"x\"}}}]}",
         "1: the expectation \"a\"'s \"oneOf\" must be an array of the allowed values"},
        {"an empty object of operators",
         "{\"steps\": [{\"press\": \"getVersion\", \"expect\": {\"a\": {}}}]}",
         "1: the expectation \"a\" must be a string, a number, a boolean or an object"},
        {"a step's wrong pay type",
         "{\"steps\": [{\"payType\": \"wx\", \"press\": \"getVersion\"}]}",
         "1: \"payType\" wants WXPay, ALIPay, YLPay or none"},
        {"a step's autoSn of no boolean",
         "{\"steps\": [{\"autoSn\": 1, \"press\": \"getVersion\"}]}",
         "1: \"autoSn\" must be true or false"},
        {"a time limit without a press", "{\"steps\": [{\"maxSeconds\": 1}]}",
         "1: \"maxSeconds\" needs a \"press\" to time"},
        {"a negative time limit", "{\"steps\": [{\"press\": \"getVersion\", \"maxSeconds\": -1}]}",
         "1: \"maxSeconds\" must be a number of seconds from 0 to 86400"},
    };
    // The good and bad files are written again in each case; the bad one holds the case's text.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string good = write("good.json", "{\"steps\": [{\"press\": \"getVersion\"}]}");
        const std::string bad = write("bad.json", c.text);
        const RunResult result =
            run({"--transcript", transcript().string(), "--scenario", good, "--scenario", bad});
        EXPECT_EQ(result.status, 2);
        // The message must follow "tavoRelixCli: ", the bad file's path and a colon, so it points
        // at the second file and not the first.
        EXPECT_NE(result.err.find("tavoRelixCli: " + bad + ":" + c.told), std::string::npos)
            << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(std::filesystem::exists(transcript()));
    }
}

// The JSON data cases mirror the CSV ones below: each is refused with status 2, with the data
// file's path and the place of the fault before the message.
TEST_F(Scenarios, AMalformedJsonDataFileIsAUsageError) {
    struct Case {
        const char* name;
        std::string text;
        std::string told;
    };
    // A column that is neither a field nor a variable the scenario uses is refused. A column that
    // names a field, such as "1007", may appear in some rows only.
    const Case kCases[] = {
        {"not JSON", "[\n{", "2: "},
        {"no array", "{\"paymentAmount\": \"1\"}", "1: the data must be an array of objects"},
        {"no rows", "[]", "1: an empty array: no rows"},
        {"a row of no object", "[{\"1007\": \"1\"},\n 5]", "2: row 2 is not an object"},
        {"a member of no value", "[{\"1007\": {\"a\": 1}}]",
         "1: the member \"1007\" in row 1 must be a string, a number or a boolean"},
        {"a column nothing uses", "[{\"1007\": 1},\n {\"1007\": 2, \"price\": 3}]",
         "2: unknown field \"price\" in row 2, and no scenario uses it as a variable"},
    };
    // The scenario uses no templates, so only fields can make a data column valid here.
    const std::string scenario = write("s.json", "{\"steps\": [{\"press\": \"getVersion\"}]}");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string data = write("rows.json", c.text);
        const RunResult result = run({"--data", data, "--scenario", scenario});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(data + ":" + c.told), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // A template may use only the columns that every row has.
    const std::string templated =
        write("t.json", "{\"steps\": [{\"name\": \"{{amount}}\", \"press\": \"getVersion\"}]}");
    // amount is in row 1 only, so the template cannot use it, and the fault is told against the
    // scenario file, not the data file.
    const std::string data = write("rows.json", "[{\"amount\": 1}, {\"1007\": 2}]");
    const RunResult result = run({"--data", data, "--scenario", templated});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(templated + ":1: unknown variable \"amount\""), std::string::npos)
        << result.err;
}

// The CSV cases are told with the data file's path and the place of the fault, as in the JSON data
// test.
TEST_F(Scenarios, AMalformedDataFileIsAUsageError) {
    struct Case {
        const char* name;
        std::string text;
        std::string told;
    };
    // "1018" and "orderTitle" name the same field, so the header is refused and both columns are
    // told. A header with no row is refused, as is a row with fewer values than the header has
    // fields.
    const Case kCases[] = {
        {"an unknown header field", "1007,price\n1,2\n",
         "1: unknown field \"price\" in the header"},
        {"a short row", "1007,1014\n1,2\n3\n", "3: the row has 1 value and the header 2 fields"},
        {"a field named twice", "1018,orderTitle\na,b\n",
         "1: the header names field 1018 twice, as \"1018\" (column 1) and as \"orderTitle\" "
         "(column 2)"},
        {"an open quote", "1007\n\"1\n", "2: a quoted value is never closed"},
        {"no rows", "1007\n", "1: a header and no rows"},
    };
    // The same one-step scenario serves every case, so only the data file can cause the failure.
    const std::string scenario = write("s.json", "{\"steps\": [{\"press\": \"getVersion\"}]}");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string data = write("rows.csv", c.text);
        const RunResult result = run({"--data", data, "--scenario", scenario});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(data + ":" + c.told), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
