// The HTML page of scenario runs: the totals, a chart of the time each step
// spent in the library, then each run with its steps, the failed ones open
// with their evidence.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "HtmlPage.h"
#include "JUnitReport.h"
#include "RunIdentity.h"

namespace tavo::report {

// One expectation of a step as it was checked. Texts are masked.
struct ExpectationEvidence {
    std::string path;       // as written: "data.status"
    std::string condition;  // the operator's word: "equals", "matches", "<"
    std::string expected;
    std::string actual;  // what the path found, as reports show it, or "nothing"
    bool held = false;
};

// One step as it ran. Every text is masked already.
struct StepEvidence {
    std::string name;
    std::string command;  // the command's caption, or "no press"
    CaseOutcome outcome = CaseOutcome::Passed;
    std::chrono::microseconds inLibrary{0};
    // The report lines of what went wrong: failed expectations, retries,
    // captures, time limits, or why the step could not be judged.
    std::vector<std::string> problems;
    std::vector<ExpectationEvidence> expectations;
    // Kept for the steps that did not pass, as the page shows them there.
    std::optional<std::string> request;  // the last press's request as text
    std::optional<std::string> answer;   // pretty-printed where it is JSON
    std::vector<std::string> warnings;
};

struct RunEvidence {
    std::string name;  // the scenario's, with its data row
    std::vector<StepEvidence> steps;
};

// The sections: totals, the chart, the runs.
std::vector<HtmlSection> ScenarioSections(const std::vector<RunEvidence>& runs);

// The page of the runs.
std::string WriteScenarioHtml(const RunIdentity& identity, const std::vector<RunEvidence>& runs);

}  // namespace tavo::report
