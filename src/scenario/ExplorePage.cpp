// Writing an exploration's page.
#include "ExplorePage.h"

#include <cstdio>

#include "SystemText.h"

namespace tavo::scenario {

namespace {

using report::Element;

// Maps a step's outcome to the one word used both as its CSS class and as the status text shown;
// the return after the switch covers any value outside the four listed.
const char* StatusWord(report::CaseOutcome outcome) {
    switch (outcome) {
        case report::CaseOutcome::Passed:
            return "passed";
        case report::CaseOutcome::Failed:
            return "failed";
        case report::CaseOutcome::Error:
            return "error";
        case report::CaseOutcome::Skipped:
            return "skipped";
    }
    return "passed";
}

// A case's values in the order they were drawn, and where it failed.
std::string CaseFragment(std::string_view heading, const FailingCase& found) {
    // The heading opens a "case" div, which each of the two return paths below closes itself.
    std::string fragment = "<div class=\"case\">" + Element("h4", "", heading);
    // Reads, for example, run 7 failed at step 3 "pay" (check): followed by the message; all of it
    // comes from found.run and found.failure.
    fragment += Element("p", "failed",
                        "run " + std::to_string(found.run) + " failed at step " +
                            std::to_string(found.failure.step) + " \"" + found.failure.stepName +
                            "\" (" + found.failure.kind + "): " + found.failure.message);
    // A case with no drawn values still shows its failure line; this early return closes the div
    // without a table.
    if (found.values.empty()) return fragment + "<p>No generated values.</p></div>";
    fragment +=
        "<table class=\"values\"><thead><tr><th>variable</th><th>value</th></tr></"
        "thead><tbody>";
    // One row per drawn value, in the order of found.values, keyed by the draw's key.
    for (const Drawn& drawn : found.values) {
        fragment += "<tr>" + Element("td", "", drawn.draw.key) +
                    Element("td", "value", drawn.value) + "</tr>";
    }
    return fragment + "</tbody></table></div>";
}

// The smallest case run once more: each step, the failed ones open.
std::string SmallestRun(const report::TestSuite& suite) {
    std::string fragment = Element("h4", "", "the smallest case, step by step");
    for (const report::TestCase& step : suite.cases) {
        // The same word picks the details element's class and the status span's class, so a step's
        // styling follows StatusWord.
        const char* status = StatusWord(step.outcome);
        // An Error counts as failed here so that both start expanded; the status word still tells
        // them apart.
        const bool failed = step.outcome == report::CaseOutcome::Failed ||
                            step.outcome == report::CaseOutcome::Error;
        fragment += std::string("<details class=\"step ") + status + "\"" +
                    (failed ? " open" : "") + "><summary>" +
                    Element("span", std::string("status ") + status, status) +
                    Element("span", "name", step.name) + "</summary>";
        // Only a failed step has a message; its details block is left out when empty.
        if (step.failure) {
            fragment += Element("p", status, step.failure->message);
            if (!step.failure->details.empty()) {
                fragment += Element("pre", "details", step.failure->details);
            }
        }
        // A step's captured output is shown whether it passed or not.
        if (!step.systemOut.empty()) fragment += Element("pre", "output", step.systemOut);
        fragment += "</details>";
    }
    return fragment;
}

std::string ScenarioFragment(const Exploration& exploration) {
    // The article's status follows whether a failing case was found, not the counts of runs.
    const char* status = exploration.found ? "failed" : "passed";
    // The failed count is runs minus passed; for results built by Explore, which stops a scenario
    // at its first failure, that is 0 or 1.
    std::string fragment =
        std::string("<article class=\"run ") + status + "\">" +
        Element("h3", "", exploration.name) +
        Element("p", "file", text::PathToUtf8(exploration.file)) +
        Element("p", status,
                std::to_string(exploration.runs) + " runs: " + std::to_string(exploration.passed) +
                    " passed, " + std::to_string(exploration.runs - exploration.passed) +
                    " failed");
    // Both case fragments need the found case and the smallest one, so neither is written unless
    // both are set.
    if (exploration.found && exploration.smallest) {
        fragment += CaseFragment("the failing case, as drawn", *exploration.found);
        // Singular and plural follow the counts, so 1 gives "1 step" and 0 gives "0 steps".
        fragment += Element("p", "shrink",
                            "shrunk in " + std::to_string(exploration.shrinkSteps) +
                                (exploration.shrinkSteps == 1 ? " step" : " steps") + " (" +
                                std::to_string(exploration.shrinkRuns) +
                                (exploration.shrinkRuns == 1 ? " run" : " runs") +
                                " of smaller cases) to:");
        fragment += CaseFragment("the smallest case", *exploration.smallest);
    }
    // The step-by-step run is checked on its own, apart from the found case.
    if (exploration.smallestRun) fragment += SmallestRun(*exploration.smallestRun);
    return fragment + "</article>";
}

}  // namespace

std::vector<report::HtmlSection> ExploreSections(const ExploreResults& results) {
    // Totals are summed over all scenarios; the failed count is derived as runs minus passed
    // rather than counted.
    std::size_t runs = 0;
    std::size_t passed = 0;
    std::size_t failing = 0;
    for (const Exploration& exploration : results.scenarios) {
        runs += exploration.runs;
        passed += exploration.passed;
        if (exploration.found) ++failing;
    }
    std::vector<report::HtmlSection> sections;
    // With 100 runs in all, 99 passed and 2 scenarios this reads "99 passed, 1 failed of 100 runs
    // in 2 scenarios, 1 with a failing case".
    sections.push_back(
        {"totals", "Totals",
         "<p class=\"totals\">" + Element("span", "passed", std::to_string(passed) + " passed") +
             ", " + Element("span", "failed", std::to_string(runs - passed) + " failed") + " of " +
             std::to_string(runs) + (runs == 1 ? " run" : " runs") + " in " +
             std::to_string(results.scenarios.size()) +
             (results.scenarios.size() == 1 ? " scenario" : " scenarios") + ", " +
             std::to_string(failing) + " with a failing case</p>" +
             Element("p", "seed",
                     "seed " + std::to_string(results.seed) + ", " +
                         std::to_string(results.runsAsked) + " runs asked of each scenario")});
    std::string fragment;
    for (const Exploration& exploration : results.scenarios) {
        fragment += ScenarioFragment(exploration);
    }
    // With no scenarios the fragment would be empty, so a note takes its place.
    if (results.scenarios.empty()) fragment = "<p>No scenario was explored.</p>";
    sections.push_back({"explored", "Scenarios explored", fragment});
    return sections;
}

std::string WriteExploreHtml(const report::RunIdentity& identity, const ExploreResults& results) {
    // The page is titled "Exploration" and holds the totals section and then the scenarios
    // section.
    return report::WriteHtmlPage("Exploration", identity, ExploreSections(results));
}

}  // namespace tavo::scenario
