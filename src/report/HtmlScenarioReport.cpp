// Writing the scenario runs' page.
#include "HtmlScenarioReport.h"

#include <cstdio>

#include "SvgChart.h"

namespace tavo::report {

namespace {

// Beyond this many steps a bar each would be thinner than a pixel: the
// chart draws a line and a histogram instead.
constexpr std::size_t kMostBars = 300;

// The word is both shown and used as a CSS class, so it must match the style's status rules. The
// return after the switch covers a value outside the four enumerators.
const char* StatusWord(CaseOutcome outcome) {
    switch (outcome) {
        case CaseOutcome::Passed:
            return "passed";
        case CaseOutcome::Failed:
            return "failed";
        case CaseOutcome::Error:
            return "error";
        case CaseOutcome::Skipped:
            return "skipped";
    }
    return "passed";
}

// 1234 microseconds gives "1.234 ms".
std::string Milliseconds(std::chrono::microseconds micros) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", static_cast<double>(micros.count()) / 1000.0);
    return text;
}

// Error counts as a failure everywhere on this page: in the totals, in a run's status and in which
// steps start open.
bool Failed(CaseOutcome outcome) {
    return outcome == CaseOutcome::Failed || outcome == CaseOutcome::Error;
}

// One row per expectation, in order. The result cell's class is the word it shows, so held rows
// take the "passed" color and the others the "failed" color.
std::string ExpectationTable(const std::vector<ExpectationEvidence>& expectations) {
    std::string table =
        "<table class=\"expectations\"><thead><tr><th>path</th><th>condition</th><th>expected</"
        "th><th>actual</th><th>result</th></tr></thead><tbody>";
    for (const ExpectationEvidence& expectation : expectations) {
        const char* result = expectation.held ? "passed" : "failed";
        table += "<tr>" + Element("td", "", expectation.path) +
                 Element("td", "", expectation.condition) +
                 Element("td", "", expectation.expected) + Element("td", "", expectation.actual) +
                 Element("td", result, result) + "</tr>";
    }
    return table + "</tbody></table>";
}

// Failed and error steps start open and the others collapsed. A summary reads like "passed name
// (command, 1.234 ms in the library)". Problems, then the table, then warnings, then request and
// answer in pre blocks follow, each only when present.
std::string StepDetails(const StepEvidence& step) {
    const char* status = StatusWord(step.outcome);
    const bool failed = Failed(step.outcome);
    std::string details =
        std::string("<details class=\"step ") + status + "\"" + (failed ? " open" : "") +
        "><summary>" + Element("span", std::string("status ") + status, status) +
        Element("span", "name", step.name) + " (" + Element("span", "command", step.command) +
        ", " + Element("span", "time", Milliseconds(step.inLibrary)) + " in the library)</summary>";
    if (!step.problems.empty()) {
        details += "<ul class=\"problems\">";
        for (const std::string& problem : step.problems) details += Element("li", "", problem);
        details += "</ul>";
    }
    // The table appears only for failed or error steps. Passed and skipped steps show their
    // problems and warnings without it.
    if (failed && !step.expectations.empty()) details += ExpectationTable(step.expectations);
    if (!step.warnings.empty()) {
        details += "<ul class=\"warnings\">";
        for (const std::string& warning : step.warnings) {
            details += Element("li", "warning", "warning: " + warning);
        }
        details += "</ul>";
    }
    if (step.request) details += "<h4>request</h4>" + Element("pre", "request", *step.request);
    if (step.answer) details += "<h4>answer</h4>" + Element("pre", "answer", *step.answer);
    return details + "</details>";
}

struct Totals {
    std::size_t passed = 0;
    std::size_t failed = 0;
    std::size_t skipped = 0;
};

// Skipped steps count alone, error steps join failed and all others count as passed.
void Add(Totals& totals, const RunEvidence& run) {
    for (const StepEvidence& step : run.steps) {
        if (step.outcome == CaseOutcome::Skipped) {
            ++totals.skipped;
        } else {
            ++(Failed(step.outcome) ? totals.failed : totals.passed);
        }
    }
}

// One bar per step across all runs, in run then step order. Each is labelled "run / step",
// measured in milliseconds and classed by its status word.
std::string TimeChart(const std::vector<RunEvidence>& runs) {
    std::vector<ChartBar> bars;
    for (const RunEvidence& run : runs) {
        for (const StepEvidence& step : run.steps) {
            bars.push_back({run.name + " / " + step.name,
                            static_cast<double>(step.inLibrary.count()) / 1000.0,
                            StatusWord(step.outcome)});
        }
    }
    if (bars.empty()) return "<p>No step ran.</p>";
    const ChartLabels labels{"time in the library per step", "ms"};
    // With 300 steps each still gets a bar. With 301 the same values go into a line chart in order
    // plus a histogram, which lose the per-step labels and status colors.
    if (bars.size() <= kMostBars) return BarChart(bars, labels);
    std::vector<double> values;
    values.reserve(bars.size());
    for (const ChartBar& bar : bars) values.push_back(bar.value);
    return LineChart(values, labels) +
           Histogram(values, 20, {"steps by time in the library", "ms"});
}

}  // namespace

// Three sections in a fixed order: totals, then the time chart, then the runs. Counts cover every
// step of every run.
std::vector<HtmlSection> ScenarioSections(const std::vector<RunEvidence>& runs) {
    Totals totals;
    for (const RunEvidence& run : runs) Add(totals, run);
    std::vector<HtmlSection> sections;
    sections.push_back(
        {"totals", "Totals",
         "<p class=\"totals\">" +
             Element("span", "passed", std::to_string(totals.passed) + " passed") + ", " +
             Element("span", "failed", std::to_string(totals.failed) + " failed") + ", " +
             Element("span", "skipped", std::to_string(totals.skipped) + " skipped") + " in " +
             std::to_string(runs.size()) + (runs.size() == 1 ? " run" : " runs") + "</p>"});
    sections.push_back({"time", "Time per step", TimeChart(runs)});
    std::string fragment;
    for (const RunEvidence& run : runs) {
        Totals counts;
        Add(counts, run);
        // A run is marked failed when any step failed or errored. A run whose steps were all
        // skipped is still marked passed.
        const char* status = counts.failed != 0 ? "failed" : "passed";
        fragment +=
            std::string("<article class=\"run ") + status + "\">" + Element("h3", "", run.name) +
            Element("p", status,
                    std::to_string(counts.passed) + " passed, " + std::to_string(counts.failed) +
                        " failed, " + std::to_string(counts.skipped) + " skipped");
        for (const StepEvidence& step : run.steps) fragment += StepDetails(step);
        fragment += "</article>";
    }
    // With no runs the loop added nothing, so a message stands in for the empty list.
    if (runs.empty()) fragment = "<p>No scenario ran.</p>";
    sections.push_back({"runs", "Runs", fragment});
    return sections;
}

std::string WriteScenarioHtml(const RunIdentity& identity, const std::vector<RunEvidence>& runs) {
    return WriteHtmlPage("Scenario runs", identity, ScenarioSections(runs));
}

}  // namespace tavo::report
