// The runner: options, settings, the library, then plain presses or scenario runs.
#include "Runner.h"

#include <algorithm>
#include <fstream>

#include "Console.h"
#include "ConsoleStartup.h"
#include "ControlIds.h"
#include "DataFile.h"
#include "FieldReference.h"
#include "JUnitReport.h"
#include "LibraryCheckRun.h"
#include "MachineSerialClock.h"
#include "Options.h"
#include "Scenario.h"
#include "ScenarioPlan.h"
#include "ScenarioRunner.h"
#include "SecretMasker.h"
#include "Settings.h"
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

int RunScenarios(const Plan& plan, scenario::Console& console,
                 const form::InitialFieldTexts& initialTexts, std::ofstream& junit,
                 std::ostream& err) {
    scenario::ScenarioRunner runner(console, initialTexts, plan.options.presets,
                                    plan.options.failures, err);
    for (const std::string& warning : plan.warnings) err << "warning: " << warning << "\n";
    runner.setVariables({plan.options.variables.begin(), plan.options.variables.end()});
    bool carryOn = true;
    for (const scenario::Scenario& scenario : plan.scenarios) {
        if (plan.rows.empty()) {
            carryOn = runner.run(scenario, nullptr);
        } else {
            for (const scenario::DataRow& row : plan.rows) {
                carryOn = runner.run(scenario, &row);
                if (!carryOn) break;
            }
        }
        if (!carryOn) break;
    }
    err << runner.passed() << " passed, " << runner.failed() << " failed\n";
    if (junit.is_open()) {
        junit << report::WriteJUnitXml(runner.suites());
        junit.flush();
    }
    return runner.failed() == 0 ? kExitOk : kExitCheckFailed;
}

// The files a run writes as it goes, opened before anything is pressed so
// that a path that cannot be written is a usage error, not a lost report.
struct OutputFiles {
    record::TranscriptFile transcript;
    std::ofstream junit;
    std::ofstream report;
};

[[nodiscard]] bool OpenOutputFiles(const Options& options, const startup::StartupSettings& atStart,
                                   OutputFiles& files, std::ostream& err) {
    if (const auto path = options.transcript ? options.transcript : atStart.transcriptPath) {
        if (files.transcript.open(*path) == record::TranscriptFile::Opened::No) {
            err << kProgram << ": cannot open the transcript \"" << text::PathToUtf8(*path)
                << "\"\n";
            return false;
        }
    }
    if (options.junit) {
        files.junit.open(*options.junit, std::ios::binary | std::ios::trunc);
        if (!files.junit) {
            err << kProgram << ": cannot write the JUnit report \""
                << text::PathToUtf8(*options.junit) << "\"\n";
            return false;
        }
    }
    if (options.report) {
        files.report.open(*options.report, std::ios::binary | std::ios::trunc);
        if (!files.report) {
            err << kProgram << ": cannot write the report \"" << text::PathToUtf8(*options.report)
                << "\"\n";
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

}  // namespace

int RunTesterCli(const std::vector<std::string>& args, const settings::SettingsSources& sources,
                 std::ostream& out, std::ostream& err) {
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

    OutputFiles files;
    if (!OpenOutputFiles(options, atStart, files, err)) return kExitUsage;
    record::TranscriptFile& transcript = files.transcript;
    std::ofstream& junit = files.junit;
    std::ofstream& report = files.report;
    if (options.checkLibrary) {
        return RunLibraryCheck(options, atStart, transcript, report, junit, out, err);
    }

    startup::LoadedPaymentLibrary library(atStart.libraryPath, startup::ChoiceOf(atStart));
    if (!library.loadFailure().empty()) {
        err << kProgram << ": cannot load the payment library "
            << text::PathToUtf8(atStart.libraryPath) << ": " << library.loadFailure() << "\n";
    }
    // A fixed clock keeps every serial number equal, as asked; on the system
    // clock no two automatic serial numbers of a terminal are alike anywhere
    // on the machine, whatever other runners or windows press at once.
    std::unique_ptr<request::Clock> clock;
    request::SystemClock systemClock;
    if (options.clock) {
        clock = std::make_unique<request::FixedClock>(*options.clock);
    } else {
        std::string problem;
        clock = request::MakeMachineSerialClock(systemClock, problem);
        if (!problem.empty()) {
            err << "warning: serial numbers are kept distinct within this run only: " << problem
                << "\n";
        }
    }
    scenario::Console console(library.library(), *clock, options.secrets, transcript, out, err);

    int status = kExitOk;
    if (!plan.scenarios.empty()) {
        status = RunScenarios(plan, console, atStart.initialTexts, junit, err);
    } else {
        // Pressed once, so the presets are used up; a long --set-file text
        // then lives in the form alone.
        console.start(atStart.initialTexts, std::move(plan.options.presets));
        for (const operations::CommandInfo* command : options.commands) {
            (void)console.press(*command, std::nullopt, scenario::WarningsTo::StandardError);
        }
    }
    if (!library.loadFailure().empty()) return kExitLibraryNotLoaded;
    // A crashed or stopped library outranks a failed expectation: the
    // answers checked after it came from a library started anew.
    return console.libraryFaulted() ? kExitLibraryFault : status;
}

}  // namespace tavo::cli
