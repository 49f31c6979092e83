// The runner: options, settings, the library, then plain presses or scenario runs.
#include "Runner.h"

#include <algorithm>
#include <iostream>

#include "CheckedOutput.h"
#include "Console.h"
#include "ConsoleStartup.h"
#include "ConsoleText.h"
#include "ControlIds.h"
#include "DataFile.h"
#include "FieldReference.h"
#include "JUnitReport.h"
#include "LibraryCheckRun.h"
#include "MachineSerialClock.h"
#include "Options.h"
#include "OutputFiles.h"
#include "ReportFile.h"
#include "Scenario.h"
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

constexpr const char* kProgram = "tavoRelixCli";

// Everything a run needs that is read before the first press, so that a
// usage error stops it before anything is sent.
struct Plan {
    Options options;
    std::vector<scenario::Scenario> scenarios;
    std::vector<scenario::DataRow> rows;
    std::vector<std::string> warnings;  // of variables set and never used
};

Plan MakePlan(const std::vector<std::string>& args) {
    Plan plan{ParseOptions(args), {}, {}, {}};
    if (plan.options.help || plan.options.version) return plan;
    for (const auto& file : scenario::ScenarioFiles(plan.options.scenarios))
        plan.scenarios.push_back(scenario::ReadScenario(file));
    if (plan.options.data) plan.rows = scenario::ReadDataFile(*plan.options.data);
    if (!plan.scenarios.empty()) {
        plan.warnings = scenario::CheckVariables(plan.scenarios, plan.rows, plan.options.variables);
    }
    return plan;
}

// The scenarios in order, each with every data row; the JUnit report is
// written anew after each, so that a run killed half-way leaves the
// scenarios it finished rather than an empty file.
int RunScenarios(const Plan& plan, scenario::Console& console,
                 const form::InitialFieldTexts& initialTexts, ReportFile& junit,
                 std::ostream& err) {
    scenario::ScenarioRunner runner(console, initialTexts, plan.options.presets,
                                    plan.options.failures, err);
    for (const std::string& warning : plan.warnings) err << "warning: " << warning << "\n";
    runner.setVariables({plan.options.variables.begin(), plan.options.variables.end()});
    const auto runOnce = [&](const scenario::Scenario& scenario, const scenario::DataRow* row) {
        const bool carryOn = runner.run(scenario, row);
        junit.progress(report::WriteJUnitXml(runner.suites()), err);
        return carryOn;
    };
    bool carryOn = true;
    for (const scenario::Scenario& scenario : plan.scenarios) {
        if (plan.rows.empty()) {
            carryOn = runOnce(scenario, nullptr);
        } else {
            for (const scenario::DataRow& row : plan.rows) {
                carryOn = runOnce(scenario, &row);
                if (!carryOn) break;
            }
        }
        if (!carryOn) break;
    }
    junit.finish(report::WriteJUnitXml(runner.suites()), err);
    err << runner.passed() << " passed, " << runner.failed() << " failed\n";
    return runner.failed() == 0 ? kExitOk : kExitCheckFailed;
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
    } reports[] = {{options.junit, "JUnit report"}, {options.report, "report"}};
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

// A fixed clock keeps every serial number equal, as asked; on the system
// clock no two automatic serial numbers of a terminal are alike anywhere on
// the machine, whatever other runners or windows press at once.
std::unique_ptr<request::Clock> RunClock(const Options& options, request::SystemClock& systemClock,
                                         std::ostream& err) {
    if (options.clock) return std::make_unique<request::FixedClock>(*options.clock);
    std::string problem;
    std::unique_ptr<request::Clock> clock = request::MakeMachineSerialClock(systemClock, problem);
    if (!problem.empty()) {
        err << "warning: serial numbers are kept distinct within this run only: " << problem
            << "\n";
    }
    return clock;
}

int RunOnStreams(const std::vector<std::string>& args, const settings::SettingsSources& sources,
                 std::ostream& out, std::ostream& err, bool errIsTerminal) {
    Plan plan;
    try {
        plan = MakePlan(args);
    } catch (const scenario::UsageError& error) {
        err << kProgram << ": " << MaskedUsageError(error.message(), args, sources)
            << "\nTry 'tavoRelixCli --help'.\n";
        return kExitUsage;
    }
    const Options& options = plan.options;
    if (options.help) {
        out << kUsage;
        return kExitOk;
    }
    if (options.version) {
        out << version::VersionText(kProgram);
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

    record::TranscriptFile transcript;
    if (!OpenOutputFiles(options, atStart, transcript, err)) return kExitUsage;
    if (options.checkLibrary) {
        return FinishTranscript(transcript, RunLibraryCheck(options, atStart, transcript, out, err),
                                err);
    }

    if (options.soak && atStart.isolation == settings::Isolation::None) {
        err << kProgram
            << ": --soak measures the library's host, and the isolation setting is \"none\"; "
               "give --isolation process\nTry 'tavoRelixCli --help'.\n";
        return kExitUsage;
    }
    startup::LoadedPaymentLibrary library(atStart.libraryPath, startup::ChoiceOf(atStart));
    if (!library.loadFailure().empty()) {
        err << kProgram << ": cannot load the payment library "
            << text::PathToUtf8(atStart.libraryPath) << ": " << library.loadFailure() << "\n";
    }
    request::SystemClock systemClock;
    const std::unique_ptr<request::Clock> clock = RunClock(options, systemClock, err);
    if (options.soak) {
        if (!library.loadFailure().empty()) return kExitLibraryNotLoaded;
        const SoakPlan soak{options, plan.scenarios, plan.rows, atStart, errIsTerminal};
        return FinishTranscript(transcript, RunSoak(soak, library, *clock, transcript, out, err),
                                err);
    }
    scenario::Console console(library.library(), *clock, options.secrets, transcript, out, err);

    int status = kExitOk;
    if (!plan.scenarios.empty()) {
        ReportFile junit("JUnit report", options.junit);
        status = RunScenarios(plan, console, atStart.initialTexts, junit, err);
        if (junit.lost()) status = WinningStatus(status, kExitOutputLost);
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
                 std::ostream& out, std::ostream& err) {
    // Every write to the standard streams is watched: output that a full disk
    // refused is lost evidence, and the status says so.
    // A soak rewrites its progress line in place only on a terminal's own
    // standard error, never on a stream a caller handed in.
    const bool errIsTerminal = err.rdbuf() == std::cerr.rdbuf() && StandardErrorIsTerminal();
    record::CheckedOutput checkedOut(out);
    record::CheckedOutput checkedErr(err);
    int status =
        RunOnStreams(args, sources, checkedOut.stream(), checkedErr.stream(), errIsTerminal);
    if (const std::error_code lost = checkedOut.finish()) {
        checkedErr.stream() << kProgram << ": cannot write standard output: " << lost.message()
                            << "\n";
        status = WinningStatus(status, kExitOutputLost);
    }
    if (checkedErr.finish()) status = WinningStatus(status, kExitOutputLost);
    return status;
}

}  // namespace tavo::cli
