// Exploring a library: each scenario run many times with freshly drawn
// values, and the first failing case shrunk to the smallest one that still
// fails the same way, for a data file that runs it again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Console.h"
#include "FailurePolicy.h"
#include "Generators.h"
#include "JUnitReport.h"
#include "Scenario.h"
#include "ScenarioRunner.h"

namespace tavo::scenario {

// A run's values and how it failed.
struct FailingCase {
    std::size_t run = 0;  // of the exploration, from 1
    std::vector<Drawn> values;
    ScenarioRunner::Failure failure;
};

// One scenario explored.
struct Exploration {
    std::filesystem::path file;
    std::string name;
    std::size_t runs = 0;  // with fresh values, the failing one included
    std::size_t passed = 0;
    std::optional<FailingCase> found;     // the first failing run, as drawn
    std::optional<FailingCase> smallest;  // after shrinking
    std::size_t shrinkRuns = 0;           // the smaller cases tried
    std::size_t shrinkSteps = 0;          // those that still failed the same way
    // The smallest case run once more, step by step, for the reports.
    std::optional<report::TestSuite> smallestRun;
};

// Everything an exploration found, for standard error, the JUnit and JSON
// reports and a page to draw. The values of variables that fill a secret
// field (the device key, the payment code) are masked in it, one "*" per
// character, unless the secrets are shown.
struct ExploreResults {
    std::uint64_t seed = 0;
    std::size_t runsAsked = 0;
    std::vector<Exploration> scenarios;
    [[nodiscard]] const Exploration* firstFailing() const;
};

struct ExploreSetup {
    Console& console;
    const form::InitialFieldTexts& initialTexts;
    const FormPresets& presets;
    Variables commandLine;
    std::size_t runs = 0;
    std::uint64_t seed = 0;
    std::size_t maxShrinkRuns = 2000;  // the most smaller cases tried
    bool showSecrets = false;          // --show-secrets: the secret fields' values in the clear
};

// Runs every scenario setup.runs times, each run on a fresh form with the
// values of its own seed, until one fails; shrinks that one. The runs are
// quiet; the smallest case is run once more and reported step by step on
// `err`, with the totals.
ExploreResults Explore(const ExploreSetup& setup, const std::vector<Scenario>& scenarios,
                       std::ostream& err);

// The case as a JSON data file of one row: --data runs it again.
std::string CaseDataFile(const Exploration& exploration, std::uint64_t seed);

// The text as one word of a shell: as it is when it holds nothing a shell
// reads otherwise, else quoted.
std::string ShellWord(std::string_view text);

// "NAME=VALUE ..." in the order the values were drawn, for a message.
std::string CaseText(const FailingCase& found);

// The JSON report of an exploration.
std::string ExploreReportJson(const ExploreResults& results);

// A suite per scenario: a case for its runs, failed when one failed, and
// the smallest failing case's steps.
std::vector<report::TestSuite> ExploreSuites(const ExploreResults& results);

}  // namespace tavo::scenario
