// Pressing for a soak: rounds of the commands, or of the scenarios, until
// the count or the time is up; then the verdicts, the summary and the reports.
#include "SoakRun.h"

#include "Console.h"
#include "ExitStatus.h"
#include "LibraryCheckRun.h"
#include "ReportFile.h"
#include "RunFacts.h"
#include "ScenarioRunner.h"
#include "SoakPage.h"
#include "SoakProgress.h"
#include "SoakReports.h"
#include "SoakVerdicts.h"
#include "ThreadDrill.h"
#include "WatchedLibrary.h"

namespace tavo::cli {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The command line over the settings over the defaults.
soak::SoakThresholds ThresholdsOf(const settings::SoakSettings& given,
                                  const settings::SoakSettings& set) {
    const auto pick = [](std::optional<double> option, std::optional<double> setting,
                         double fallback) { return option.value_or(setting.value_or(fallback)); };
    soak::SoakThresholds limits;
    limits.warmUpPresses = static_cast<std::uint64_t>(
        pick(given.warmUpPresses, set.warmUpPresses, soak::kDefaultWarmUpPresses));
    limits.leakBytesPerPress =
        pick(given.leakBytesPerPress, set.leakBytesPerPress, soak::kDefaultLeakBytesPerPress);
    limits.leakBytes = pick(given.leakBytes, set.leakBytes, soak::kDefaultLeakBytes);
    limits.slowdownFactor =
        pick(given.slowdownFactor, set.slowdownFactor, soak::kDefaultSlowdownFactor);
    limits.steadyGrowth = static_cast<std::uint64_t>(
        pick(given.steadyGrowth, set.steadyGrowth, soak::kDefaultSteadyGrowth));
    return limits;
}

// Whether another round is due: the count not reached, the time not up.
class Rounds {
  public:
    explicit Rounds(const Options& options)
        : m_count(options.count),
          m_deadline(options.duration ? SteadyClock::now() + std::chrono::seconds(*options.duration)
                                      : SteadyClock::time_point::max()) {}

    [[nodiscard]] bool timeUp() const { return SteadyClock::now() >= m_deadline; }
    [[nodiscard]] bool another() const { return (!m_count || m_done < *m_count) && !timeUp(); }
    void done() { ++m_done; }
    [[nodiscard]] std::uint64_t count() const { return m_done; }

  private:
    std::optional<std::uint64_t> m_count;
    SteadyClock::time_point m_deadline;  // max() without a duration
    std::uint64_t m_done = 0;
};

// The scenarios, each with every data row, once a round; a runner of its
// own each round, so that the test cases it keeps do not pile up.
soak::Verdict SoakScenarios(const SoakPlan& plan, scenario::Console& console, Rounds& rounds,
                            soak::SoakProgress& progress, const soak::SoakRecorder& recorder,
                            std::ostream& discard) {
    std::size_t passed = 0;
    std::size_t failed = 0;
    while (rounds.another()) {
        scenario::ScenarioRunner runner(console, plan.atStart.initialTexts, plan.options.presets,
                                        plan.options.failures, discard);
        runner.setVariables({plan.options.variables.begin(), plan.options.variables.end()});
        for (const scenario::Scenario& scenario : plan.scenarios) {
            if (plan.rows.empty()) {
                (void)runner.run(scenario, nullptr);
            } else {
                for (const scenario::DataRow& row : plan.rows) (void)runner.run(scenario, &row);
            }
            progress.tell(recorder);
            if (rounds.timeUp()) break;
        }
        passed += runner.passed();
        failed += runner.failed();
        rounds.done();
    }
    soak::Verdict steps{"steps",
                        failed == 0 ? soak::VerdictResult::Passed : soak::VerdictResult::Failed,
                        static_cast<double>(failed),
                        "failed steps",
                        {}};
    steps.detail = std::to_string(passed) + " steps passed, " + std::to_string(failed) + " failed";
    return steps;
}

void SoakCommands(const SoakPlan& plan, scenario::Console& console, Rounds& rounds,
                  soak::SoakProgress& progress, const soak::SoakRecorder& recorder) {
    console.start(plan.atStart.initialTexts, {&plan.options.presets});
    while (rounds.another()) {
        for (const operations::CommandInfo* command : plan.options.commands) {
            (void)console.press(*command, std::nullopt, scenario::WarningsTo::StepReport);
            progress.tell(recorder);
            if (rounds.timeUp()) break;
        }
        rounds.done();
    }
}

}  // namespace

int RunSoak(const SoakPlan& plan, startup::LoadedPaymentLibrary& library, request::Clock& clock,
            record::TranscriptFile& transcript, std::ostream& out, std::ostream& err) {
    const Options& options = plan.options;
    // The page names the library and the time the run began.
    std::optional<report::RunIdentity> identity;
    if (options.html) {
        identity =
            conformance::IdentifyRun(conformance::ReadLibraryFacts(plan.atStart.libraryPath),
                                     IsolationWord(startup::ChoiceOf(plan.atStart)), RunnerName());
    }
    soak::SoakThresholds limits = ThresholdsOf(options.soakThresholds, plan.atStart.soak);
    // A count of commands tells the presses to come; a scenario's do not.
    std::optional<std::uint64_t> planned;
    if (options.count && plan.scenarios.empty()) planned = *options.count * options.commands.size();
    soak::SoakRecorder recorder([&library] { return library.hostProcessId(); },
                                soak::WarmUpFor(limits.warmUpPresses, planned));
    soak::WatchedLibrary watched(library.library(), recorder);
    // The drill calls the host directly: the press before it was timed
    // alone, and the threads' calls are judged by their answers, not timed.
    std::optional<soak::DrillingLibrary> drilling;
    if (options.threads && library.hosted() != nullptr) {
        paylib::HostedPaymentLibrary& hosted = *library.hosted();
        drilling.emplace(
            watched,
            [&hosted](paylib::Entry entry, std::uint32_t rounds,
                      const std::vector<std::optional<std::string>>& requests) {
                return hosted.drill(entry, rounds, requests);
            },
            *options.threads, recorder);
    }
    paylib::PaymentLibrary& pressed =
        drilling ? static_cast<paylib::PaymentLibrary&>(*drilling) : watched;
    // A soak's answers, message boxes and step reports would be the same
    // lines a million times: it prints its verdicts instead.
    std::ostream discard(nullptr);
    scenario::Console console(pressed, clock, options.secrets, transcript, discard, discard);
    soak::SoakProgress progress(
        err, plan.progressOnTerminal ? soak::ProgressTo::Terminal : soak::ProgressTo::Log);
    Rounds rounds(options);
    std::optional<soak::Verdict> steps;
    if (plan.scenarios.empty()) {
        SoakCommands(plan, console, rounds, progress, recorder);
    } else {
        steps = SoakScenarios(plan, console, rounds, progress, recorder, discard);
    }
    progress.finish(recorder);

    soak::SoakResults results = recorder.finish(rounds.count());
    results.thresholds = limits;
    soak::Judge(results);
    if (steps) results.verdicts.insert(results.verdicts.end() - 1, *steps);
    if (drilling) results.verdicts.insert(results.verdicts.end() - 1, drilling->verdict());
    out << soak::WriteSoakSummary(results);
    ReportFile json("report", options.report);
    json.finish(soak::WriteSoakJson(results), err);
    ReportFile junit("JUnit report", options.junit);
    junit.finish(soak::WriteSoakJUnit(results), err);
    ReportFile html("HTML report", options.html);
    if (identity) {
        // Asked once the presses are done, of a host that did not fault,
        // so that the question is no press of the soak's; a soak begins only
        // on a library that loaded.
        constexpr bool kLoaded = true;
        conformance::AskVersionsOnceDone(
            *identity, kLoaded, soak::AnyFault(results), [&](report::RunIdentity& asked) {
                conformance::AskVersions(asked, library.library(), console.masker());
            });
        html.finish(soak::WriteSoakHtml(*identity, results), err);
    }

    int status = kExitOk;
    if (soak::AnyMeasureFailed(results)) status = kExitCheckFailed;
    if (soak::AnyFault(results)) status = WinningStatus(status, kExitLibraryFault);
    if (json.lost() || junit.lost() || html.lost()) status = WinningStatus(status, kExitOutputLost);
    return status;
}

}  // namespace tavo::cli
