// Running a scenario's steps.
#include "ScenarioRunner.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "ControlIds.h"
#include "TextConversion.h"

namespace tavo::scenario {

namespace {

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

}  // namespace

report::TestCase ScenarioRunner::runStep(const Step& step, const std::string& runName) {
    const auto started = std::chrono::steady_clock::now();
    m_console.apply(step.fields);
    std::vector<std::string> failures;
    std::vector<std::string> warnings;
    std::chrono::microseconds inLibrary{0};
    std::u16string answerText = m_console.form().GetDlgItemText(form::id::kOutput);
    const record::StepNames names{runName, step.name};

    if (step.press != nullptr) {
        const int presses = step.retry ? step.retry->times : 1;
        bool settled = !step.retry;
        for (int attempt = 1; attempt <= presses; ++attempt) {
            const record::PressRecord press =
                m_console.press(*step.press, names, WarningsTo::StepReport);
            inLibrary += press.call.timeInLibrary;
            if (press.call.fault) failures.push_back("the library failed: " + *press.call.fault);
            warnings.insert(warnings.end(), press.warnings.begin(), press.warnings.end());
            answerText = press.answerText;
            if (!step.retry) break;
            if (AllHold(step.retry->until, Answer(text::Utf16ToUtf8(answerText)),
                        m_console.form())) {
                settled = true;
                break;
            }
            if (attempt < presses) Sleep(step.retry->intervalSeconds);
        }
        if (!settled) {
            failures.push_back("retry: still not so after " + std::to_string(presses) +
                               " presses:");
            CheckAll(step.retry->until, Answer(text::Utf16ToUtf8(answerText)), m_console.form(),
                     failures, "  ");
        }
    }
    const Answer answer(text::Utf16ToUtf8(answerText));
    CheckAll(step.expect, answer, m_console.form(), failures);
    for (const Capture& capture : step.captures) {
        const Lookup found = LookUp(capture.path, answer, m_console.form());
        const std::string what =
            "capture " + std::to_string(capture.field) + " from " + capture.path.text + ": ";
        if (found.error) {
            failures.push_back(what + *found.error);
        } else if (!found.value) {
            failures.push_back(what + "the answer has no such member");
        } else if (found.value->kind == FoundValue::Kind::Object ||
                   found.value->kind == FoundValue::Kind::Array) {
            failures.push_back(what + "the answer holds " + found.value->shown() + ", not a value");
        } else {
            m_console.form().SetDlgItemText(capture.field,
                                            text::Utf8ToUtf16(found.value->text).value_or(u""));
        }
    }
    Sleep(step.waitSeconds);

    // Everything reported is masked with the secrets the form holds now.
    const record::SecretMasker masker = m_console.masker();
    const bool passed = failures.empty();
    const std::string command =
        step.press != nullptr ? std::string(step.press->caption) : std::string("no press");
    m_err << (passed ? "passed: " : "failed: ") << masker.maskUtf8(step.name) << " (" << command
          << ", " << Milliseconds(inLibrary) << " in the library)\n";
    for (const std::string& failure : failures) m_err << "  " << masker.maskUtf8(failure) << "\n";
    for (const std::string& warning : warnings) m_err << "  warning: " << warning << "\n";
    (passed ? m_passed : m_failed) += 1;

    report::TestCase testCase;
    testCase.name = step.name;
    testCase.className = runName;
    testCase.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!passed) {
        testCase.outcome = report::CaseOutcome::Failed;
        std::string details;
        for (const std::string& failure : failures) details += masker.maskUtf8(failure) + "\n";
        testCase.failure = report::CaseFailure{masker.maskUtf8(failures.front()), details};
    }
    for (const std::string& warning : warnings) testCase.systemOut += "warning: " + warning + "\n";
    if (step.press != nullptr) testCase.systemOut += text::Utf16ToUtf8(masker.maskWide(answerText));
    return testCase;
}

bool ScenarioRunner::run(const Scenario& scenario, const DataRow* row) {
    const std::string runName = row != nullptr
                                    ? scenario.name + " (row " + std::to_string(row->number) + ")"
                                    : scenario.name;
    FormPresets rowPresets;
    if (row != nullptr) rowPresets.fields = row->fields;
    m_console.start(m_initialTexts, {&m_options, &rowPresets, &scenario.presets});
    m_err << "scenario: " << runName << "\n";

    report::TestSuite suite{runName, {}};
    bool carryOn = true;
    for (const Step& step : scenario.steps) {
        if (!carryOn) {
            suite.cases.push_back({step.name, runName, 0, report::CaseOutcome::Skipped, {}, {}});
            continue;
        }
        suite.cases.push_back(runStep(step, runName));
        if (suite.cases.back().outcome == report::CaseOutcome::Failed &&
            m_policy == FailurePolicy::StopAtFirstFailure) {
            carryOn = false;
        }
    }
    m_suites.push_back(std::move(suite));
    return carryOn;
}

}  // namespace tavo::scenario
