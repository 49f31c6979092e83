// A suite's scenario runs spread over machines and over workers: the runs
// numbered in the order given (each scenario, once per data row), one
// machine's share of them, and the runs pressed by several workers at once
// with every report put together in that order, as one worker gives it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Clock.h"
#include "Colour.h"
#include "ConsoleStartup.h"
#include "DataFile.h"
#include "FailurePolicy.h"
#include "FormPresets.h"
#include "HtmlScenarioReport.h"
#include "Options.h"
#include "ReportFile.h"
#include "Scenario.h"
#include "SecretMasker.h"
#include "Transcript.h"

namespace tavo::cli {

// One run of a suite: a scenario on a fresh form, with a data row or none.
struct SuiteRun {
    const scenario::Scenario* scenario = nullptr;
    const scenario::DataRow* row = nullptr;
};

// Every run in the order given: each scenario, with each data row in turn
// when there are rows.
std::vector<SuiteRun> SuiteRuns(const std::vector<scenario::Scenario>& scenarios,
                                const std::vector<scenario::DataRow>& rows);

// The runs of the K-th share of N: those numbered K, K+N, K+2N... counting
// from 1 in the order given. Dealt round, the shares differ by one run at
// most, and a folder of slow scenarios is spread over the machines rather
// than left to one.
std::vector<SuiteRun> ShareOf(const std::vector<SuiteRun>& runs, const Shard& shard);

// What the workers share, read-only, besides the clock.
struct WorkerSetup {
    std::filesystem::path libraryPath;
    startup::LibraryChoice choice;
    // One for every worker: it keeps the automatic serial numbers distinct
    // across them, so it must be safe to read from several threads at once.
    request::Clock& clock;
    record::SecretDisplay secrets;
    const form::InitialFieldTexts& initialTexts;
    const scenario::FormPresets& presets;
    scenario::FailurePolicy failures;
    const std::vector<std::pair<std::string, std::string>>& variables;
    // Whether each run's steps are kept with their evidence, and the failed
    // ones' requests, for the HTML page.
    bool forThePage = false;
    support::Paint paint = support::Paint::Plain;  // of the outcome words on standard error
};

// The streams and files the merged reports go to, written from the calling
// thread alone.
struct MergedOutputs {
    std::ostream& out;
    std::ostream& err;
    record::TranscriptFile& transcript;
    ReportFile& junit;
    // What names the run in the JUnit report as it is written after each run;
    // none when it is not wanted.
    const report::RunIdentity* identity = nullptr;
};

struct JobsOutcome {
    std::size_t passed = 0;
    std::size_t failed = 0;
    std::size_t skipped = 0;
    std::string loadFailure;  // the library's, empty when it loaded
    bool libraryFaulted = false;
    // Each reported run's steps with their evidence, in the order of runs.
    std::vector<report::RunEvidence> evidence;
    // The reported runs' suites, for the JUnit report's last writing, which
    // is the caller's once the run's identity is complete.
    std::vector<report::TestSuite> suites;
};

// Presses the runs in `workers` workers (no more than there are runs), each
// with its own library (a host process of its own) and form, and reports
// each run, in the order of runs, as a single worker would: its standard
// output and error, its transcript lines, its JUnit suite. Before the first
// run's reports, `beforeRuns` is called with the library's load failure, so
// that the caller tells what it tells before any run. With --bail, no run
// is begun after a failed one; runs that other workers had begun by then
// are left out of the reports (but not out of the transcript) and told.
JobsOutcome RunInWorkers(const std::vector<SuiteRun>& runs, int workers, const WorkerSetup& setup,
                         MergedOutputs outputs,
                         const std::function<void(const std::string& loadFailure)>& beforeRuns);

}  // namespace tavo::cli
