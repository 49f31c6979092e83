// The HTML page, its charts and the run's identity in the JUnit report:
// what the library or a file wrote never reaches the page as markup, the
// page's policy admits its own script and style only, and the identity is
// where CI servers look for it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

#include "ExplorePage.h"
#include "HtmlScenarioReport.h"
#include "JUnitReport.h"
#include "SoakPage.h"
#include "SvgChart.h"

namespace {

using namespace tavo::report;

constexpr const char* kHostile = "</script><img src=x onerror=alert(1)>";

// A run identity with every field set: a library path, a size and a digest, two version answers
// and the runner and host. Tests copy it and change one field, or reset the size or digest to show
// the unknown case.
RunIdentity SomeIdentity() {
    RunIdentity identity;
    identity.libraryPath = "/opt/lib/libtavoRelix.so";
    identity.librarySize = 1234;
    identity.librarySha256 = std::string(64, 'a');
    identity.versionAnswers = {{"getVersion", "{\"version\":\"1.0\"}"},
                               {"getVersionA", "returned no text"}};
    identity.isolation = "process";
    identity.runner = "tavoRelixCli 1.0.0.1 (commit abc)";
    identity.hostName = "build-7";
    identity.started = "2026-12-17T20:12:36Z";
    return identity;
}

// Counts matches of text in page, overlapping ones included, because the search resumes one
// character past each hit rather than past its end. For example, "aa" in "aaa" counts 2.
std::size_t Count(const std::string& page, const std::string& text) {
    std::size_t n = 0;
    // The search starts at 0 and stops when find returns npos.
    for (std::size_t at = page.find(text); at != std::string::npos; at = page.find(text, at + 1))
        ++n;
    return n;
}

// The part of the page in the section with that id.
std::string SectionOf(const std::string& page, const std::string& id) {
    // Only the exact opening tag with this id matches. If no section carries the id, the result is
    // empty, so any find on it fails and the test reports the miss.
    const std::size_t at = page.find("<section id=\"" + id + "\">");
    if (at == std::string::npos) return {};
    // If no closing tag follows, the length is huge and substr keeps the rest of the page. The
    // result starts at the opening tag and stops before "</section>".
    return page.substr(at, page.find("</section>", at) - at);
}

// A soak of two hosts: the first crashed at press 150, a memory verdict
// failed, getVersion pressed throughout, revokeA too few times for a block.
tavo::soak::SoakResults SomeSoak() {
    using namespace tavo::soak;
    // Presses, hosts, faults and samples here are the figures that the soak page tests look for:
    // 400 presses, 2 hosts, 80 warm-up presses and 1 fault at press 150.
    SoakResults results;
    results.presses = 400;
    results.rounds = 200;
    results.seconds = 2.5;
    results.warmUpPresses = 80;
    results.hosts = 2;
    // The second host starts at press 150, the press of the fault, so each sample before 150
    // belongs to host 1.
    results.hostStarts = {0, 150};
    results.faultCount = 1;
    results.faults = {{150, tavo::paylib::Entry::revokeA, "segmentation fault"}};
    // Five samples, at presses 0, 100, 200, 300 and 400. The host chart test expects five points
    // spread from the plot's left edge to its right.
    for (std::uint64_t press = 0; press <= 400; press += 100) {
        HostSample sample;
        sample.press = press;
        sample.host = press < 150 ? 1 : 2;
        // The first figure, (10 + press) MiB, is what the host test reads as resident memory: 10
        // MiB at press 0 and 410 MiB at press 400, which becomes the axis top. The other figures
        // also grow with press, except the last, which stays at 3.
        sample.figures = {(10 + press) * 1024 * 1024, press * 2048 * 1024, 5 + press / 100, 3};
        results.samples.push_back(sample);
    }
    // These numbers reappear on the page as "390 presses, 310 after the warm-up: median 12.5 µs,
    // p95 20 µs, p99 31 µs, max 44 µs".
    EntryLatency version{tavo::paylib::Entry::getVersion, 390, 310, 12.5, 20, 31, 44, {}};
    // Thirty blocks, eight presses apart, at 10 to 39 µs. The latency test expects them binned
    // into 20 bars and also drawn as one line over the run.
    for (std::uint64_t block = 0; block < 30; ++block) {
        version.blocks.push_back({block * 8, 10.0 + static_cast<double>(block)});
    }
    // revokeA gets 10 presses and no blocks, so the page shows its heading and figures but no
    // chart for it.
    results.latencies = {version, {tavo::paylib::Entry::revokeA, 10, 0, 0, 0, 0, 0, {}}};
    // Two verdicts fail, one passes and one is not judged. The totals test expects exactly "1
    // passed, 2 failed, 1 not judged of 4 verdicts".
    results.verdicts = {
        {"memory", VerdictResult::Failed, 2048, "bytes per press",
         "private memory grew 2048 bytes a press over 320 presses; the limit is 512", false},
        {"handles", VerdictResult::Passed, 0, "per 1000 presses", "no steady growth", false},
        {"slowdown revokeA", VerdictResult::NotJudged, 0, "times", "too few presses", false},
        {"faults", VerdictResult::Failed, 1, "faults", "1 fault: press 150", true}};
    return results;
}

// An exploration of two scenarios: one passed its runs, one failed at run
// 7 and was shrunk, its smallest case run once more.
tavo::scenario::ExploreResults SomeExploration() {
    using namespace tavo::scenario;
    // Fifty runs of clean plus seven of refunds make the 57 runs of the totals; 50 + 6 passes give
    // 56 passed.
    ExploreResults results;
    results.seed = 424242;
    results.runsAsked = 50;
    Exploration clean;
    clean.file = "clean.json";
    clean.name = "clean";
    clean.runs = 50;
    clean.passed = 50;
    Exploration refund;
    refund.file = "refunds.json";
    refund.name = "refunds";
    refund.runs = 7;
    refund.passed = 6;
    // Builds one drawn value from a variable key and its text, leaving every other Drawn field at
    // its default.
    const auto value = [](const char* key, const char* text) {
        Drawn drawn;
        drawn.draw.key = key;
        drawn.value = text;
        return drawn;
    };
    // The same failure is used for the case as drawn and for the smallest case. The page therefore
    // reports step 2, "refund", of kind fault, for both, and only the run number differs: 7 or 33.
    const ScenarioRunner::Failure failure{2, "refund", "fault", "the host crashed"};
    refund.found = FailingCase{7, {value("amount", "93817"), value("code", "*********")}, failure};
    refund.smallest = FailingCase{33, {value("amount", "7"), value("code", "******")}, failure};
    // These become "shrunk in 5 steps (41 runs of smaller cases)" on the page.
    refund.shrinkRuns = 41;
    refund.shrinkSteps = 5;
    // Its text output, "answer 0000\n", is shown in a pre block under the passed step. The
    // escaping test replaces it with markup.
    tavo::report::TestCase pay{"pay", "refunds", 0, CaseOutcome::Passed, {}, "answer 0000\n"};
    // The failure's second text, "at press 2", is what the page puts in its details block. The
    // escaping test plants markup in that field.
    tavo::report::TestCase crash{
        "refund",
        "refunds",
        0,
        CaseOutcome::Error,
        tavo::report::CaseFailure{"the host crashed", "at press 2", "fault"},
        {}};
    // The smallest case's replay as a suite: one passed case, then one error. The page lists them
    // in this order under "step by step".
    refund.smallestRun = tavo::report::TestSuite{"refunds", {pay, crash}};
    results.scenarios = {clean, refund};
    return results;
}

// A failed step that fills each list the page shows: a problem, a failing and a passing
// expectation, a request, an answer and a warning. The escaping tests index element 0 of each
// list, so none of them may be empty.
StepEvidence FailedStep() {
    StepEvidence step;
    step.name = "pay";
    step.command = "merchantScanPay";
    step.outcome = CaseOutcome::Failed;
    // 2500 µs appears as "2.500 ms": milliseconds with three decimals.
    step.inLibrary = std::chrono::microseconds(2500);
    step.problems = {"resultCode: expected \"0000\", the answer holds \"9999\""};
    // Each expectation gives a path, an operator, the expected text, the actual text and whether
    // it held. The page writes the first four as cells, and the last as a passed or failed cell.
    step.expectations = {{"resultCode", "=", "0000", "\"9999\"", false},
                         {"resultMsg", "present", "", "\"ok\"", true}};
    step.request = "{\"devKey\":\"****\"}";
    step.answer = "{\n   \"resultCode\" : \"9999\"\n}";
    step.warnings = {"field 1018 holds U+1F600"};
    return step;
}

TEST(JUnitReport, EachSuiteCarriesTheRunsIdentity) {
    RunIdentity identity = SomeIdentity();
    // Quotes and angle brackets in the path test attribute escaping: they must come out as &quot;,
    // &lt; and &gt;.
    identity.libraryPath = "/a \"b\" <c>";
    // Two empty suites, so every count and time is zero. The identity must appear in each of them,
    // not only once.
    const std::string xml = WriteJUnitXml({{"one", {}}, {"two", {}}}, &identity);
    // The started time appears in the timestamp attribute without its trailing zone letter. The
    // host name goes in hostname, and the rest goes in properties, one per field or version
    // answer.
    const std::string suiteHead =
        "time=\"0.000\" timestamp=\"2026-12-17T20:12:36\" hostname=\"build-7\">\n"
        "    <properties>\n"
        "      <property name=\"library.path\" value=\"/a &quot;b&quot; &lt;c&gt;\"/>\n"
        "      <property name=\"library.size\" value=\"1234\"/>\n"
        "      <property name=\"library.sha256\" value=\"" +
        std::string(64, 'a') +
        "\"/>\n"
        "      <property name=\"library.getVersion\" "
        "value=\"{&quot;version&quot;:&quot;1.0&quot;}\"/>\n"
        "      <property name=\"library.getVersionA\" value=\"returned no text\"/>\n"
        "      <property name=\"isolation\" value=\"process\"/>\n"
        "      <property name=\"runner\" value=\"tavoRelixCli 1.0.0.1 (commit abc)\"/>\n"
        "    </properties>\n";
    const std::size_t first = xml.find(suiteHead);
    ASSERT_NE(first, std::string::npos) << xml;
    // Searching from one past the first match finds the second suite's copy of the same head.
    EXPECT_NE(xml.find(suiteHead, first + 1), std::string::npos) << "the second suite: " << xml;
    // The root names no run: CI servers read these from the suites.
    EXPECT_EQ(xml.find("<testsuites tests=\"0\" failures=\"0\" errors=\"0\" skipped=\"0\" "
                       "time=\"0.000\">\n"),
              xml.find("<testsuites"));
}

// When the size or digest is absent, the property is still written, with the value "unknown"
// instead of being left out.
TEST(JUnitReport, AnUnknownSizeOrDigestIsSaidSo) {
    RunIdentity identity = SomeIdentity();
    identity.librarySize.reset();
    identity.librarySha256.reset();
    const std::string xml = WriteJUnitXml({{"one", {}}}, &identity);
    EXPECT_NE(xml.find("<property name=\"library.size\" value=\"unknown\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<property name=\"library.sha256\" value=\"unknown\"/>"), std::string::npos);
}

TEST(HtmlPage, ThePolicyAdmitsOnlyThePagesOwnScriptAndStyleAndNoRequest) {
    const std::string page = WriteScenarioHtml(SomeIdentity(), {});
    // The policy must deny everything by default and name one nonce for scripts and one for
    // styles. The two capture groups are checked to be the same 32 hexadecimal digits.
    const std::regex policy(
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src "
        "'nonce-([0-9a-f]{32})'; style-src 'nonce-([0-9a-f]{32})'; base-uri 'none'; "
        "form-action 'none'\">");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(page, found, policy)) << page.substr(0, 400);
    const std::string nonce = found[1];
    EXPECT_EQ(found[2], nonce);
    const auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = page.find(text); at != std::string::npos;
             at = page.find(text, at + 1))
            ++n;
        return n;
    };
    // Exactly one script tag and one style tag, each carrying the nonce. Any other inline script
    // or style would fail both the count and the policy.
    EXPECT_EQ(count("<script"), 1U);
    EXPECT_EQ(count("<script nonce=\"" + nonce + "\">"), 1U);
    EXPECT_EQ(count("<style"), 1U);
    EXPECT_EQ(count("<style nonce=\"" + nonce + "\">"), 1U);
    // Nothing the page would fetch: no link, image, frame or source.
    for (const char* fetches : {"<link", "<img", "<iframe", "src=", "href=", "url("}) {
        EXPECT_EQ(count(fetches), 0U) << fetches;
    }
    EXPECT_NE(WriteScenarioHtml(SomeIdentity(), {}).find(nonce), 0U);
}

TEST(HtmlPage, EachPageHasANonceOfItsOwn) {
    const std::string a = WriteScenarioHtml(SomeIdentity(), {});
    const std::string b = WriteScenarioHtml(SomeIdentity(), {});
    // 40 characters covers "'nonce-" (7), the 32 digits and the closing quote. If the page has no
    // policy, find returns npos and substr throws.
    const auto nonceOf = [](const std::string& page) {
        const std::size_t at = page.find("'nonce-");
        return page.substr(at, 40);
    };
    // Two pages built from the same input must differ in their nonce, so the nonce cannot be
    // derived from the content.
    EXPECT_NE(nonceOf(a), nonceOf(b));
}

// Markup in any text that the library, a scenario file or the command line
// gave reaches the page escaped, wherever the page shows it.
TEST(HtmlPage, EveryTextFromOutsideIsEscaped) {
    // Each case names a field and a function that plants the markup into that field alone. This
    // lets a failure point to the one text the page failed to escape.
    struct Case {
        const char* name;
        void (*plant)(RunIdentity& identity, RunEvidence& run);
    };
    const Case kCases[] = {
        {"library path", [](RunIdentity& i, RunEvidence&) { i.libraryPath = kHostile; }},
        {"version answer",
         [](RunIdentity& i, RunEvidence&) { i.versionAnswers[0].answer = kHostile; }},
        {"host name", [](RunIdentity& i, RunEvidence&) { i.hostName = kHostile; }},
        {"run name", [](RunIdentity&, RunEvidence& r) { r.name = kHostile; }},
        {"step name", [](RunIdentity&, RunEvidence& r) { r.steps[0].name = kHostile; }},
        {"problem", [](RunIdentity&, RunEvidence& r) { r.steps[0].problems[0] = kHostile; }},
        {"expected value",
         [](RunIdentity&, RunEvidence& r) { r.steps[0].expectations[0].expected = kHostile; }},
        {"actual value",
         [](RunIdentity&, RunEvidence& r) { r.steps[0].expectations[0].actual = kHostile; }},
        {"path", [](RunIdentity&, RunEvidence& r) { r.steps[0].expectations[0].path = kHostile; }},
        {"request", [](RunIdentity&, RunEvidence& r) { r.steps[0].request = kHostile; }},
        {"answer", [](RunIdentity&, RunEvidence& r) { r.steps[0].answer = kHostile; }},
        {"warning", [](RunIdentity&, RunEvidence& r) { r.steps[0].warnings[0] = kHostile; }},
    };
    // Every case starts from fresh copies, so markup planted by one case cannot mask another.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RunIdentity identity = SomeIdentity();
        RunEvidence run{"run", {FailedStep()}};
        c.plant(identity, run);
        const std::string page = WriteScenarioHtml(identity, {run});
        // The page itself has no image tag, so any "<img" can only come from the planted text. The
        // second check looks for the raw closing of a script block that is followed by a tag.
        EXPECT_EQ(page.find("<img"), std::string::npos);
        EXPECT_EQ(page.find("</script><"), std::string::npos);
        // Escaping must turn both angle brackets into entities and keep the rest as given.
        EXPECT_NE(page.find("&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;"),
                  std::string::npos);
    }
}

TEST(HtmlScenarioReport, FailedStepsOpenWithTheirEvidenceAndPassedOnesClosed) {
    // passed sets no outcome and still counts as passed, so a default outcome means passed.
    StepEvidence passed;
    passed.name = "version";
    passed.command = "getVersion";
    StepEvidence skipped;
    skipped.name = "later";
    skipped.command = "orderQuery";
    skipped.outcome = CaseOutcome::Skipped;
    const std::string page =
        WriteScenarioHtml(SomeIdentity(), {{"lifecycle", {passed, FailedStep(), skipped}}});
    // One passed, one failed and one skipped step, in one run, give this totals line.
    EXPECT_NE(page.find("<p class=\"totals\"><span class=\"passed\">1 passed</span>, <span "
                        "class=\"failed\">1 failed</span>, <span class=\"skipped\">1 "
                        "skipped</span> in 1 run</p>"),
              std::string::npos);
    EXPECT_NE(page.find("<details class=\"step passed\"><summary>"), std::string::npos);
    EXPECT_NE(page.find("<details class=\"step skipped\"><summary>"), std::string::npos);
    // Only the failed step's details element carries open; the passed and skipped ones stay
    // closed.
    const std::size_t failed = page.find("<details class=\"step failed\" open><summary>");
    ASSERT_NE(failed, std::string::npos);
    // The step's text is cut at its first closing details tag, so each check below must match
    // inside this step.
    const std::string step = page.substr(failed, page.find("</details>", failed) - failed);
    for (const char* shown :
         {"<span class=\"command\">merchantScanPay</span>", "<span class=\"time\">2.500 ms</span>",
          "<td>resultCode</td><td>=</td><td>0000</td><td>&quot;9999&quot;</td><td "
          "class=\"failed\">failed</td>",
          "<td>resultMsg</td><td>present</td><td></td><td>&quot;ok&quot;</td><td "
          "class=\"passed\">passed</td>",
          "<pre class=\"request\">{&quot;devKey&quot;:&quot;****&quot;}</pre>",
          "<pre class=\"answer\">{\n   &quot;resultCode&quot; : &quot;9999&quot;\n}</pre>",
          "<li class=\"warning\">warning: field 1018 holds U+1F600</li>"}) {
        EXPECT_NE(step.find(shown), std::string::npos) << shown << "\n" << step;
    }
}

TEST(HtmlScenarioReport, ChartsABarPerStepAndALineBeyondAFewHundred) {
    // Builds a run of n passed steps with i × 10 µs in the library each, and renders it.
    const auto run = [](std::size_t steps) {
        RunEvidence evidence{"many", {}};
        for (std::size_t i = 0; i < steps; ++i) {
            StepEvidence step;
            step.name = "step " + std::to_string(i);
            step.inLibrary = std::chrono::microseconds(static_cast<long>(i) * 10);
            evidence.steps.push_back(step);
        }
        return WriteScenarioHtml(SomeIdentity(), {evidence});
    };
    const auto count = [](const std::string& page, const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = page.find(text); at != std::string::npos;
             at = page.find(text, at + 1))
            ++n;
        return n;
    };
    // Twelve steps are charted as one bar each and no line.
    const std::string few = run(12);
    EXPECT_EQ(count(few, "<rect class=\"bar passed\""), 12U);
    EXPECT_EQ(count(few, "<polyline"), 0U);
    // Five thousand steps switch to one line over the run and a 20-bin histogram, with no bar per
    // step. Histogram bars carry the bare class "bar", without an outcome.
    const std::string many = run(5000);
    EXPECT_EQ(count(many, "<rect class=\"bar passed\""), 0U);
    EXPECT_EQ(count(many, "<polyline"), 1U);
    EXPECT_EQ(count(many, "<rect class=\"bar\""), 20U) << "the histogram's bins";
}

TEST(SvgChart, ScalesToTheLargestValueAndEscapesLabels) {
    // The label "a<b" and the title's quotes check escaping of text and of attributes. The second
    // bar has an empty class.
    const std::string chart =
        BarChart({{"a<b", 10, "failed"}, {"c", 5, ""}}, {"time \"per\" step", "ms"});
    // rfind with start 0 only tests whether the chart begins with its svg tag.
    EXPECT_EQ(chart.rfind("<svg class=\"chart\"", 0), 0U);
    EXPECT_NE(chart.find("aria-label=\"time &quot;per&quot; step\""), std::string::npos);
    // The top of the plot is y 10, its base y 180: the largest bar fills it,
    // the half one half of it.
    EXPECT_NE(chart.find("class=\"bar failed\" x=\""), std::string::npos);
    // The bar for 10, the largest value, spans the whole 170-unit plot from y 10. The bar for 5 is
    // 85 high and starts at y 180 − 85 = 95.
    EXPECT_NE(chart.find("y=\"10\" width=\"40\" height=\"170\"><title>a&lt;b: 10 ms</title>"),
              std::string::npos)
        << chart;
    EXPECT_NE(chart.find("y=\"95\" width=\"40\" height=\"85\"><title>c: 5 ms</title>"),
              std::string::npos)
        << chart;
}

TEST(SvgChart, DrawsNoNumberItCannotWrite) {
    struct Case {
        const char* name;
        std::vector<double> values;
    };
    // Each case is a degenerate input: nothing, a largest value of zero, a single point, a NaN, an
    // infinity and a negative value.
    const Case kCases[] = {
        {"nothing", {}},
        {"zeros", {0, 0, 0}},
        {"one value", {7}},
        {"not a number", {1, std::nan(""), 3}},
        {"infinite", {1, std::numeric_limits<double>::infinity()}},
        {"negative", {-5, 2}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<ChartBar> bars;
        for (const double value : c.values) bars.push_back({"v", value, ""});
        // Bar chart, line chart and four-bin histogram each get the same values. None of them may
        // write NaN, infinity or a negative height.
        for (const std::string& chart :
             {BarChart(bars, {"t", "ms"}), LineChart(c.values, {"t", "ms"}),
              Histogram(c.values, 4, {"t", "ms"})}) {
            EXPECT_EQ(chart.find("nan"), std::string::npos) << chart;
            EXPECT_EQ(chart.find("inf"), std::string::npos) << chart;
            EXPECT_EQ(chart.find("height=\"-"), std::string::npos) << chart;
        }
    }
}

TEST(SvgChart, TheHistogramCountsEachValueOnce) {
    // The range 1 to 10 in 3 bins gives a width of 3. 1, 1, 1 and 2 fall in the first bin, none in
    // the second, and 10, the top, in the last, so all five are counted once.
    const std::string chart = Histogram({1, 1, 1, 2, 10}, 3, {"t", "ms"});
    EXPECT_NE(chart.find("<title>1 ms to 4 ms: 4</title>"), std::string::npos) << chart;
    EXPECT_NE(chart.find("<title>4 ms to 7 ms: 0</title>"), std::string::npos) << chart;
    EXPECT_NE(chart.find("<title>7 ms to 10 ms: 1</title>"), std::string::npos) << chart;
}

TEST(HtmlSoakReport, EachVerdictShowsItsResultFigureAndEvidence) {
    const std::string verdicts = SectionOf(WriteSoakHtml(SomeIdentity(), SomeSoak()), "verdicts");
    // Failed shows as "fail", Passed as "pass" and NotJudged as "not judged" with the class skip.
    // Each row gives the name, result, figure, unit and detail.
    for (const char* shown :
         {"<tr><td>memory</td><td class=\"fail\">fail</td><td "
          "class=\"number\">2048</td><td>bytes per press</td><td>private memory grew 2048 bytes "
          "a press over 320 presses; the limit is 512</td></tr>",
          "<tr><td>handles</td><td class=\"pass\">pass</td>",
          "<tr><td>slowdown revokeA</td><td class=\"skip\">not judged</td>",
          "<tr><td>faults</td>"}) {
        EXPECT_NE(verdicts.find(shown), std::string::npos) << shown << "\n" << verdicts;
    }
}

TEST(HtmlSoakReport, TheTotalsAndFaultsTellTheRun) {
    const std::string page = WriteSoakHtml(SomeIdentity(), SomeSoak());
    const std::string totals = SectionOf(page, "totals");
    EXPECT_NE(totals.find("<span class=\"pass\">1 passed</span>, <span class=\"fail\">2 "
                          "failed</span>, <span class=\"skip\">1 not judged</span> of 4 verdicts"),
              std::string::npos)
        << totals;
    // Each figure of the run goes in a header row with a number cell.
    for (const char* row : {"<th>presses</th><td class=\"number\">400</td>",
                            "<th>hosts started</th><td class=\"number\">2</td>",
                            "<th>warm-up presses</th><td class=\"number\">80</td>",
                            "<th>faults</th><td class=\"number\">1</td>"}) {
        EXPECT_NE(totals.find(row), std::string::npos) << row << "\n" << totals;
    }
    // The fault row gives its press, its entry's name and its words.
    EXPECT_NE(SectionOf(page, "faults")
                  .find("<td class=\"number\">150</td><td>revokeA</td><td>segmentation "
                        "fault</td>"),
              std::string::npos);
    // The head names the library as every page does.
    EXPECT_NE(page.find("<dd>/opt/lib/libtavoRelix.so</dd>"), std::string::npos);
}

TEST(HtmlSoakReport, ChartsTheHostAgainstPressesAndEachEntrysLatency) {
    const std::string page = WriteSoakHtml(SomeIdentity(), SomeSoak());
    const std::string host = SectionOf(page, "host");
    // One chart per host figure, four in all, each drawn as a line.
    EXPECT_EQ(Count(host, "<svg class=\"chart\""), 4U);
    EXPECT_EQ(Count(host, "<polyline"), 4U);
    for (const char* title : {"resident memory", "private memory", "open handles", "threads"}) {
        // The apostrophe in the title is written as &#39;.
        EXPECT_NE(host.find(std::string("<title>the host&#39;s ") + title + " against presses"),
                  std::string::npos)
            << title << "\n"
            << host.substr(0, 600);
    }
    // 10 MiB resident at the first sample, 410 at the last: the axis' top.
    EXPECT_NE(host.find(">410 MiB</text>"), std::string::npos);
    // Five samples across the plot, from its left edge to its right.
    EXPECT_NE(host.find("points=\"60,"), std::string::npos);
    // The last sample, the largest, sits at the plot's right edge, x 790, and its top, y 10.
    EXPECT_NE(host.find(" 790,10\"/>"), std::string::npos);

    const std::string latency = SectionOf(page, "latency");
    // The figures come from the getVersion latency in SomeSoak, in microseconds.
    EXPECT_NE(latency.find("390 presses, 310 after the warm-up: median 12.5 µs, p95 20 µs, p99 31 "
                           "µs, max 44 µs"),
              std::string::npos)
        << latency;
    // getVersion's 30 blocks in 20 bins and over the run; revokeA has none.
    EXPECT_EQ(Count(latency, "<rect class=\"bar\""), 20U);
    EXPECT_EQ(Count(latency, "<polyline"), 1U);
    EXPECT_NE(latency.find("<title>latency of getVersion over the run</title>"), std::string::npos);
    // revokeA still gets its heading and figures even though it has nothing to chart.
    EXPECT_NE(latency.find("<h3>revokeA</h3><p>10 presses, 0 after the warm-up"),
              std::string::npos);
}

TEST(HtmlSoakReport, EveryTextFromOutsideIsEscaped) {
    using tavo::soak::SoakResults;
    struct Case {
        const char* name;
        void (*plant)(RunIdentity& identity, SoakResults& results);
    };
    const Case kCases[] = {
        {"library path", [](RunIdentity& i, SoakResults&) { i.libraryPath = kHostile; }},
        {"version answer",
         [](RunIdentity& i, SoakResults&) { i.versionAnswers[0].answer = kHostile; }},
        {"verdict name", [](RunIdentity&, SoakResults& r) { r.verdicts[0].name = kHostile; }},
        {"verdict unit", [](RunIdentity&, SoakResults& r) { r.verdicts[0].unit = kHostile; }},
        {"evidence", [](RunIdentity&, SoakResults& r) { r.verdicts[0].detail = kHostile; }},
        {"fault", [](RunIdentity&, SoakResults& r) { r.faults[0].words = kHostile; }},
    };
    // Same pattern as the scenario page: fresh results, one field planted, then no raw tag and the
    // escaped form present.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RunIdentity identity = SomeIdentity();
        SoakResults results = SomeSoak();
        c.plant(identity, results);
        const std::string page = WriteSoakHtml(identity, results);
        EXPECT_EQ(page.find("<img"), std::string::npos);
        EXPECT_EQ(page.find("</script><"), std::string::npos);
        EXPECT_NE(page.find("&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;"),
                  std::string::npos);
    }
}

TEST(HtmlSoakReport, ARunWithNothingToShowSaysSo) {
    // Default results have no verdicts, samples, latencies or faults. Each section must say so in
    // words and the page must contain no chart at all.
    const std::string page = tavo::soak::WriteSoakHtml(SomeIdentity(), {});
    EXPECT_NE(SectionOf(page, "verdicts").find("<p>No verdict was given.</p>"), std::string::npos);
    EXPECT_NE(SectionOf(page, "host").find("<p>The host was not sampled.</p>"), std::string::npos);
    EXPECT_NE(SectionOf(page, "latency").find("<p>No entry was pressed.</p>"), std::string::npos);
    EXPECT_EQ(Count(page, "<svg"), 0U);
}

TEST(HtmlExploreReport, ShowsTheSeedTheRunsAndTheCaseBeforeAndAfterShrinking) {
    const std::string page = tavo::scenario::WriteExploreHtml(SomeIdentity(), SomeExploration());
    const std::string totals = SectionOf(page, "totals");
    // The counts add the runs of every scenario, and "1 with a failing case" counts refunds.
    EXPECT_NE(totals.find("<span class=\"passed\">56 passed</span>, <span class=\"failed\">1 "
                          "failed</span> of 57 runs in 2 scenarios, 1 with a failing case"),
              std::string::npos)
        << totals;
    // The seed and the runs asked for are shown so a run can be repeated.
    EXPECT_NE(totals.find("<p class=\"seed\">seed 424242, 50 runs asked of each scenario</p>"),
              std::string::npos)
        << totals;
    const std::string explored = SectionOf(page, "explored");
    // A scenario with no failing case is one closed article with its file and counts.
    EXPECT_NE(explored.find("<article class=\"run passed\"><h3>clean</h3><p "
                            "class=\"file\">clean.json</p><p class=\"passed\">50 runs: 50 "
                            "passed, 0 failed</p></article>"),
              std::string::npos)
        << explored;
    const std::size_t refund = explored.find("<article class=\"run failed\"><h3>refunds</h3>");
    ASSERT_NE(refund, std::string::npos) << explored;
    // The rest of the section, from the refunds article on. The ordered search below runs within
    // it.
    const std::string article = explored.substr(refund);
    // In this order: as drawn, the shrinking, the smallest, its steps.
    std::size_t at = 0;
    // Each item must be found at or after the start of the previous one: as drawn, the shrinking,
    // the smallest case, then its steps. The masked code values are compared as given.
    for (const char* shown :
         {"<h4>the failing case, as drawn</h4><p class=\"failed\">run 7 failed at step 2 "
          "&quot;refund&quot; (fault): the host crashed</p>",
          "<tr><td>amount</td><td class=\"value\">93817</td></tr><tr><td>code</td><td "
          "class=\"value\">*********</td></tr>",
          "<p class=\"shrink\">shrunk in 5 steps (41 runs of smaller cases) to:</p>",
          "<h4>the smallest case</h4><p class=\"failed\">run 33 failed at step 2",
          "<tr><td>amount</td><td class=\"value\">7</td></tr><tr><td>code</td><td "
          "class=\"value\">******</td></tr>",
          "<h4>the smallest case, step by step</h4>",
          "<details class=\"step passed\"><summary><span class=\"status "
          "passed\">passed</span><span "
          "class=\"name\">pay</span></summary><pre class=\"output\">answer 0000\n</pre></details>",
          "<details class=\"step error\" open><summary><span class=\"status "
          "error\">error</span><span class=\"name\">refund</span></summary><p "
          "class=\"error\">the host crashed</p><pre class=\"details\">at press "
          "2</pre></details>"}) {
        const std::size_t found = article.find(shown, at);
        EXPECT_NE(found, std::string::npos) << shown << "\n" << article;
        // Moving on only on success keeps one missing item from hiding whether the later ones are
        // in order.
        if (found != std::string::npos) at = found;
    }
}

TEST(HtmlExploreReport, EveryTextFromOutsideIsEscaped) {
    using tavo::scenario::ExploreResults;
    struct Case {
        const char* name;
        void (*plant)(ExploreResults& results);
    };
    // Every case plants markup into scenario 1, refunds, because only it has a found case, a
    // smallest case and a replay to show. The found, smallest and smallestRun fields are reached
    // with ->.
    const Case kCases[] = {
        {"scenario name", [](ExploreResults& r) { r.scenarios[1].name = kHostile; }},
        {"file", [](ExploreResults& r) { r.scenarios[1].file = kHostile; }},
        {"drawn value",
         [](ExploreResults& r) { r.scenarios[1].found->values[0].value = kHostile; }},
        {"variable",
         [](ExploreResults& r) { r.scenarios[1].smallest->values[0].draw.key = kHostile; }},
        {"failure", [](ExploreResults& r) { r.scenarios[1].found->failure.message = kHostile; }},
        {"step name",
         [](ExploreResults& r) { r.scenarios[1].smallest->failure.stepName = kHostile; }},
        {"step's details",
         [](ExploreResults& r) {
             // Case 1 is the crash, the only case with a failure, so it is the only one with
             // details to plant into.
             r.scenarios[1].smallestRun->cases[1].failure->details = kHostile;
         }},
        {"step's output",
         [](ExploreResults& r) { r.scenarios[1].smallestRun->cases[0].systemOut = kHostile; }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the exploration, so a field planted by one case never reaches the
        // next.
        ExploreResults results = SomeExploration();
        c.plant(results);
        const std::string page = tavo::scenario::WriteExploreHtml(SomeIdentity(), results);
        EXPECT_EQ(page.find("<img"), std::string::npos);
        EXPECT_EQ(page.find("</script><"), std::string::npos);
        EXPECT_NE(page.find("&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;"),
                  std::string::npos);
    }
}

}  // namespace
