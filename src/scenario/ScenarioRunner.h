// Runs scenarios step by step on the console and reports each step on
// standard error and as a JUnit test case.
#pragma once

#include <ostream>
#include <string>

#include "Console.h"
#include "DataFile.h"
#include "FailurePolicy.h"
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

    // The command line's variables (--var), set in every run after the
    // scenario's own "vars" and before the data row's.
    void setVariables(Variables variables) { m_commandLine = std::move(variables); }

    [[nodiscard]] const std::vector<report::TestSuite>& suites() const { return m_suites; }
    // Each run's steps with their evidence, masked, for the HTML report.
    [[nodiscard]] const std::vector<report::RunEvidence>& evidence() const { return m_evidence; }
    [[nodiscard]] std::size_t passed() const { return m_passed; }
    [[nodiscard]] std::size_t failed() const { return m_failed; }

  private:
    // Judges the step, then reports it on standard error and as the test
    // case it gives.
    report::TestCase runStep(const Step& step, const std::string& runName, Variables& variables,
                             report::RunEvidence& evidence);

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
};

}  // namespace tavo::scenario
