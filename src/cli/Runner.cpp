// The runner: options, settings, the library, then plain presses or scenario runs.
#include "Runner.h"

#include <algorithm>
#include <random>

#include "CheckedOutput.h"
#include "Colour.h"
#include "Console.h"
#include "ConsoleStartup.h"
#include "ConsoleText.h"
#include "ControlIds.h"
#include "DataFile.h"
#include "ExplorePage.h"
#include "Explorer.h"
#include "FieldReference.h"
#include "HtmlScenarioReport.h"
#include "JUnitReport.h"
#include "LibraryCheckRun.h"
#include "MachineSerialClock.h"
#include "Options.h"
#include "OutputFiles.h"
#include "ProgramName.h"
#include "ReportFile.h"
#include "RunFacts.h"
#include "Scenario.h"
#include "ScenarioJobs.h"
#include "ScenarioPlan.h"
#include "ScenarioRunner.h"
#include "SecretMasker.h"
#include "Settings.h"
#include "SoakRun.h"
#include "SystemText.h"
#include "TextConversion.h"
#include "VersionText.h"

namespace tavo::cli {

namespace {

// Everything a run needs that is read before the first press, so that a
// usage error stops it before anything is sent.
struct Plan {
    Options options;
    std::vector<scenario::Scenario> scenarios;
    std::vector<scenario::DataRow> rows;
    std::vector<std::string> warnings;  // of variables set and never used
    std::vector<SuiteRun> runs;         // this machine's share of the suite's runs
};

Plan MakePlan(const std::vector<std::string>& args) {
    Plan plan{ParseOptions(args), {}, {}, {}, {}};
    if (plan.options.help || plan.options.version) return plan;
    for (const auto& file : scenario::ScenarioFiles(plan.options.scenarios))
        plan.scenarios.push_back(scenario::ReadScenario(file));
    if (plan.options.data) plan.rows = scenario::ReadDataFile(*plan.options.data);
    if (!plan.scenarios.empty()) {
        plan.warnings = scenario::CheckVariables(plan.scenarios, plan.rows, plan.options.variables);
    }
    plan.runs = SuiteRuns(plan.scenarios, plan.rows);
    if (plan.options.shard) plan.runs = ShareOf(plan.runs, *plan.options.shard);
    return plan;
}

// The reports that name the run: its identity, gathered once, and the files.
struct RunReports {
    report::RunIdentity* identity = nullptr;  // set when a report is written
    ReportFile& junit;
    ReportFile& html;
    // The library as loaded, to ask its version once the runs are done; none
    // when it could not be loaded.
    paylib::PaymentLibrary* library = nullptr;
};

// The scenarios in order, each with every data row; the JUnit report is
// written anew after each, so that a run killed half-way leaves the
// scenarios it finished rather than an empty file. Once --bail stops the
// run, the runs it did not begin are reported as skipped.
int RunScenarios(const Plan& plan, scenario::Console& console,
                 const form::InitialFieldTexts& initialTexts, RunReports& reports,
                 support::Paint paint, std::ostream& err) {
    ReportFile& junit = reports.junit;
    scenario::ScenarioRunner runner(console, initialTexts, plan.options.presets,
                                    plan.options.failures, err);
    runner.setPaint(paint);
    runner.keepEvidence(reports.html.wanted());
    for (const std::string& warning : plan.warnings) err << "warning: " << warning << "\n";
    runner.setVariables({plan.options.variables.begin(), plan.options.variables.end()});
    bool carryOn = true;
    for (const SuiteRun& run : plan.runs) {
        if (!carryOn) {
            runner.skip(*run.scenario, run.row);
            continue;
        }
        carryOn = runner.run(*run.scenario, run.row);
        if (junit.wanted())
            junit.progress(report::WriteJUnitXml(runner.suites(), reports.identity), err);
    }
    if (reports.identity != nullptr) {
        // Asked once the runs are done, so that a library that fails at it
        // fails no step, and not at all where it failed already.
        conformance::AskVersionsOnceDone(
            *reports.identity, reports.library != nullptr, console.libraryFaulted(),
            [&](report::RunIdentity& identity) {
                conformance::AskVersions(identity, *reports.library, console.masker());
            });
        reports.html.finish(report::WriteScenarioHtml(*reports.identity, runner.evidence()), err);
    }
    if (junit.wanted()) junit.finish(report::WriteJUnitXml(runner.suites(), reports.identity), err);
    err << runner.passed() << " passed, " << runner.failed() << " failed, " << runner.skipped()
        << " skipped\n";
    return runner.failed() == 0 ? kExitOk : kExitCheckFailed;
}

// The command that runs the written case again: the scenario and the data
// file, on the library chosen on the command line, if one was.
std::string ReplayCommand(const Options& options, const std::filesystem::path& scenarioFile) {
    std::string command = kProgram;
    if (options.choices.library) {
        command += " --library " + scenario::ShellWord(text::PathToUtf8(*options.choices.library));
    }
    return command + " --scenario " + scenario::ShellWord(text::PathToUtf8(scenarioFile)) +
           " --data " + scenario::ShellWord(text::PathToUtf8(*options.exploreOut));
}

// An exploration: its runs, the smallest failing case kept as a data file,
// the reports. Gives the status, the lost output's when a file could not be
// written.
int RunExploration(const Plan& plan, scenario::Console& console,
                   const startup::StartupSettings& atStart, startup::LoadedPaymentLibrary& library,
                   std::ostream& err) {
    const Options& options = plan.options;
    const form::InitialFieldTexts& initialTexts = atStart.initialTexts;
    std::optional<report::RunIdentity> identity;
    if (options.html) {
        identity =
            conformance::IdentifyRun(conformance::ReadLibraryFacts(atStart.libraryPath),
                                     IsolationWord(startup::ChoiceOf(atStart)), RunnerName());
    }
    for (const std::string& warning : plan.warnings) err << "warning: " << warning << "\n";
    // A seed of 48 bits is written in full by any JSON reader.
    const std::uint64_t seed =
        options.seed
            ? *options.seed
            : (static_cast<std::uint64_t>(std::random_device{}()) << 16U ^ std::random_device{}()) &
                  0xFFFFFFFFFFFFULL;
    const scenario::ExploreSetup setup{console,
                                       initialTexts,
                                       options.presets,
                                       {options.variables.begin(), options.variables.end()},
                                       *options.explore,
                                       seed,
                                       2000,
                                       options.secrets == record::SecretDisplay::Shown};
    const scenario::ExploreResults results = scenario::Explore(setup, plan.scenarios, err);
    ReportFile junit("JUnit report", options.junit);
    junit.finish(report::WriteJUnitXml(scenario::ExploreSuites(results)), err);
    ReportFile report("report", options.report);
    report.finish(scenario::ExploreReportJson(results), err);
    ReportFile html("HTML report", options.html);
    if (identity) {
        // Asked once the runs are done, as for the scenario runs' page.
        conformance::AskVersionsOnceDone(*identity, library.loadFailure().empty(),
                                         console.libraryFaulted(), [&](report::RunIdentity& asked) {
                                             conformance::AskVersions(asked, library.library(),
                                                                      console.masker());
                                         });
        html.finish(scenario::WriteExploreHtml(*identity, results), err);
    }
    bool lost = junit.lost() || report.lost() || html.lost();
    const scenario::Exploration* failing = results.firstFailing();
    if (failing != nullptr && options.exploreOut) {
        ReportFile data("smallest case", options.exploreOut);
        data.finish(scenario::CaseDataFile(*failing, seed), err);
        lost = lost || data.lost();
        if (!data.lost()) {
            err << "explore: the smallest case is in " << text::PathToUtf8(*options.exploreOut)
                << "; run it again with:\n  " << ReplayCommand(options, failing->file) << "\n";
        }
    } else if (failing != nullptr) {
        err << "explore: give --explore-out FILE.json to keep the smallest case as a data file\n";
    }
    const int status = failing != nullptr ? kExitCheckFailed : kExitOk;
    return lost ? WinningStatus(status, kExitOutputLost) : status;
}

// The run's identity, gathered where a report names it (all but the
// version answers, asked once the runs are done).
std::optional<report::RunIdentity> IdentityToReport(const Options& options,
                                                    const startup::StartupSettings& atStart) {
    if (!options.junit && !options.html) return std::nullopt;
    return conformance::IdentifyRun(conformance::ReadLibraryFacts(atStart.libraryPath),
                                    IsolationWord(startup::ChoiceOf(atStart)), RunnerName());
}

// The scenario runs with their reports; the run's identity is gathered
// once, for them all, where a report names it.
int RunScenariosWithReports(const Plan& plan, scenario::Console& console,
                            const startup::StartupSettings& atStart,
                            startup::LoadedPaymentLibrary& library, support::Paint paint,
                            std::ostream& err) {
    const Options& options = plan.options;
    ReportFile junit("JUnit report", options.junit);
    ReportFile html("HTML report", options.html);
    std::optional<report::RunIdentity> identity = IdentityToReport(options, atStart);
    // A failed step's request is shown on the page.
    if (options.html) console.keepRequests(true);
    RunReports reports{identity ? &*identity : nullptr, junit, html,
                       library.loadFailure().empty() ? &library.library() : nullptr};
    const int status = RunScenarios(plan, console, atStart.initialTexts, reports, paint, err);
    return junit.lost() || html.lost() ? WinningStatus(status, kExitOutputLost) : status;
}

// The scenarios run once, or explored.
int RunScenarioPlan(const Plan& plan, scenario::Console& console,
                    const startup::StartupSettings& atStart, startup::LoadedPaymentLibrary& library,
                    support::Paint paint, std::ostream& err) {
    if (plan.options.explore) return RunExploration(plan, console, atStart, library, err);
    return RunScenariosWithReports(plan, console, atStart, library, paint, err);
}

// Whether a stream's outcome words are coloured: --color always or never
// as it says; auto on a terminal, unless NO_COLOR holds any text, as the
// convention of that variable has it.
support::Paint PaintFor(ColourChoice choice, bool terminal,
                        const settings::EnvironmentLookup& environment) {
    if (choice == ColourChoice::Always) return support::Paint::Coloured;
    if (choice == ColourChoice::Never || !terminal) return support::Paint::Plain;
    const std::optional<std::string> noColour =
        environment ? environment("NO_COLOR") : std::nullopt;
    return noColour && !noColour->empty() ? support::Paint::Plain : support::Paint::Coloured;
}

// The files a run writes, tried before anything is pressed so that a path
// that cannot be written is a usage error, not a lost report. A report that
// is there already stays as it is until the run has a whole one to put in
// its place.
[[nodiscard]] bool OpenOutputFiles(const Options& options, const startup::StartupSettings& atStart,
                                   record::TranscriptFile& transcript, std::ostream& err) {
    if (const auto path = options.transcript ? options.transcript : atStart.transcriptPath) {
        if (transcript.open(*path) == record::TranscriptFile::Opened::No) {
            err << kProgram << ": cannot open the transcript \"" << text::PathToUtf8(*path)
                << "\": " << transcript.failure().message() << "\n";
            return false;
        }
        if (transcript.endedCutLine()) {
            err << "warning: the transcript " << text::PathToUtf8(*path)
                << " ended in a cut line; it is ended before this run's lines\n";
        }
    }
    const struct {
        const std::optional<std::filesystem::path>& path;
        const char* what;
    } reports[] = {{options.junit, "JUnit report"},
                   {options.report, "report"},
                   {options.html, "HTML report"},
                   {options.exploreOut, "smallest case"}};
    for (const auto& report : reports) {
        if (!report.path) continue;
        if (const std::error_code error = record::ProbeWholeFile(*report.path)) {
            err << kProgram << ": cannot write the " << report.what << " \""
                << text::PathToUtf8(*report.path) << "\": " << error.message() << "\n";
            return false;
        }
    }
    return true;
}

bool IsSecretField(std::string_view field) {
    const std::optional<int> id = scenario::FindField(field);
    return id && (*id == form::id::kDevKey || *id == form::id::kPaymentCode);
}

// Every secret a run could know before its options are read: the settings'
// (the environment's included), their profiles' and the command line's own
// --set values of the secret fields.
std::vector<std::string> KnownSecrets(const std::vector<std::string>& args,
                                      const settings::SettingsSources& sources) {
    std::vector<std::string> problems;
    const settings::Settings settings = settings::LoadSettings(sources, problems);
    std::vector<std::string> secrets;
    if (settings.devKey) secrets.push_back(*settings.devKey);
    if (settings.paymentCode) secrets.push_back(*settings.paymentCode);
    for (const auto& [name, profile] : settings.profiles) {
        for (const settings::ProfileValue& value : profile.values) {
            if (value.fieldId == form::id::kDevKey || value.fieldId == form::id::kPaymentCode)
                secrets.push_back(value.text);
        }
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view assignment;
        if (args[i] == "--set" && i + 1 < args.size()) {
            assignment = args[i + 1];
        } else if (args[i].starts_with("--set=")) {
            assignment = std::string_view(args[i]).substr(6);
        } else {
            continue;
        }
        const auto equals = assignment.find('=');
        if (equals != std::string_view::npos && IsSecretField(assignment.substr(0, equals)))
            secrets.emplace_back(assignment.substr(equals + 1));
    }
    return secrets;
}

// A usage error quotes what was typed, and a secret may stand in it (the
// device key given as a command, a pattern or a path that holds the payment
// code): it is masked there as in every message of a run.
std::string MaskedUsageError(const std::string& message, const std::vector<std::string>& args,
                             const settings::SettingsSources& sources) {
    if (std::find(args.begin(), args.end(), "--show-secrets") != args.end()) return message;
    std::string masked = message;
    for (const std::string& secret : KnownSecrets(args, sources)) {
        const record::SecretMasker masker({text::Utf8ToUtf16(secret).value_or(u""), u""},
                                          record::SecretDisplay::Masked);
        masked = masker.maskUtf8(masked);
    }
    return masked;
}

// The transcript closed; a failed open, write or close is told.
[[nodiscard]] int FinishTranscript(record::TranscriptFile& transcript, int status,
                                   std::ostream& err) {
    if (!transcript.isOpen()) return status;
    transcript.close();
    if (!transcript.failure()) return status;
    err << kProgram << ": "
        << record::CannotWrite("transcript", transcript.path(), transcript.failure()) << "\n";
    return WinningStatus(status, kExitOutputLost);
}

void TellLoadFailure(const startup::StartupSettings& atStart, const std::string& failure,
                     std::ostream& err) {
    if (failure.empty()) return;
    err << kProgram << ": cannot load the payment library " << text::PathToUtf8(atStart.libraryPath)
        << ": " << failure << "\n";
}

// A fixed clock keeps every serial number equal, as asked; on the system
// clock no two automatic serial numbers of a terminal are alike anywhere
// on the machine, whatever other runners, windows or workers press at once.
std::unique_ptr<request::Clock> SerialNumberClock(const Options& options,
                                                  request::Clock& systemClock,
                                                  std::string& problem) {
    if (options.clock) return std::make_unique<request::FixedClock>(*options.clock);
    return request::MakeMachineSerialClock(systemClock, problem);
}

void TellClockProblem(const std::string& problem, std::ostream& err) {
    if (problem.empty()) return;
    err << "warning: serial numbers are kept distinct within this run only: " << problem << "\n";
}

// The runs in --jobs workers, each with a library of its own, told in the
// order a run of one worker tells them: the library's load failure, the
// serial numbers' warning, the variables', each run, the totals.
int RunScenarioJobs(const Plan& plan, const startup::StartupSettings& atStart,
                    record::TranscriptFile& transcript, std::ostream& out, std::ostream& err,
                    support::Paint paint) {
    const Options& options = plan.options;
    request::SystemClock systemClock;
    std::string problem;
    const std::unique_ptr<request::Clock> clock = SerialNumberClock(options, systemClock, problem);
    ReportFile junit("JUnit report", options.junit);
    ReportFile html("HTML report", options.html);
    std::optional<report::RunIdentity> identity = IdentityToReport(options, atStart);
    const WorkerSetup setup{atStart.libraryPath,
                            startup::ChoiceOf(atStart),
                            *clock,
                            options.secrets,
                            atStart.initialTexts,
                            options.presets,
                            options.failures,
                            options.variables,
                            options.html.has_value(),
                            paint};
    JobsOutcome outcome =
        RunInWorkers(plan.runs, *options.jobs, setup,
                     {out, err, transcript, junit, identity ? &*identity : nullptr},
                     [&](const std::string& loadFailure) {
                         TellLoadFailure(atStart, loadFailure, err);
                         TellClockProblem(problem, err);
                         for (const std::string& warning : plan.warnings)
                             err << "warning: " << warning << "\n";
                     });
    if (identity) {
        // The workers' hosts are gone: the versions are asked of a library
        // loaded for them alone, once the runs are done, as with one worker.
        conformance::AskVersionsOnceDone(
            *identity, outcome.loadFailure.empty(), outcome.libraryFaulted,
            [&](report::RunIdentity& asked) {
                startup::LoadedPaymentLibrary library(atStart.libraryPath,
                                                      startup::ChoiceOf(atStart));
                scenario::Console console(library.library(), *clock, options.secrets, transcript,
                                          out, err);
                console.start(atStart.initialTexts, {&options.presets});
                conformance::AskVersions(asked, library.library(), console.masker());
            });
        html.finish(report::WriteScenarioHtml(*identity, outcome.evidence), err);
        junit.finish(report::WriteJUnitXml(outcome.suites, &*identity), err);
    }
    err << outcome.passed << " passed, " << outcome.failed << " failed, " << outcome.skipped
        << " skipped\n";
    int status = outcome.failed == 0 ? kExitOk : kExitCheckFailed;
    if (junit.lost() || html.lost()) status = WinningStatus(status, kExitOutputLost);
    if (!outcome.loadFailure.empty()) status = WinningStatus(status, kExitLibraryNotLoaded);
    if (outcome.libraryFaulted) status = WinningStatus(status, kExitLibraryFault);
    return status;
}

struct Streams {
    std::ostream& out;
    std::ostream& err;
};

// The library check, then the transcript closed; quiet, its table goes to
// standard error with the rest of the run's words.
int RunCheck(const Options& options, const startup::StartupSettings& atStart,
             record::TranscriptFile& transcript, Streams streams, StandardTerminals terminals,
             const settings::SettingsSources& sources) {
    const support::Paint paint = PaintFor(
        options.colour, options.quiet ? terminals.err : terminals.out, sources.environment);
    const int status =
        RunLibraryCheck(options, atStart, transcript, options.quiet ? streams.err : streams.out,
                        streams.err, paint);
    return FinishTranscript(transcript, status, streams.err);
}

// The runs that the isolation the settings chose cannot serve, told as
// usage errors: workers in this process would share the one library it
// loads, and with it whatever the library keeps between calls; a soak
// measures the library's host.
bool RefusedForTheIsolation(const Options& options, const startup::StartupSettings& atStart,
                            std::ostream& err) {
    if (atStart.isolation != settings::Isolation::None) return false;
    if (options.jobs && *options.jobs > 1) {
        err << kProgram << ": --jobs " << *options.jobs
            << " needs the library in a host process of its own (--isolation process): "
               "workers in this process would share one loaded library\n"
               "Try 'tavoRelixCli --help'.\n";
        return true;
    }
    if (options.soak) {
        err << kProgram
            << ": --soak measures the library's host, and the isolation setting is \"none\"; "
               "give --isolation process\nTry 'tavoRelixCli --help'.\n";
        return true;
    }
    return false;
}

int RunOnStreams(const std::vector<std::string>& args, const settings::SettingsSources& sources,
                 std::ostream& out, std::ostream& err, StandardTerminals terminals) {
    Plan plan;
    try {
        plan = MakePlan(args);
    } catch (const scenario::UsageError& error) {
        err << kProgram << ": " << MaskedUsageError(error.message(), args, sources)
            << "\nTry 'tavoRelixCli --help'.\n";
        return kExitUsage;
    }
    const Options& options = plan.options;
    if (options.help || options.version) {
        out << (options.help ? kUsage : version::VersionText(kProgram));
        return kExitOk;
    }
    if (options.diff) return RunTranscriptDiff(options, out, err);

    const startup::StartupSettings atStart = startup::ReadStartupSettings(sources, options.choices);
    for (const std::string& problem : atStart.problems) err << kProgram << ": " << problem << "\n";
    if (options.listProfiles) {
        for (const std::string& name : atStart.profileNames) out << name << "\n";
        return kExitOk;
    }
    if (atStart.unknownProfile) {
        err << kProgram << ": " << *atStart.unknownProfile << "\nTry 'tavoRelixCli --help'.\n";
        return kExitUsage;
    }

    if (RefusedForTheIsolation(options, atStart, err)) return kExitUsage;

    record::TranscriptFile transcript;
    if (!OpenOutputFiles(options, atStart, transcript, err)) return kExitUsage;
    if (options.checkLibrary)
        return RunCheck(options, atStart, transcript, {out, err}, terminals, sources);

    if (options.jobs && !plan.runs.empty()) {
        std::ostream nowhere(nullptr);
        const int status =
            RunScenarioJobs(plan, atStart, transcript, options.quiet ? nowhere : out, err,
                            PaintFor(options.colour, terminals.err, sources.environment));
        return FinishTranscript(transcript, status, err);
    }

    startup::LoadedPaymentLibrary library(atStart.libraryPath, startup::ChoiceOf(atStart));
    TellLoadFailure(atStart, library.loadFailure(), err);
    request::SystemClock systemClock;
    std::string problem;
    const std::unique_ptr<request::Clock> clock = SerialNumberClock(options, systemClock, problem);
    TellClockProblem(problem, err);
    // Quiet, the output boxes go to a stream with no buffer, which drops
    // them; an exploration's thousands of answers are not printed either: its
    // reports tell what it found.
    std::ostream nowhere(nullptr);
    if (options.soak) {
        if (!library.loadFailure().empty()) return kExitLibraryNotLoaded;
        const SoakPlan soak{options, plan.scenarios, plan.rows, atStart, terminals.err};
        return FinishTranscript(transcript, RunSoak(soak, library, *clock, transcript, out, err),
                                err);
    }
    scenario::Console console(library.library(), *clock, options.secrets, transcript,
                              options.quiet || options.explore ? nowhere : out, err);

    int status = kExitOk;
    if (!plan.scenarios.empty()) {
        status = RunScenarioPlan(plan, console, atStart, library,
                                 PaintFor(options.colour, terminals.err, sources.environment), err);
    } else {
        // Pressed once, so the presets are used up; a long --set-file text
        // then lives in the form alone.
        console.start(atStart.initialTexts, std::move(plan.options.presets));
        for (const operations::CommandInfo* command : options.commands) {
            (void)console.press(*command, std::nullopt, scenario::WarningsTo::StandardError);
        }
    }
    if (!library.loadFailure().empty()) status = WinningStatus(status, kExitLibraryNotLoaded);
    if (console.libraryFaulted()) status = WinningStatus(status, kExitLibraryFault);
    return FinishTranscript(transcript, status, err);
}

}  // namespace

int RunTesterCli(const std::vector<std::string>& args, const settings::SettingsSources& sources,
                 std::ostream& out, std::ostream& err, StandardTerminals terminals) {
    // Every write to the standard streams is watched: output that a full disk
    // refused is lost evidence, and the status says so.
    record::CheckedOutput checkedOut(out);
    record::CheckedOutput checkedErr(err);
    int status = RunOnStreams(args, sources, checkedOut.stream(), checkedErr.stream(), terminals);
    if (const std::error_code lost = checkedOut.finish()) {
        checkedErr.stream() << kProgram << ": cannot write standard output: " << lost.message()
                            << "\n";
        status = WinningStatus(status, kExitOutputLost);
    }
    if (checkedErr.finish()) status = WinningStatus(status, kExitOutputLost);
    return status;
}

}  // namespace tavo::cli
