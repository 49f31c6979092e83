// Runs scenarios step by step on the console and reports each step on
// standard error and as a JUnit test case.
#pragma once

#include <ostream>
#include <string>

#include "Colour.h"
#include "Console.h"
#include "DataFile.h"
#include "FailurePolicy.h"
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

    // The command line's variables (--var), set in every run after the
    // scenario's own "vars" and before the data row's.
    void setVariables(Variables variables) { m_commandLine = std::move(variables); }

    [[nodiscard]] const std::vector<report::TestSuite>& suites() const { return m_suites; }
    [[nodiscard]] std::size_t passed() const { return m_passed; }
    [[nodiscard]] std::size_t failed() const { return m_failed; }
    [[nodiscard]] std::size_t skipped() const { return m_skipped; }

  private:
    // Judges the step, then reports it on standard error and as the test
    // case it gives.
    report::TestCase runStep(const Step& step, const std::string& runName, Variables& variables);
    // A run that presses its steps, or one that --bail stopped before it began.
    enum class Mode { Run, Skip };
    bool runOrSkip(const Scenario& scenario, const DataRow* row, Mode mode);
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
    std::size_t m_passed = 0;
    std::size_t m_failed = 0;
    std::size_t m_skipped = 0;
    support::Paint m_paint = support::Paint::Plain;
};

}  // namespace tavo::scenario
