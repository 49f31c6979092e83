// Runs scenarios step by step on the console and reports each step on
// standard error and as a JUnit test case.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "Colour.h"
#include "Console.h"
#include "DataFile.h"
#include "FailurePolicy.h"
#include "Generators.h"
#include "HtmlScenarioReport.h"
#include "JUnitReport.h"
#include "Scenario.h"
#include "Templates.h"

namespace tavo::scenario {

class ScenarioRunner {
  public:
    ScenarioRunner(Console& console, const form::InitialFieldTexts& initialTexts,
                   const FormPresets& options, FailurePolicy policy, std::ostream& err)
        : m_console(console),
          m_initialTexts(initialTexts),
          m_options(options),
          m_policy(policy),
          m_err(err) {}

    // One run of the scenario on a fresh form, with a data row's fields when
    // there is one. Gives false once --bail says to stop.
    bool run(const Scenario& scenario, const DataRow* row);
    // A run that --bail stopped before it began: every step reported as
    // skipped, so that the reports still list what was not run.
    void skip(const Scenario& scenario, const DataRow* row);

    // Whether the outcome words on standard error are coloured.
    void setPaint(support::Paint paint) { m_paint = paint; }
    // Whether each run's steps are kept with their evidence, for a page
    // that shows them; without, a long run keeps nothing of its passed steps.
    void keepEvidence(bool keep) { m_keepEvidence = keep; }

    // The command line's variables (--var), set in every run after the
    // scenario's own "vars" and before the data row's.
    void setVariables(Variables variables) { m_commandLine = std::move(variables); }

    // Where the next run's generated values come from; without, a run
    // takes a data row's values, else the simplest. Used by that run alone.
    void setValues(CaseValues* values) { m_values = values; }

    // Whether every answer is also checked for what any library must give:
    // some text, valid text, JSON from the version commands.
    void checkEveryAnswer(bool on) { m_checkEveryAnswer = on; }

    // The first step of the last run that failed or could not be judged.
    struct Failure {
        std::size_t step = 0;  // the written step, from 1
        std::string stepName;
        std::string kind;     // the report's failure type: expectation, fault, text...
        std::string message;  // masked
    };
    [[nodiscard]] const std::optional<Failure>& lastFailure() const { return m_lastFailure; }
    // The values the last run drew, in order.
    [[nodiscard]] const std::vector<Drawn>& lastDrawn() const { return m_lastDrawn; }

    [[nodiscard]] const std::vector<report::TestSuite>& suites() const { return m_suites; }
    // The suites so far, taken: a worker of several hands each run's on.
    [[nodiscard]] std::vector<report::TestSuite> takeSuites() {
        return std::exchange(m_suites, {});
    }
    // Each run's steps with their evidence, masked, for the HTML report.
    [[nodiscard]] const std::vector<report::RunEvidence>& evidence() const { return m_evidence; }
    // The evidence so far, taken, as takeSuites() takes the suites.
    [[nodiscard]] std::vector<report::RunEvidence> takeEvidence() {
        return std::exchange(m_evidence, {});
    }
    [[nodiscard]] std::size_t passed() const { return m_passed; }
    [[nodiscard]] std::size_t failed() const { return m_failed; }
    [[nodiscard]] std::size_t skipped() const { return m_skipped; }

  private:
    // The variables' values, drawn for generated ones; what keeps a step
    // from running, if anything.
    struct Unset {
        bool noValue = false;  // an integer's bounds hold no value: the step is left out
        std::string message;
    };
    std::optional<Unset> assign(const Scenario& scenario, const std::vector<Variable>& vars,
                                Variables& variables);
    std::string keyOf(const std::string& name);
    // The values of the run beginning: the runner's, else the row's.
    void beginRun(const Scenario& scenario, const DataRow* row);
    // How many times a repeated step runs in this run.
    long long repeats(const Repeat& repeat, Variables& variables);
    // Judges the step, then reports it on standard error and as the test
    // case it gives, and keeps its evidence.
    report::TestCase runStep(const Step& step, const std::string& runName, Variables& variables,
                             report::RunEvidence& evidence);
    // A run that presses its steps, or one that --bail stopped before it began.
    enum class Mode { Run, Skip };
    bool runOrSkip(const Scenario& scenario, const DataRow* row, Mode mode);
    // The run's first line: "scenario: NAME", or the skipped scenario's.
    void tellRunBegins(const Scenario& scenario, const std::string& runName, Mode mode);
    // A step not run, reported as skipped; told on standard error in a run
    // that was pressing, as a run that never began is told in one line.
    report::TestCase skipStep(const Step& step, const std::string& runName, Mode mode);

    Console& m_console;
    const form::InitialFieldTexts& m_initialTexts;
    const FormPresets& m_options;
    FailurePolicy m_policy;
    std::ostream& m_err;
    Variables m_commandLine;
    std::vector<report::TestSuite> m_suites;
    std::vector<report::RunEvidence> m_evidence;
    std::size_t m_passed = 0;
    std::size_t m_failed = 0;
    CaseValues* m_values = nullptr;
    CaseValues m_rowValues;               // a data row's, or none
    CaseValues* m_runValues = nullptr;    // the values of the run going on
    std::map<std::string, int> m_draws;   // how often each name was drawn in this run
    std::optional<Unset> m_startProblem;  // told as the first step's error
    bool m_checkEveryAnswer = false;
    const Scenario* m_scenario = nullptr;
    std::size_t m_stepNumber = 0;
    std::string m_writtenName;  // the step's, as the file wrote it
    std::string m_nameSuffix;   // " (2 of 3)" for a repeated step
    std::optional<Failure> m_lastFailure;
    std::vector<Drawn> m_lastDrawn;
    std::size_t m_skipped = 0;
    support::Paint m_paint = support::Paint::Plain;
    bool m_keepEvidence = false;
};

}  // namespace tavo::scenario
