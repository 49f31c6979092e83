// Running a scenario's steps.
#include "ScenarioRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "ControlIds.h"
#include "FieldReference.h"
#include "FileLine.h"
#include "FormWords.h"
#include "JsonText.h"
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
    std::string kind = "expectation";   // of the first failure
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
    // For the HTML report: the last press's request bytes (when the console
    // kept them) with the press's command and masker, made text only for a
    // step that did not pass; and every expectation of a step that failed
    // as it was checked, unmasked.
    std::optional<std::string> requestBytes;
    const operations::CommandInfo* requestCommand = nullptr;
    std::optional<record::SecretMasker> requestMasker;
    std::vector<report::ExpectationEvidence> expectations;
};

bool HasUnpairedSurrogate(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

// What every library must give, whatever its answers say: some text, text
// that is valid in the entry's width, and a JSON document from the version
// commands, whose callers read their members.
void CheckAnyLibrary(const operations::CommandInfo& command, const record::PressRecord& press,
                     StepVerdict& verdict) {
    const auto fail = [&](const char* kind, std::string what) {
        if (verdict.failures.empty()) verdict.kind = kind;
        verdict.failures.push_back(std::move(what));
    };
    if (verdict.answerText.empty()) {
        fail("no-answer", "the library returned no text");
        return;
    }
    for (const std::string& warning : press.warnings) {
        if (warning.starts_with("the answer is not valid")) fail("text", warning);
    }
    if (HasUnpairedSurrogate(verdict.answerText)) {
        fail("text", "the answer holds an unpaired surrogate");
    }
    if (command.caption.starts_with("getVersion") &&
        (!verdict.answer->isJson() || !verdict.answer->root().isObject())) {
        fail("json", "the version answer is not a JSON object");
    }
}

// The last press's request as its masker shows it, as UTF-8.
std::optional<std::string> RequestText(const StepVerdict& verdict) {
    if (!verdict.requestBytes || verdict.requestCommand == nullptr || !verdict.requestMasker)
        return std::nullopt;
    const record::SecretMasker& masker = *verdict.requestMasker;
    if (paylib::InfoOf(verdict.requestCommand->entry).width == paylib::TextWidth::Narrow) {
        return text::Utf16ToUtf8(text::NarrowToWide(masker.maskRequest(*verdict.requestBytes)));
    }
    return text::Utf16ToUtf8(masker.maskRequest(text::FromUtf16LeBytes(*verdict.requestBytes)));
}

// Each expectation with what its path found and whether it held.
void AddEvidence(const std::vector<Expectation>& expectations, const Answer& answer,
                 const form::TesterForm& form, const std::string& prefix,
                 std::vector<report::ExpectationEvidence>& evidence) {
    for (const Expectation& expectation : expectations) {
        const Lookup found = LookUp(expectation.path, answer, form);
        std::string expected = expectation.text;
        for (const std::string& choice : expectation.choices)
            expected += (expected.empty() ? "" : ", ") + choice;
        const std::string actual = found.error   ? *found.error
                                   : found.value ? found.value->shown()
                                                 : std::string("nothing");
        evidence.push_back({expectation.path.text, prefix + OperatorWord(expectation.kind),
                            expected, actual, !Check(expectation, answer, form)});
    }
}

void Press(Console& console, const operations::CommandInfo& command, const record::StepNames& names,
           bool checkEveryAnswer, StepVerdict& verdict) {
    record::PressRecord press = console.press(command, names, WarningsTo::StepReport);
    verdict.inLibrary += press.call.timeInLibrary;
    verdict.warnings.insert(verdict.warnings.end(), press.warnings.begin(), press.warnings.end());
    verdict.answerText = std::move(press.answerText);
    verdict.answer.emplace(text::Utf16ToUtf8(verdict.answerText),
                           press.call.returnedNoText ? Returned::NoText : Returned::Text);
    verdict.requestBytes = std::move(press.call.requestBytes);
    verdict.requestCommand = press.command;
    verdict.requestMasker = std::move(press.masker);
    if (press.call.fault) {
        const std::string words = "the library failed: " + *press.call.fault;
        verdict.error = report::CaseFailure{words, words + "\n", "fault"};
    } else if (!press.call.called) {
        // The output box says why: the library or its entry is missing. Like
        // a crash, it is the library's fault, not the expectations'.
        const std::string& box = verdict.answer->text();
        const std::string why = box.substr(0, box.find('\n'));
        verdict.error = report::CaseFailure{why, why + "\n", "fault"};
    } else if (checkEveryAnswer) {
        CheckAnyLibrary(command, press, verdict);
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
                       bool checkEveryAnswer, StepVerdict& verdict) {
    Console& console = polls.console;
    const int presses = step.retry ? step.retry->times : 1;
    for (int attempt = 1;; ++attempt) {
        const std::chrono::microseconds before = verdict.inLibrary;
        Press(console, *step.press, names, checkEveryAnswer, verdict);
        if (verdict.error || !verdict.failures.empty()) return;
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
// A step that cannot run as written: nothing is pressed, and the report
// shows the output box as it is.
StepVerdict NotRun(Console& console, const std::string& why) {
    StepVerdict verdict;
    verdict.error = report::CaseFailure{why, why + "\n", "usage"};
    verdict.answerText = console.form().GetDlgItemText(form::id::kOutput);
    verdict.answer.emplace(text::Utf16ToUtf8(verdict.answerText));
    return verdict;
}

// The step's variables are set already.
StepVerdict JudgeStep(const PollReport& polls, const Step& step, const std::string& runName,
                      Variables& variables, bool checkEveryAnswer) {
    Console& console = polls.console;
    StepVerdict verdict;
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
        PressUntilSettled(polls, expanded, {runName, step.name}, checkEveryAnswer, verdict);
    } else {
        verdict.answerText = console.form().GetDlgItemText(form::id::kOutput);
        verdict.answer.emplace(text::Utf16ToUtf8(verdict.answerText));
    }
    if (!verdict.error) {
        const std::vector<Expectation> expectations =
            Expanded(step.expect, variables, console.form());
        CheckAll(expectations, *verdict.answer, console.form(), verdict.failures);
        if (!verdict.failures.empty()) {
            if (expanded.retry) {
                AddEvidence(expanded.retry->until, *verdict.answer, console.form(), "until ",
                            verdict.expectations);
            }
            AddEvidence(expectations, *verdict.answer, console.form(), "", verdict.expectations);
        }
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

// The step's lines, written at once: standard error writes each piece
// given to it by itself, and a run of thousands of steps would pay a
// system call for every piece.
void PrintStep(std::ostream& err, const record::SecretMasker& masker, const Step& step,
               const StepVerdict& verdict, support::Paint paint) {
    const std::string outcome = verdict.error ? support::Painted("error", support::Hue::Red, paint)
                                : verdict.failures.empty()
                                    ? support::Painted("passed", support::Hue::Green, paint)
                                    : support::Painted("failed", support::Hue::Red, paint);
    std::string lines = outcome + ": " + masker.maskUtf8(step.name) + " (" + CommandOf(step) +
                        ", " + Milliseconds(verdict.inLibrary) + " in the library)\n";
    if (verdict.error) lines += "  " + masker.maskUtf8(verdict.error->message) + "\n";
    for (const std::string& failure : verdict.failures) {
        lines += "  " + masker.maskUtf8(failure) + "\n";
    }
    for (const std::string& warning : verdict.warnings) lines += "  warning: " + warning + "\n";
    err << lines;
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
            masker.maskUtf8(verdict.headline.value_or(verdict.failures.front())), details,
            verdict.kind};
    }
    for (const std::string& warning : verdict.warnings) {
        testCase.systemOut += "warning: " + warning + "\n";
    }
    if (step.press != nullptr) testCase.systemOut += MaskedAnswer(masker, verdict);
    return testCase;
}

// The step's evidence, masked; the request and the answer only for a step
// that did not pass, where a reader looks for them.
report::StepEvidence EvidenceOf(const Step& step, const StepVerdict& verdict,
                                const report::TestCase& testCase,
                                const record::SecretMasker& masker) {
    report::StepEvidence evidence;
    evidence.name = masker.maskUtf8(step.name);
    evidence.command =
        step.press != nullptr ? std::string(step.press->caption) : std::string("no press");
    evidence.outcome = testCase.outcome;
    evidence.inLibrary = verdict.inLibrary;
    if (verdict.error) evidence.problems.push_back(masker.maskUtf8(verdict.error->message));
    for (const std::string& failure : verdict.failures)
        evidence.problems.push_back(masker.maskUtf8(failure));
    for (const report::ExpectationEvidence& expectation : verdict.expectations) {
        evidence.expectations.push_back({masker.maskUtf8(expectation.path), expectation.condition,
                                         masker.maskUtf8(expectation.expected),
                                         masker.maskUtf8(expectation.actual), expectation.held});
    }
    evidence.warnings = verdict.warnings;
    if (testCase.outcome == report::CaseOutcome::Passed) return evidence;
    evidence.request = RequestText(verdict);
    if (step.press != nullptr && verdict.answer) {
        std::string answer = MaskedAnswer(masker, verdict);
        // Pretty-printed where it reads as JSON (the masked text: a mask
        // keeps a document a document).
        if (const support::JsonReading reading = support::ReadJson(answer, support::kTolerantJson);
            reading.value && (reading.value->isObject() || reading.value->isArray())) {
            answer = support::IndentedJson(*reading.value);
        }
        evidence.answer = std::move(answer);
    }
    return evidence;
}

// "NAME", or "NAME (row 3: NAME)" for a data row's run.
std::string RunNameOf(const Scenario& scenario, const DataRow* row) {
    if (row == nullptr) return scenario.name;
    return scenario.name + " (row " + std::to_string(row->number) +
           (row->name.empty() ? std::string() : ": " + row->name) + ")";
}

// A step not run, as the page lists it.
report::StepEvidence SkippedEvidence(const Step& step, const record::SecretMasker& masker) {
    report::StepEvidence skipped;
    skipped.name = masker.maskUtf8(step.name);
    skipped.command =
        step.press != nullptr ? std::string(step.press->caption) : std::string("no press");
    skipped.outcome = report::CaseOutcome::Skipped;
    return skipped;
}

}  // namespace

std::string ScenarioRunner::keyOf(const std::string& name) {
    const int drawn = ++m_draws[name];
    return drawn == 1 ? name : name + "." + std::to_string(drawn);
}

std::optional<ScenarioRunner::Unset> ScenarioRunner::assign(const Scenario& scenario,
                                                            const std::vector<Variable>& vars,
                                                            Variables& variables) {
    for (const Variable& variable : vars) {
        if (!variable.generator) {
            variables[variable.name] = Expand(variable.text, variables, m_console.form());
            continue;
        }
        const Generator& generator = *variable.generator;
        Draw draw;
        switch (generator.kind) {
            case Generator::Kind::Int: {
                const std::string min = Expand(generator.min, variables, m_console.form());
                const std::string max = Expand(generator.max, variables, m_console.form());
                const auto low = WholeNumber(min);
                const auto high = WholeNumber(max);
                if (!low || !high) {
                    return Unset{false, support::FileLineMessage(
                                            scenario.file, generator.line,
                                            "the bounds of \"" + variable.name + "\" are [" + min +
                                                ", " + max + "], not whole numbers")};
                }
                draw.min = *low;
                draw.max = *high;
                if (draw.min > draw.max) {
                    // A bound taken from an answer can leave nothing to draw (a
                    // refund of what is left when nothing is): the step is left out.
                    return Unset{true, "no value of \"" + variable.name + "\" lies in [" + min +
                                           ", " + max + "]"};
                }
                break;
            }
            case Generator::Kind::OneOf:
                draw.kind = Draw::Kind::OneOf;
                for (const std::string& choice : generator.choices) {
                    draw.choices.push_back(Expand(choice, variables, m_console.form()));
                }
                break;
            case Generator::Kind::Text:
                draw.kind = Draw::Kind::Text;
                draw.min = generator.minLength;
                draw.max = generator.maxLength;
                draw.chars = generator.chars;
                break;
        }
        draw.key = keyOf(variable.name);
        variables[variable.name] = m_runValues->take(draw);
    }
    return std::nullopt;
}

report::TestCase ScenarioRunner::runStep(const Step& given, const std::string& runName,
                                         Variables& variables, report::RunEvidence& evidence) {
    Step named = given;
    const Step& step = named;
    const auto started = std::chrono::steady_clock::now();
    std::optional<Unset> unset = std::exchange(m_startProblem, std::nullopt);
    if (!unset && !step.vars.empty()) {
        unset = assign(*m_scenario, step.vars, variables);
        // The name may show the values the step has just drawn.
        if (!unset) named.name = Expand(m_writtenName, variables, m_console.form()) + m_nameSuffix;
    }
    // Everything reported is masked with the secrets the form holds now.
    if (unset && unset->noValue) {
        ++m_skipped;
        m_err << support::Painted("skipped", support::Hue::Yellow, m_paint) << ": "
              << m_console.masker().maskUtf8(step.name) << " (" << unset->message << ")\n";
        if (m_keepEvidence) evidence.steps.push_back(SkippedEvidence(step, m_console.masker()));
        return {step.name, runName, 0, report::CaseOutcome::Skipped, {}, unset->message + "\n"};
    }
    const StepVerdict verdict =
        unset ? NotRun(m_console, unset->message)
              : JudgeStep({m_err, m_console}, step, runName, variables, m_checkEveryAnswer);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const record::SecretMasker masker = m_console.masker();
    PrintStep(m_err, masker, step, verdict, m_paint);
    const bool passed = verdict.failures.empty() && !verdict.error;
    // The totals count a step in error among the failed: it did not pass.
    (passed ? m_passed : m_failed) += 1;
    if (!passed && !m_lastFailure) {
        m_lastFailure = Failure{
            m_stepNumber, masker.maskUtf8(step.name),
            verdict.error ? verdict.error->type : verdict.kind,
            masker.maskUtf8(verdict.error ? verdict.error->message : verdict.failures.front())};
    }
    report::TestCase testCase = TestCaseOf(step, runName, verdict, masker, seconds);
    if (m_keepEvidence) evidence.steps.push_back(EvidenceOf(step, verdict, testCase, masker));
    return testCase;
}

void ScenarioRunner::beginRun(const Scenario& scenario, const DataRow* row) {
    // A data row's values stand for the generated values of their names, so
    // that a case an exploration wrote runs again as it was.
    std::map<std::string, std::string> given;
    if (row != nullptr) {
        for (const DataValue& value : row->values) given[value.name] = value.text;
    }
    m_rowValues = CaseValues(std::move(given));
    m_runValues = m_values != nullptr ? m_values : &m_rowValues;
    m_values = nullptr;
    m_draws.clear();
    m_lastFailure.reset();
    m_scenario = &scenario;
}

long long ScenarioRunner::repeats(const Repeat& repeat, Variables& variables) {
    Draw draw;
    draw.key = keyOf(repeat.name);
    draw.kind = Draw::Kind::Repeat;
    draw.min = repeat.min;
    draw.max = repeat.max;
    const long long times = std::stoll(m_runValues->take(draw));
    variables[repeat.name] = std::to_string(times);
    return times;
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

void ScenarioRunner::tellRunBegins(const Scenario& scenario, const std::string& runName,
                                   Mode mode) {
    if (mode == Mode::Run) {
        m_err << "scenario: " << runName << "\n";
        return;
    }
    const std::size_t steps = scenario.steps.size();
    m_err << support::Painted("skipped", support::Hue::Yellow, m_paint) << ": the scenario "
          << m_console.masker().maskUtf8(runName) << " (" << steps
          << (steps == 1 ? " step" : " steps") << ")\n  " << kNotRun << "\n";
}

bool ScenarioRunner::runOrSkip(const Scenario& scenario, const DataRow* row, Mode mode) {
    const std::string runName = RunNameOf(scenario, row);
    FormPresets rowPresets;
    if (row != nullptr) rowPresets.fields = row->fields;
    beginRun(scenario, row);
    m_console.start(m_initialTexts, {&m_options, &rowPresets});
    // The variables: the scenario's, then the command line's, then the row's,
    // each replacing the one before; the steps' come as they run.
    Variables variables;
    m_startProblem = assign(scenario, scenario.vars, variables);
    // Nothing can stand in for a value the whole scenario needs.
    if (m_startProblem) m_startProblem->noValue = false;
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
    tellRunBegins(scenario, runName, mode);

    report::TestSuite suite{runName, {}};
    suite.cases.reserve(scenario.steps.size());
    report::RunEvidence evidence{runName, {}};
    bool carryOn = mode == Mode::Run;
    for (std::size_t number = 1; number <= scenario.steps.size(); ++number) {
        const Step& written = scenario.steps[number - 1];
        m_stepNumber = number;
        const long long times = written.repeat && carryOn ? repeats(*written.repeat, variables) : 1;
        for (long long time = 1; time <= times; ++time) {
            Step step = written;
            step.name = Expand(written.name, variables, m_console.form());
            m_writtenName = written.name;
            m_nameSuffix.clear();
            if (written.repeat) {
                m_nameSuffix = " (" + std::to_string(time) + " of " + std::to_string(times) + ")";
                step.name += m_nameSuffix;
            }
            if (badPayType) {
                step.payType = scenario.payType;  // told as the first step's error
                badPayType.reset();
            }
            if (!carryOn) {
                suite.cases.push_back(skipStep(step, runName, mode));
                if (m_keepEvidence) {
                    evidence.steps.push_back(SkippedEvidence(step, m_console.masker()));
                }
                continue;
            }
            suite.cases.push_back(runStep(step, runName, variables, evidence));
            const report::CaseOutcome outcome = suite.cases.back().outcome;
            // A step with no value to draw leaves out its further repeats too.
            if (outcome == report::CaseOutcome::Skipped) break;
            if ((outcome == report::CaseOutcome::Failed || outcome == report::CaseOutcome::Error) &&
                m_policy == FailurePolicy::StopAtFirstFailure) {
                carryOn = false;
            }
        }
    }
    m_suites.push_back(std::move(suite));
    if (m_keepEvidence) m_evidence.push_back(std::move(evidence));
    m_lastDrawn = m_runValues->drawn();
    m_runValues = nullptr;
    return carryOn;
}

}  // namespace tavo::scenario
