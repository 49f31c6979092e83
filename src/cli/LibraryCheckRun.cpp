// Checking the library through the probes, where it runs, and diffing two
// transcripts.
#include "LibraryCheckRun.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "AnswerProbe.h"
#include "Clock.h"
#include "Console.h"
#include "DynamicPaymentLibrary.h"
#include "ExitStatus.h"
#include "HostedPaymentLibrary.h"
#include "LibraryCheck.h"
#include "MachineSerialClock.h"
#include "ProgramName.h"
#include "ReportFile.h"
#include "RunFacts.h"
#include "SystemText.h"
#include "TranscriptDiff.h"
#include "VersionText.h"

namespace tavo::cli {

namespace {

// The library inside the runner: the probe looks at the answer here.
class InProcessTarget final : public conformance::ProbeTarget {
  public:
    // The probe is built over the library loaded in this process. In RunLibraryCheck the target is
    // declared after the library, so it is destroyed before the library it reads.
    explicit InProcessTarget(paylib::DynamicPaymentLibrary& library) : m_probe(library) {}
    // Hands each call straight to the probe, with the entry and the optional request unchanged, so
    // the checks see what the probe saw.
    paylib::ProbeReply probe(paylib::Entry entry,
                             const std::optional<std::string>& request) override {
        return m_probe.probe(entry, request);
    }
    // Asks the probe to read the last answer again. The checks use this to compare a second
    // reading with the first.
    paylib::RereadReply reread() override { return m_probe.reread(); }

  private:
    paylib::AnswerProbe m_probe;
};

// The library in its host: the host's probe looks at the answer there.
class HostedTarget final : public conformance::ProbeTarget {
  public:
    // Holds only a reference. The hosted library must outlive this target, which RunLibraryCheck's
    // declaration order gives, since `hosted` is declared before `target`.
    explicit HostedTarget(paylib::HostedPaymentLibrary& library) : m_library(library) {}
    paylib::ProbeReply probe(paylib::Entry entry,
                             const std::optional<std::string>& request) override {
        // Here the host does the looking, so the reply crosses from the host process rather than
        // coming from memory in this one.
        return m_library.probe(entry, request);
    }
    paylib::RereadReply reread() override { return m_library.reread(); }

  private:
    paylib::HostedPaymentLibrary& m_library;
};

// The reports; gives status, or the lost output's status when a report
// could not be written.
[[nodiscard]] int WriteReports(const Options& options, const conformance::LibraryFacts& facts,
                               const report::RunIdentity& identity, const std::string& loadFailure,
                               const std::vector<conformance::CheckRow>& rows, int status,
                               std::ostream& err) {
    // All three ReportFile objects are built even when their option is absent, so that lost() can
    // be asked of each. Only the requested ones are finished, and a lost first report does not
    // stop the others from being written.
    ReportFile report("report", options.report);
    if (options.report) report.finish(conformance::WriteCheckJson(facts, loadFailure, rows), err);
    ReportFile junit("JUnit report", options.junit);
    if (options.junit) {
        junit.finish(conformance::WriteCheckJUnit(facts, loadFailure, rows, &identity), err);
    }
    ReportFile html("HTML report", options.html);
    if (options.html) html.finish(conformance::WriteCheckHtml(identity, loadFailure, rows), err);
    // A lost report raises the status through the shared precedence. For example, a check that
    // failed (3) with an unwritable HTML file gives WinningStatus(3, 5) = 5, and a library that
    // could not be loaded (1) with a lost report also gives 5.
    return report.lost() || junit.lost() || html.lost() ? WinningStatus(status, kExitOutputLost)
                                                        : status;
}

// A command that did not reach its entry (a payment without a payment
// method) leaves the entry unchecked, and says so.
void AddUncalledEntries(std::vector<conformance::CheckRow>& rows, std::ostream& table,
                        support::Paint paint) {
    // An entry counts as checked when any row at all names it. Only entries with no row get the
    // Skip rows.
    for (const operations::CommandInfo& command : operations::CommandTable()) {
        const bool checked = std::any_of(
            rows.begin(), rows.end(), [&](const auto& row) { return row.entry == command.entry; });
        if (checked) continue;
        // Adds one Skip row for every check in kChecks, then prints that entry's line, so the
        // table still shows every command after the probed ones.
        for (const auto& [check, name] : conformance::kChecks) {
            rows.push_back({command.entry,
                            check,
                            conformance::Result::Skip,
                            "the command did not call its entry",
                            {}});
        }
        table << conformance::WriteCheckLine(command.entry, rows, paint);
    }
}

// The version entries asked once more, off the record, for the identity.
// A library that did not survive a call is not asked again: it may hang.
void AskVersionsOfASurvivor(report::RunIdentity& identity,
                            const std::vector<conformance::CheckRow>& rows,
                            paylib::PaymentLibrary& library, const record::SecretMasker& masker) {
    // The library counts as a survivor unless some Survives row failed. An empty row list
    // therefore counts as survived.
    const bool survived = std::none_of(rows.begin(), rows.end(), [](const auto& row) {
        return row.check == conformance::Check::Survives && row.result == conformance::Result::Fail;
    });
    if (survived) {
        // The masker comes from the console, so a secret echoed in a version answer is masked in
        // the identity just as it is in the rows.
        conformance::AskVersions(identity, library, masker);
    } else {
        conformance::TellVersionsNotAsked(identity, "not asked: the library failed in the check");
    }
}

}  // namespace

// Any isolation other than None is reported as "process".
std::string IsolationWord(const startup::LibraryChoice& choice) {
    return choice.isolation == settings::Isolation::None ? "none" : "process";
}

// Drops every trailing line end, whether CR, LF or both. For example, a version text ending in
// "\r\n" loses both characters.
std::string RunnerName() {
    std::string name = version::VersionText(kProgram);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    return name;
}

int RunLibraryCheck(const Options& options, const startup::StartupSettings& atStart,
                    record::TranscriptFile& transcript, std::ostream& table, std::ostream& err,
                    support::Paint paint) {
    // The facts and the identity are gathered before any load is tried, so that even a load
    // failure's reports name the library, the isolation and the runner.
    const conformance::LibraryFacts facts = conformance::ReadLibraryFacts(atStart.libraryPath);
    const startup::LibraryChoice choice = startup::ChoiceOf(atStart);
    report::RunIdentity identity =
        conformance::IdentifyRun(facts, IsolationWord(choice), RunnerName());

    // `loader` is declared before `inProcess`, so it is destroyed after it. DynamicPaymentLibrary
    // is given `*loader`.
    std::unique_ptr<paylib::LibraryLoader> loader;
    std::unique_ptr<paylib::DynamicPaymentLibrary> inProcess;
    std::unique_ptr<paylib::HostedPaymentLibrary> hosted;
    std::unique_ptr<conformance::ProbeTarget> target;
    std::string loadFailure;
    // Exactly one of `inProcess` and `hosted` is set, and `target` points at whichever was made.
    // The code below relies on this when it picks the library by testing `inProcess`.
    if (choice.isolation == settings::Isolation::None) {
        loader = paylib::MakeSystemLoader();
        inProcess = std::make_unique<paylib::DynamicPaymentLibrary>(atStart.libraryPath, *loader);
        loadFailure = inProcess->loadFailure();
        target = std::make_unique<InProcessTarget>(*inProcess);
    } else {
        hosted = std::make_unique<paylib::HostedPaymentLibrary>(
            atStart.libraryPath,
            paylib::HostedOptions{choice.hostProgram, choice.callTimeout, nullptr});
        loadFailure = hosted->loadFailure();
        target = std::make_unique<HostedTarget>(*hosted);
    }
    // When the library cannot be loaded, nothing is pressed. The versions are marked as not asked,
    // the head carries the failure, and the reports get no rows and start from status 1;
    // WriteReports can still raise that to 5.
    if (!loadFailure.empty()) {
        err << kProgram << ": cannot load the payment library " << text::PathToUtf8(facts.path)
            << ": " << loadFailure << "\n";
        conformance::TellVersionsNotAsked(identity, "not asked: the library cannot be loaded");
        table << conformance::WriteCheckHead(facts, loadFailure);
        table.flush();
        return WriteReports(options, facts, identity, loadFailure, {}, kExitLibraryNotLoaded, err);
    }

    // The head is flushed before the first press, so that someone watching the table sees it while
    // the library works.
    table << conformance::WriteCheckHead(facts, {});
    table.flush();
    conformance::ProbingLibrary probing(*target);
    // Prints each entry's line as soon as the probes judge it. An empty batch prints nothing, and
    // the first row's entry names the line.
    probing.onJudged([&](const std::vector<conformance::CheckRow>& judged) {
        if (judged.empty()) return;
        table << conformance::WriteCheckLine(judged.front().entry, judged, paint);
        table.flush();
    });
    request::SystemClock systemClock;
    std::string ledgerProblem;
    const auto machineClock = request::MakeMachineSerialClock(systemClock, ledgerProblem);
    std::unique_ptr<request::FixedClock> fixedClock;
    // A --clock value replaces the machine serial clock for every press. The machine clock is
    // still built, but it goes unused.
    if (options.clock) fixedClock = std::make_unique<request::FixedClock>(*options.clock);
    request::Clock& clock = fixedClock ? static_cast<request::Clock&>(*fixedClock) : *machineClock;
    // The output box of each press is the check's business, not standard output's.
    std::ostringstream answers;
    scenario::Console console(probing, clock, options.secrets, transcript, answers, err);
    // The console starts from the settings' initial texts, and the --set, --pay-type and --auto-sn
    // presets are applied on top of them.
    console.start(atStart.initialTexts, {&options.presets});
    // Each command is pressed once, in table order, with no request of its own. Each press's own
    // result is discarded, because the verdicts come from the probing rows.
    for (const operations::CommandInfo& command : operations::CommandTable()) {
        (void)console.press(command, std::nullopt, scenario::WarningsTo::StandardError);
    }
    // finish() gives every judged row. AddUncalledEntries must come after it, so that only entries
    // never reached are marked as skipped.
    std::vector<conformance::CheckRow> rows = probing.finish();
    AddUncalledEntries(rows, table, paint);
    // A reader's words may quote the answer, and an answer may echo a secret.
    const record::SecretMasker masker = console.masker();
    for (conformance::CheckRow& row : rows) row.detail = masker.maskUtf8(row.detail);
    // Only the JUnit and HTML reports carry the identity, so the versions are asked only when one
    // of those is wanted.
    if (options.junit || options.html) {
        // A null `inProcess` means the hosted library was the one loaded.
        AskVersionsOfASurvivor(identity, rows,
                               inProcess ? static_cast<paylib::PaymentLibrary&>(*inProcess)
                                         : static_cast<paylib::PaymentLibrary&>(*hosted),
                               masker);
    }
    table << conformance::WriteCheckTail(rows);
    table.flush();
    // The status is 0 when no row failed and 3 otherwise. WriteReports may still raise it to 5.
    return WriteReports(options, facts, identity, {}, rows,
                        conformance::Count(rows).failed == 0 ? kExitOk : kExitCheckFailed, err);
}

namespace {

// The run of a file's that the diff compares, said on standard error when
// there was a choice; a run that is not there is a usage error.
[[nodiscard]] bool PickRunOf(std::vector<Json::Value> lines, const std::filesystem::path& file,
                             const std::optional<std::string>& which, const char* option,
                             std::vector<Json::Value>& picked, std::ostream& err) {
    // The empty string stands for "no --run-a/--run-b given"; the option's help gives the last run
    // as the default.
    std::vector<conformance::TranscriptRun> runs = conformance::SplitRuns(std::move(lines));
    std::string error;
    const std::optional<std::size_t> run = conformance::PickRun(runs, which.value_or(""), error);
    if (!run) {
        // With no run to pick and no choice given, `picked` stays empty and the side compares as
        // having no presses. A choice that names a run that is not there is a usage error.
        if (!which) return true;  // no lines at all: nothing to compare
        err << kProgram << ": " << option << " " << *which << ": " << text::PathToUtf8(file) << ": "
            << error << "\n";
        return false;
    }
    // The choice is only reported when there was one to make. For example, with 3 runs, index 2
    // reads "the last of 3 runs" and index 0 reads "number 1 of 3 runs".
    if (runs.size() > 1 || which) {
        const std::string& id = runs[*run].id;
        err << text::PathToUtf8(file) << ": comparing "
            << (id.empty() ? std::string("the lines without a run id") : "run " + id) << ", "
            << (*run + 1 == runs.size() ? "the last" : "number " + std::to_string(*run + 1))
            << " of " << runs.size() << (runs.size() == 1 ? " run" : " runs") << " ("
            << runs[*run].lines.size() << " presses; " << option << " picks another)\n";
    }
    picked = std::move(runs[*run].lines);
    return true;
}

}  // namespace

int RunTranscriptDiff(const Options& options, std::ostream& out, std::ostream& err) {
    // Index 0 is file A and index 1 is file B in all four arrays, so one loop serves both sides.
    std::vector<Json::Value> sides[2];
    const std::filesystem::path* files[2] = {&options.diff->first, &options.diff->second};
    const std::optional<std::string>* which[2] = {&options.runA, &options.runB};
    const char* pickers[2] = {"--run-a", "--run-b"};
    for (int i = 0; i < 2; ++i) {
        std::string error;
        std::vector<std::size_t> cutLines;
        // Lines cut by a kill are listed in `cutLines` even when the rest of the file reads, and
        // the notes for them come out before any read failure is reported.
        auto lines = conformance::ReadTranscriptLines(*files[i], error, &cutLines);
        // The rest of a file that a kill cut is still compared.
        for (const std::size_t line : cutLines) {
            err << conformance::CutLineNote(*files[i], line) << "\n";
        }
        if (!lines) {
            // An error that starts with a digit (a line number) follows the path straight after
            // ":". Any other error gets ": ".
            err << kProgram << ": " << text::PathToUtf8(*files[i])
                << (std::isdigit(static_cast<unsigned char>(error.front())) ? ":" : ": ") << error
                << "\n";
            return kExitUsage;
        }
        // The first side that cannot be read or picked ends the diff with status 2, so file B is
        // not read when A fails.
        if (!PickRunOf(*std::move(lines), *files[i], *which[i], pickers[i], sides[i], err)) {
            return kExitUsage;
        }
    }
    // The ignores given by the user are copied, and the default ignores are added to them unless
    // --no-default-ignores cleared `defaultIgnores`. The set makes any duplicates collapse.
    std::set<std::string> ignored = options.ignored;
    if (options.defaultIgnores) {
        ignored.insert(std::begin(conformance::kDefaultIgnored),
                       std::end(conformance::kDefaultIgnored));
    }
    // The secret display is passed along with the ignores, so the diff shows secrets the way
    // --show-secrets chose.
    const conformance::DiffOutcome outcome =
        conformance::DiffTranscripts(sides[0], sides[1], {std::move(ignored), options.secrets});
    out << conformance::WriteDiff(outcome);
    out.flush();
    // The status is 0 when no difference was found and 3 otherwise, as the header states.
    return outcome.differences.empty() ? kExitOk : kExitCheckFailed;
}

}  // namespace tavo::cli
