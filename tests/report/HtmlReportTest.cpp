// The HTML page, its charts and the run's identity in the JUnit report:
// what the library or a file wrote never reaches the page as markup, the
// page's policy admits its own script and style only, and the identity is
// where CI servers look for it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

#include "HtmlScenarioReport.h"
#include "JUnitReport.h"
#include "SvgChart.h"

namespace {

using namespace tavo::report;

constexpr const char* kHostile = "</script><img src=x onerror=alert(1)>";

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

StepEvidence FailedStep() {
    StepEvidence step;
    step.name = "pay";
    step.command = "merchantScanPay";
    step.outcome = CaseOutcome::Failed;
    step.inLibrary = std::chrono::microseconds(2500);
    step.problems = {"resultCode: expected \"0000\", the answer holds \"9999\""};
    step.expectations = {{"resultCode", "=", "0000", "\"9999\"", false},
                         {"resultMsg", "present", "", "\"ok\"", true}};
    step.request = "{\"devKey\":\"****\"}";
    step.answer = "{\n   \"resultCode\" : \"9999\"\n}";
    step.warnings = {"field 1018 holds U+1F600"};
    return step;
}

TEST(JUnitReport, EachSuiteCarriesTheRunsIdentity) {
    RunIdentity identity = SomeIdentity();
    identity.libraryPath = "/a \"b\" <c>";
    const std::string xml = WriteJUnitXml({{"one", {}}, {"two", {}}}, &identity);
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
    EXPECT_NE(xml.find(suiteHead, first + 1), std::string::npos) << "the second suite: " << xml;
    // The root names no run: CI servers read these from the suites.
    EXPECT_EQ(xml.find("<testsuites tests=\"0\" failures=\"0\" errors=\"0\" skipped=\"0\" "
                       "time=\"0.000\">\n"),
              xml.find("<testsuites"));
}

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
    const auto nonceOf = [](const std::string& page) {
        const std::size_t at = page.find("'nonce-");
        return page.substr(at, 40);
    };
    EXPECT_NE(nonceOf(a), nonceOf(b));
}

// Markup in any text that the library, a scenario file or the command line
// gave reaches the page escaped, wherever the page shows it.
TEST(HtmlPage, EveryTextFromOutsideIsEscaped) {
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
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RunIdentity identity = SomeIdentity();
        RunEvidence run{"run", {FailedStep()}};
        c.plant(identity, run);
        const std::string page = WriteScenarioHtml(identity, {run});
        EXPECT_EQ(page.find("<img"), std::string::npos);
        EXPECT_EQ(page.find("</script><"), std::string::npos);
        EXPECT_NE(page.find("&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;"),
                  std::string::npos);
    }
}

TEST(HtmlScenarioReport, FailedStepsOpenWithTheirEvidenceAndPassedOnesClosed) {
    StepEvidence passed;
    passed.name = "version";
    passed.command = "getVersion";
    StepEvidence skipped;
    skipped.name = "later";
    skipped.command = "orderQuery";
    skipped.outcome = CaseOutcome::Skipped;
    const std::string page =
        WriteScenarioHtml(SomeIdentity(), {{"lifecycle", {passed, FailedStep(), skipped}}});
    EXPECT_NE(page.find("<p class=\"totals\"><span class=\"passed\">1 passed</span>, <span "
                        "class=\"failed\">1 failed</span>, <span class=\"skipped\">1 "
                        "skipped</span> in 1 run</p>"),
              std::string::npos);
    EXPECT_NE(page.find("<details class=\"step passed\"><summary>"), std::string::npos);
    EXPECT_NE(page.find("<details class=\"step skipped\"><summary>"), std::string::npos);
    const std::size_t failed = page.find("<details class=\"step failed\" open><summary>");
    ASSERT_NE(failed, std::string::npos);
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
    const std::string few = run(12);
    EXPECT_EQ(count(few, "<rect class=\"bar passed\""), 12U);
    EXPECT_EQ(count(few, "<polyline"), 0U);
    const std::string many = run(5000);
    EXPECT_EQ(count(many, "<rect class=\"bar passed\""), 0U);
    EXPECT_EQ(count(many, "<polyline"), 1U);
    EXPECT_EQ(count(many, "<rect class=\"bar\""), 20U) << "the histogram's bins";
}

TEST(SvgChart, ScalesToTheLargestValueAndEscapesLabels) {
    const std::string chart =
        BarChart({{"a<b", 10, "failed"}, {"c", 5, ""}}, {"time \"per\" step", "ms"});
    EXPECT_EQ(chart.rfind("<svg class=\"chart\"", 0), 0U);
    EXPECT_NE(chart.find("aria-label=\"time &quot;per&quot; step\""), std::string::npos);
    // The top of the plot is y 10, its base y 180: the largest bar fills it,
    // the half one half of it.
    EXPECT_NE(chart.find("class=\"bar failed\" x=\""), std::string::npos);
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
    const std::string chart = Histogram({1, 1, 1, 2, 10}, 3, {"t", "ms"});
    EXPECT_NE(chart.find("<title>1 ms to 4 ms: 4</title>"), std::string::npos) << chart;
    EXPECT_NE(chart.find("<title>4 ms to 7 ms: 0</title>"), std::string::npos) << chart;
    EXPECT_NE(chart.find("<title>7 ms to 10 ms: 1</title>"), std::string::npos) << chart;
}

}  // namespace
