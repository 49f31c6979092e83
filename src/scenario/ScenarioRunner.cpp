// Running a scenario's steps.
#include "ScenarioRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "ControlIds.h"
#include "FieldReference.h"
#include "FormWords.h"
#include "TesterCommands.h"
#include "TextConversion.h"
#include "UsageError.h"

namespace tavo::scenario {

namespace {

// Why --bail's skipped steps and runs were not run, in every report.
constexpr const char* kNotRun = "not run: an earlier step failed";

void Sleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string Milliseconds(std::chrono::microseconds micros) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", static_cast<double>(micros.count()) / 1000.0);
    return text;
}

// Each failing expectation as a report line: the path, then what was
// expected and what was found.
void CheckAll(const std::vector<Expectation>& expectations, const Answer& answer,
              const form::TesterForm& form, std::vector<std::string>& failures,
              const std::string& prefix = "") {
    for (const Expectation& expectation : expectations) {
        if (auto failure = Check(expectation, answer, form)) {
            failures.push_back(prefix + expectation.path.text + ": " + *failure);
        }
    }
}

bool AllHold(const std::vector<Expectation>& expectations, const Answer& answer,
             const form::TesterForm& form) {
    for (const Expectation& expectation : expectations) {
        if (Check(expectation, answer, form)) return false;
    }
    return true;
}

// What a step came to, judged before anything of it is reported.
struct StepVerdict {
    // Set when the step could not be judged: the library was not reached,
    // or failed. Its expectations are then not checked, as the output box
    // holds the console's words, not an answer. May hold secrets.
    std::optional<report::CaseFailure> error;
    std::vector<std::string> failures;  // may hold secrets: masked when reported
    // The failure a CI server lists, where the first of failures says too
    // little on its own (a retry's head line without what it waited for).
    std::optional<std::string> headline;
    std::vector<std::string> warnings;  // hold no secret
    std::chrono::microseconds inLibrary{0};
    // The last press's answer as the output box holds it, and the same read
    // once as UTF-8 and JSON for every check and capture of the step. A step
    // without a press reads the box as the previous step left it.
    std::u16string answerText;
    std::optional<Answer> answer;
};

void Press(Console& console, const operations::CommandInfo& command, const record::StepNames& names,
           StepVerdict& verdict) {
    record::PressRecord press = console.press(command, names, WarningsTo::StepReport);
    verdict.inLibrary += press.call.timeInLibrary;
    verdict.warnings.insert(verdict.warnings.end(), press.warnings.begin(), press.warnings.end());
    verdict.answerText = std::move(press.answerText);
    verdict.answer.emplace(text::Utf16ToUtf8(verdict.answerText),
                           press.call.returnedNoText ? Returned::NoText : Returned::Text);
    if (press.call.fault) {
        const std::string words = "the library failed: " + *press.call.fault;
        verdict.error = report::CaseFailure{words, words + "\n", "fault"};
    } else if (!press.call.called) {
        // The output box says why: the library or its entry is missing. Like
        // a crash, it is the library's fault, not the expectations'.
        const std::string& box = verdict.answer->text();
        const std::string why = box.substr(0, box.find('\n'));
        verdict.error = report::CaseFailure{why, why + "\n", "fault"};
    }
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

// What a poll of a retry found in the members it waits on, each once:
// "status is PAYING", "status is PAYING, @1008 is 42", "status is absent";
// an answer that has no members to look into is told as such.
std::string PollFindings(const std::vector<Expectation>& until, const Answer& answer,
                         const form::TesterForm& form) {
    if (!answer.isJson()) return answer.error();
    std::vector<std::string> paths;
    std::string findings;
    for (const Expectation& expectation : until) {
        if (std::find(paths.begin(), paths.end(), expectation.path.text) != paths.end()) continue;
        paths.push_back(expectation.path.text);
        const Lookup found = LookUp(expectation.path, answer, form);
        std::string value = found.error    ? *found.error
                            : !found.value ? std::string("absent")
                            : found.value->kind == FoundValue::Kind::String ||
                                    found.value->kind == FoundValue::Kind::Scalar
                                ? found.value->text
                                : found.value->shown();
        findings += (findings.empty() ? "" : ", ") + expectation.path.text + " is " + value;
    }
    return findings;
}

// Where each poll of a retry is told as it comes: a retry of many presses
// may take minutes, and the user should see it waiting.
struct PollReport {
    std::ostream& err;
    Console& console;
};

// The step's press, pressed again while its retry's conditions do not hold,
// as many times as the retry allows. Each press must keep to the step's
// time limit; the first that does not ends the step.
void PressUntilSettled(const PollReport& polls, const Step& step, const record::StepNames& names,
                       StepVerdict& verdict) {
    Console& console = polls.console;
    const int presses = step.retry ? step.retry->times : 1;
    for (int attempt = 1;; ++attempt) {
        const std::chrono::microseconds before = verdict.inLibrary;
        Press(console, *step.press, names, verdict);
        if (verdict.error) return;
        if (step.retry) {
            const std::string findings =
                PollFindings(step.retry->until, *verdict.answer, console.form());
            polls.err << "poll " << attempt << " of " << presses << (findings.empty() ? "" : ": ")
                      << console.masker().maskUtf8(findings) << "\n";
            polls.err.flush();
        }
        const double took = std::chrono::duration<double>(verdict.inLibrary - before).count();
        if (step.maxSeconds && took > *step.maxSeconds) {
            char limit[32];
            std::snprintf(limit, sizeof limit, "%g", *step.maxSeconds);
            verdict.failures.push_back("maxSeconds: press " + std::to_string(attempt) + " took " +
                                       Seconds(took) + " in the library, more than " + limit +
                                       " s");
            return;
        }
        if (!step.retry || AllHold(step.retry->until, *verdict.answer, console.form())) return;
        if (attempt >= presses) break;
        Sleep(step.retry->intervalSeconds);
    }
    const std::string head = "retry: still not so after " + std::to_string(presses) +
                             (presses == 1 ? " press:" : " presses:");
    std::vector<std::string> unmet;
    CheckAll(step.retry->until, *verdict.answer, console.form(), unmet);
    verdict.failures.push_back(head);
    std::string headline = head;
    for (const std::string& failure : unmet) {
        verdict.failures.push_back("  " + failure);
        headline += (headline == head ? " " : "; ") + failure;
    }
    verdict.headline = headline;
}

// Each capture's value into its field or variable; a capture that finds no
// value of its own (nothing, an object or an array) fails the step.
void CaptureAll(const std::vector<Capture>& captures, const Answer& answer, form::TesterForm& form,
                Variables& variables, std::vector<std::string>& failures) {
    for (const Capture& capture : captures) {
        const Lookup found = LookUp(capture.path, answer, form);
        const std::string into =
            capture.variable.empty() ? std::to_string(capture.field) : "$" + capture.variable;
        const std::string what = "capture " + into + " from " + capture.path.text + ": ";
        if (found.error) {
            failures.push_back(what + *found.error);
        } else if (!found.value) {
            failures.push_back(what + "the answer has no such member");
        } else if (found.value->kind == FoundValue::Kind::Object ||
                   found.value->kind == FoundValue::Kind::Array) {
            failures.push_back(what + "the answer holds " + found.value->shown() + ", not a value");
        } else if (!capture.variable.empty()) {
            variables[capture.variable] = found.value->text;
        } else {
            form.SetDlgItemText(capture.field, text::Utf8ToUtf16(found.value->text).value_or(u""));
        }
    }
}

std::vector<FieldText> Expanded(const std::vector<FieldTemplate>& fields,
                                const Variables& variables, const form::TesterForm& form) {
    std::vector<FieldText> texts;
    for (const FieldTemplate& field : fields) {
        texts.push_back(
            {field.id, FieldTextFromUtf8(Expand(field.text, variables, form)).value_or(u"")});
    }
    return texts;
}

// The expectations with their templates expanded, a pattern compiled anew
// where it was one.
std::vector<Expectation> Expanded(const std::vector<Expectation>& expectations,
                                  const Variables& variables, const form::TesterForm& form) {
    std::vector<Expectation> expanded = expectations;
    for (Expectation& expectation : expanded) {
        if (!expectation.templated) continue;
        expectation.text = Expand(expectation.text, variables, form);
        for (std::string& choice : expectation.choices) choice = Expand(choice, variables, form);
        if (expectation.kind == Expectation::Kind::Matches) {
            expectation.pattern = CompilePattern(expectation.text);
        }
    }
    return expanded;
}

// The payment method and serial mode a scenario or a step chooses; a
// templated method that expands to no method's word is a usage error of
// the run, told as the step's error.
FormPresets Choices(const std::optional<std::string>& payType, std::optional<bool> autoSn,
                    const Variables& variables, const form::TesterForm& form) {
    FormPresets choices;
    if (payType) choices.payType = ParsePayType("\"payType\"", Expand(*payType, variables, form));
    choices.autoSerialNumber = autoSn;
    return choices;
}

// Sets the step's variables, payment method and fields, presses, checks,
// captures and waits.
StepVerdict JudgeStep(const PollReport& polls, const Step& step, const std::string& runName,
                      Variables& variables) {
    Console& console = polls.console;
    StepVerdict verdict;
    for (const Variable& variable : step.vars) {
        variables[variable.name] = Expand(variable.text, variables, console.form());
    }
    try {
        console.applyChoices(
            Choices(step.payType, step.autoSerialNumber, variables, console.form()));
    } catch (const UsageError& error) {
        // Nothing is pressed: the report shows the output box as it is.
        verdict.error = report::CaseFailure{error.message(), error.message() + "\n", "usage"};
        verdict.answerText = console.form().GetDlgItemText(form::id::kOutput);
        verdict.answer.emplace(text::Utf16ToUtf8(verdict.answerText));
        return verdict;
    }
    console.apply(Expanded(step.fields, variables, console.form()));
    Step expanded;
    expanded.press = step.press;
    expanded.maxSeconds = step.maxSeconds;
    if (step.retry) {
        expanded.retry = step.retry;
        expanded.retry->until = Expanded(step.retry->until, variables, console.form());
    }
    if (step.press != nullptr) {
        PressUntilSettled(polls, expanded, {runName, step.name}, verdict);
    } else {
        verdict.answerText = console.form().GetDlgItemText(form::id::kOutput);
        verdict.answer.emplace(text::Utf16ToUtf8(verdict.answerText));
    }
    if (!verdict.error) {
        CheckAll(Expanded(step.expect, variables, console.form()), *verdict.answer, console.form(),
                 verdict.failures);
    }
    // An answer that failed its step may be another order's (a replayed
    // serial number answers with the order it first made): later steps
    // must not refund or revoke it.
    if (verdict.failures.empty() && !verdict.error) {
        CaptureAll(step.captures, *verdict.answer, console.form(), variables, verdict.failures);
    } else if (!step.captures.empty()) {
        verdict.warnings.emplace_back("the step failed, so its captures were not taken");
    }
    Sleep(step.waitSeconds);
    return verdict;
}

std::string CommandOf(const Step& step) {
    return step.press != nullptr ? std::string(step.press->caption) : std::string("no press");
}

void PrintStep(std::ostream& err, const record::SecretMasker& masker, const Step& step,
               const StepVerdict& verdict, support::Paint paint) {
    const std::string outcome = verdict.error ? support::Painted("error", support::Hue::Red, paint)
                                : verdict.failures.empty()
                                    ? support::Painted("passed", support::Hue::Green, paint)
                                    : support::Painted("failed", support::Hue::Red, paint);
    err << outcome << ": " << masker.maskUtf8(step.name) << " (" << CommandOf(step) << ", "
        << Milliseconds(verdict.inLibrary) << " in the library)\n";
    if (verdict.error) err << "  " << masker.maskUtf8(verdict.error->message) << "\n";
    for (const std::string& failure : verdict.failures) {
        err << "  " << masker.maskUtf8(failure) << "\n";
    }
    for (const std::string& warning : verdict.warnings) err << "  warning: " << warning << "\n";
}

// The answer as UTF-8 with the secrets masked. Where no secret occurs in it,
// the text the checks read is the one reported: a long answer is not
// converted again.
std::string MaskedAnswer(const record::SecretMasker& masker, const StepVerdict& verdict) {
    if (!masker.occursInWide(verdict.answerText)) return verdict.answer->text();
    return text::Utf16ToUtf8(masker.maskWide(verdict.answerText));
}

report::TestCase TestCaseOf(const Step& step, const std::string& runName,
                            const StepVerdict& verdict, const record::SecretMasker& masker,
                            double seconds) {
    report::TestCase testCase;
    testCase.name = step.name;
    testCase.className = runName;
    testCase.seconds = seconds;
    if (verdict.error) {
        testCase.outcome = report::CaseOutcome::Error;
        testCase.failure =
            report::CaseFailure{masker.maskUtf8(verdict.error->message),
                                masker.maskUtf8(verdict.error->details), verdict.error->type};
    } else if (!verdict.failures.empty()) {
        testCase.outcome = report::CaseOutcome::Failed;
        std::string details;
        for (const std::string& failure : verdict.failures) {
            details += masker.maskUtf8(failure) + "\n";
        }
        testCase.failure = report::CaseFailure{
            masker.maskUtf8(verdict.headline.value_or(verdict.failures.front())), details};
    }
    for (const std::string& warning : verdict.warnings) {
        testCase.systemOut += "warning: " + warning + "\n";
    }
    if (step.press != nullptr) testCase.systemOut += MaskedAnswer(masker, verdict);
    return testCase;
}

}  // namespace

report::TestCase ScenarioRunner::runStep(const Step& step, const std::string& runName,
                                         Variables& variables) {
    const auto started = std::chrono::steady_clock::now();
    const StepVerdict verdict = JudgeStep({m_err, m_console}, step, runName, variables);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Everything reported is masked with the secrets the form holds now.
    const record::SecretMasker masker = m_console.masker();
    PrintStep(m_err, masker, step, verdict, m_paint);
    // The totals count a step in error among the failed: it did not pass.
    (verdict.failures.empty() && !verdict.error ? m_passed : m_failed) += 1;
    return TestCaseOf(step, runName, verdict, masker, seconds);
}

report::TestCase ScenarioRunner::skipStep(const Step& step, const std::string& runName, Mode mode) {
    ++m_skipped;
    if (mode == Mode::Run) {
        m_err << support::Painted("skipped", support::Hue::Yellow, m_paint) << ": "
              << m_console.masker().maskUtf8(step.name) << " (" << CommandOf(step) << ")\n  "
              << kNotRun << "\n";
    }
    return {step.name,
            runName,
            0,
            report::CaseOutcome::Skipped,
            report::CaseFailure{kNotRun, "", "skipped"},
            {}};
}

bool ScenarioRunner::run(const Scenario& scenario, const DataRow* row) {
    return runOrSkip(scenario, row, Mode::Run);
}

void ScenarioRunner::skip(const Scenario& scenario, const DataRow* row) {
    (void)runOrSkip(scenario, row, Mode::Skip);
}

bool ScenarioRunner::runOrSkip(const Scenario& scenario, const DataRow* row, Mode mode) {
    std::string runName = scenario.name;
    if (row != nullptr) {
        runName += " (row " + std::to_string(row->number) +
                   (row->name.empty() ? std::string() : ": " + row->name) + ")";
    }
    FormPresets rowPresets;
    if (row != nullptr) rowPresets.fields = row->fields;
    m_console.start(m_initialTexts, {&m_options, &rowPresets});
    // The variables: the scenario's, then the command line's, then the row's,
    // each replacing the one before; the steps' come as they run.
    Variables variables;
    for (const Variable& variable : scenario.vars) {
        variables[variable.name] = Expand(variable.text, variables, m_console.form());
    }
    for (const auto& [name, text] : m_commandLine) variables[name] = text;
    if (row != nullptr) {
        for (const DataValue& value : row->values) variables[value.name] = value.text;
    }
    // The scenario's fields and choices on top of the row's, as they always were.
    FormPresets scenarioPresets = scenario.presets;
    scenarioPresets.fields = Expanded(scenario.fields, variables, m_console.form());
    std::optional<std::string> badPayType;
    try {
        if (scenario.payType) {
            scenarioPresets.payType =
                Choices(scenario.payType, std::nullopt, variables, m_console.form()).payType;
        }
    } catch (const UsageError& error) {
        badPayType = error.message();
    }
    m_console.apply(scenarioPresets.fields);
    m_console.applyChoices(scenarioPresets);
    if (mode == Mode::Run) {
        m_err << "scenario: " << runName << "\n";
    } else {
        const std::size_t steps = scenario.steps.size();
        m_err << support::Painted("skipped", support::Hue::Yellow, m_paint) << ": the scenario "
              << m_console.masker().maskUtf8(runName) << " (" << steps
              << (steps == 1 ? " step" : " steps") << ")\n  " << kNotRun << "\n";
    }

    report::TestSuite suite{runName, {}};
    bool carryOn = mode == Mode::Run;
    for (const Step& written : scenario.steps) {
        Step step = written;
        step.name = Expand(written.name, variables, m_console.form());
        if (badPayType) {
            step.payType = scenario.payType;  // told as the first step's error
            badPayType.reset();
        }
        if (!carryOn) {
            suite.cases.push_back(skipStep(step, runName, mode));
            continue;
        }
        suite.cases.push_back(runStep(step, runName, variables));
        const report::CaseOutcome outcome = suite.cases.back().outcome;
        if ((outcome == report::CaseOutcome::Failed || outcome == report::CaseOutcome::Error) &&
            m_policy == FailurePolicy::StopAtFirstFailure) {
            carryOn = false;
        }
    }
    m_suites.push_back(std::move(suite));
    return carryOn;
}

}  // namespace tavo::scenario
