// Exploring scenarios and shrinking what fails.
#include "Explorer.h"

#include <json/value.h>

#include <map>
#include <set>
#include <variant>

#include "ControlIds.h"
#include "JsonText.h"
#include "Quoting.h"
#include "SystemText.h"
#include "Templates.h"
#include "TextConversion.h"

namespace tavo::scenario {

namespace {

// A stream that takes everything and keeps nothing: the runs before the
// smallest case are not reported step by step.
std::ostream& Quiet() {
    // A stream built on a null buffer has badbit set, so every write to it is dropped without
    // error; one static instance serves all quiet runs.
    static std::ostream quiet(nullptr);
    return quiet;
}

// One run's outcome: its failure, if any step failed, and the values it drew, from which the run
// can be repeated.
struct Tried {
    std::optional<ScenarioRunner::Failure> failure;
    std::vector<Drawn> values;
};

// The caller owns values and it outlives the runner, which only holds a pointer to it.
Tried RunOnce(const ExploreSetup& setup, const Scenario& scenario, CaseValues& values) {
    // Each run has a runner of its own, so that thousands of runs keep no
    // reports; the first failure ends the run, as nothing after it counts.
    ScenarioRunner runner(setup.console, setup.initialTexts, setup.presets,
                          FailurePolicy::StopAtFirstFailure, Quiet());
    runner.setVariables(setup.commandLine);
    runner.checkEveryAnswer(true);
    runner.setValues(&values);
    (void)runner.run(scenario, nullptr);
    return {runner.lastFailure(), runner.lastDrawn()};
}

// Failing "the same way": at the same written step, with the same kind of
// failure. The words may differ, as they hold the values.
bool SameWay(const ScenarioRunner::Failure& a, const ScenarioRunner::Failure& b) {
    // Two failures at step 4 of kind "check" count as the same even when their messages name
    // different values.
    return a.step == b.step && a.kind == b.kind;
}

std::map<std::string, std::string> ValuesByKey(const std::vector<Drawn>& values) {
    std::map<std::string, std::string> byKey;
    // Map assignment means that if a key occurs twice the later value wins.
    for (const Drawn& drawn : values) byKey[drawn.draw.key] = drawn.value;
    return byKey;
}

// Tries each value's smaller ones in turn, keeping every smaller case that
// fails the same way, until a whole pass finds none.
void Shrink(const ExploreSetup& setup, const Scenario& scenario, Exploration& exploration) {
    // Shrinking works on a copy, so exploration.found keeps the case as it was first drawn.
    FailingCase current = *exploration.found;
    for (bool smaller = true; smaller;) {
        smaller = false;
        for (std::size_t i = 0; i < current.values.size(); ++i) {
            bool again = true;
            while (again) {
                again = false;
                // A kept smaller case replaces the values with what its run drew, which may be
                // fewer, so i can now be past the end.
                if (i >= current.values.size()) break;
                // A copy, since current.values is replaced inside the loop below.
                const Drawn value = current.values[i];
                for (const std::string& candidate : SmallerValues(value.draw, value.value)) {
                    // The run budget is shared by the whole shrink; once maxShrinkRuns runs are
                    // spent, no further candidate is tried at any index and the check after the
                    // pass ends the outer loop.
                    if (exploration.shrinkRuns >= setup.maxShrinkRuns) break;
                    // The given map is the current case with only this one key replaced by the
                    // candidate.
                    std::map<std::string, std::string> given = ValuesByKey(current.values);
                    given[value.draw.key] = candidate;
                    CaseValues values(std::move(given));
                    Tried tried = RunOnce(setup, scenario, values);
                    ++exploration.shrinkRuns;
                    // A candidate is kept only when its run fails the same way; one that passes or
                    // fails differently is dropped.
                    if (tried.failure && SameWay(*tried.failure, current.failure)) {
                        // The values the run actually drew are kept, not the given map, so the
                        // case matches what ran.
                        current.values = std::move(tried.values);
                        current.failure = *tried.failure;
                        ++exploration.shrinkSteps;
                        // again retries this index from its new, smaller value; smaller schedules
                        // one more full pass over every index.
                        smaller = again = true;
                        break;
                    }
                }
            }
        }
        if (exploration.shrinkRuns >= setup.maxShrinkRuns) break;
    }
    // smallest is always set, and it equals the found case when no smaller case failed the same
    // way.
    exploration.smallest = std::move(current);
}

// The smallest case once more, reported step by step as a plain run is.
report::TestSuite RunSmallest(const ExploreSetup& setup, const Scenario& scenario,
                              const FailingCase& smallest, std::ostream& err) {
    // Unlike RunOnce, every step is run and written to err, so the report shows the whole smallest
    // case.
    ScenarioRunner runner(setup.console, setup.initialTexts, setup.presets,
                          FailurePolicy::RunEveryStep, err);
    runner.setVariables(setup.commandLine);
    runner.checkEveryAnswer(true);
    CaseValues values(ValuesByKey(smallest.values));
    runner.setValues(&values);
    (void)runner.run(scenario, nullptr);
    // The runner is fresh and runs once, so its last suite is this run's.
    report::TestSuite suite = runner.suites().back();
    suite.name += " (smallest failing case)";
    return suite;
}

std::string FailureText(const ScenarioRunner::Failure& failure) {
    return "step " + std::to_string(failure.step) + " \"" + failure.stepName + "\" (" +
           failure.kind + "): " + failure.message;
}

// The variables whose values fill the device key or the payment code.
std::set<std::string> SecretVariables(const Scenario& scenario) {
    // Names are gathered from the scenario's own fields and from each step's fields.
    std::set<std::string> secret;
    const auto note = [&](const std::vector<FieldTemplate>& fields) {
        for (const FieldTemplate& field : fields) {
            if (field.id != form::id::kDevKey && field.id != form::id::kPaymentCode) continue;
            auto names = TemplateNames(field.text);
            // Only a list of names is used; any other result of TemplateNames adds nothing.
            if (auto* found = std::get_if<std::vector<std::string>>(&names)) {
                secret.insert(found->begin(), found->end());
            }
        }
    };
    note(scenario.fields);
    for (const Step& step : scenario.steps) note(step.fields);
    return secret;
}

void MaskSecrets(FailingCase& found, const std::set<std::string>& secret) {
    for (Drawn& drawn : found.values) {
        // Only the part of the key before its first "." is compared, so a key such as
        // "code.digits" counts under "code"; a key with no "." is compared whole.
        if (secret.count(drawn.draw.key.substr(0, drawn.draw.key.find('.'))) == 0) continue;
        // The mask has one star per UTF-16 code unit, so "ab€" becomes three stars though it is
        // five UTF-8 bytes; text that fails conversion becomes empty.
        const std::size_t characters = text::Utf8ToUtf16(drawn.value).value_or(u"").size();
        drawn.value = std::string(characters, '*');
    }
}

// The JSON form of a case keeps its values as an array of name and value objects, in drawing
// order.
Json::Value CaseJson(const FailingCase& found) {
    Json::Value json(Json::objectValue);
    json["run"] = static_cast<Json::UInt64>(found.run);
    json["step"] = static_cast<Json::UInt64>(found.failure.step);
    json["stepName"] = found.failure.stepName;
    json["kind"] = found.failure.kind;
    json["message"] = found.failure.message;
    Json::Value values(Json::arrayValue);
    for (const Drawn& drawn : found.values) {
        Json::Value value(Json::objectValue);
        value["name"] = drawn.draw.key;
        value["value"] = drawn.value;
        values.append(value);
    }
    json["values"] = values;
    return json;
}

}  // namespace

// Returns the first scenario that has a smallest case, or nullptr when none does.
const Exploration* ExploreResults::firstFailing() const {
    for (const Exploration& exploration : scenarios) {
        if (exploration.smallest) return &exploration;
    }
    return nullptr;
}

std::string ShellWord(std::string_view text) {
    // A non-empty word made only of these characters is used as written, so "12.50" stays bare;
    // empty text or text with a space is quoted.
    const bool plain = !text.empty() && text.find_first_not_of(
                                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789._-/+:@%,") == std::string_view::npos;
    return plain ? std::string(text) : support::QuoteForShell(text);
}

std::string CaseText(const FailingCase& found) {
    std::string text;
    for (const Drawn& drawn : found.values) {
        if (!text.empty()) text += " ";
        text += drawn.draw.key + "=" + ShellWord(drawn.value);
    }
    // Gives space-separated key=value pairs, each value made a shell word.
    return text.empty() ? "(no generated values)" : text;
}

ExploreResults Explore(const ExploreSetup& setup, const std::vector<Scenario>& scenarios,
                       std::ostream& err) {
    ExploreResults results;
    results.seed = setup.seed;
    results.runsAsked = setup.runs;
    err << "explore: seed " << setup.seed << ", " << setup.runs << " runs of each scenario\n";
    for (const Scenario& scenario : scenarios) {
        Exploration exploration;
        exploration.file = scenario.file;
        exploration.name = scenario.name;
        for (std::size_t run = 1; run <= setup.runs; ++run) {
            // Runs count from 1 and each run's seed derives from the setup seed and the run
            // number, so a failing run can be named by its number.
            CaseValues values({}, RunSeed(setup.seed, run));
            Tried tried = RunOnce(setup, scenario, values);
            ++exploration.runs;
            // The first failing run ends this scenario's runs; later runs are not tried.
            if (tried.failure) {
                exploration.found = FailingCase{run, std::move(tried.values), *tried.failure};
                break;
            }
            ++exploration.passed;
        }
        if (!exploration.found) {
            err << "explore: " << scenario.name << ": " << exploration.runs << " runs passed\n";
            results.scenarios.push_back(std::move(exploration));
            continue;
        }
        // With showSecrets the set is empty, so the masking below changes nothing.
        const std::set<std::string> secret =
            setup.showSecrets ? std::set<std::string>() : SecretVariables(scenario);
        err << "explore: " << scenario.name << ": run " << exploration.found->run << " failed at "
            << FailureText(exploration.found->failure) << "\n";
        Shrink(setup, scenario, exploration);
        // An unmasked copy is kept before masking, since the repeat run needs the real values
        // while the reports get masked ones.
        const FailingCase clearSmallest = *exploration.smallest;
        MaskSecrets(*exploration.found, secret);
        MaskSecrets(*exploration.smallest, secret);
        const FailingCase& smallest = *exploration.smallest;
        err << "  case: " << CaseText(*exploration.found) << "\n"
            << "  shrunk in " << exploration.shrinkSteps << " steps (" << exploration.shrinkRuns
            << " runs) to: " << CaseText(smallest) << "\n"
            << "  which fails at " << FailureText(smallest.failure) << "\n"
            << "explore: the smallest case, run once more:\n";
        // The repeat run is written to err after the summary lines above.
        exploration.smallestRun = RunSmallest(setup, scenario, clearSmallest, err);
        results.scenarios.push_back(std::move(exploration));
    }
    std::size_t passed = 0;
    std::size_t failed = 0;
    // The final totals add up every scenario's runs, with each scenario's failed count derived as
    // runs minus passed.
    for (const Exploration& exploration : results.scenarios) {
        passed += exploration.passed;
        failed += exploration.runs - exploration.passed;
    }
    err << "explore: " << passed << " runs passed, " << failed << " failed, seed " << setup.seed
        << "\n";
    return results;
}

std::string CaseDataFile(const Exploration& exploration, std::uint64_t seed) {
    // Needs a scenario with a smallest case; the text is a JSON array of one object, its name and
    // then each drawn key with its value, both as strings.
    const FailingCase& smallest = *exploration.smallest;
    std::string text = "[\n  {\"name\": " +
                       support::QuoteJson("smallest failing case, seed " + std::to_string(seed) +
                                          ", run " + std::to_string(smallest.run));
    for (const Drawn& drawn : smallest.values) {
        text +=
            ",\n   " + support::QuoteJson(drawn.draw.key) + ": " + support::QuoteJson(drawn.value);
    }
    return text + "}\n]\n";
}

std::string ExploreReportJson(const ExploreResults& results) {
    Json::Value report(Json::objectValue);
    report["seed"] = static_cast<Json::UInt64>(results.seed);
    report["runsAsked"] = static_cast<Json::UInt64>(results.runsAsked);
    Json::Value scenarios(Json::arrayValue);
    std::size_t passed = 0;
    std::size_t failed = 0;
    for (const Exploration& exploration : results.scenarios) {
        Json::Value json(Json::objectValue);
        json["file"] = text::PathToUtf8(exploration.file);
        json["name"] = exploration.name;
        json["runs"] = static_cast<Json::UInt64>(exploration.runs);
        json["passed"] = static_cast<Json::UInt64>(exploration.passed);
        json["failed"] = static_cast<Json::UInt64>(exploration.runs - exploration.passed);
        // The case fields are written only for scenarios with a failing case, whose smallest case
        // Explore always sets alongside it.
        if (exploration.found) {
            json["found"] = CaseJson(*exploration.found);
            json["smallest"] = CaseJson(*exploration.smallest);
            json["shrinkRuns"] = static_cast<Json::UInt64>(exploration.shrinkRuns);
            json["shrinkSteps"] = static_cast<Json::UInt64>(exploration.shrinkSteps);
        }
        passed += exploration.passed;
        failed += exploration.runs - exploration.passed;
        scenarios.append(json);
    }
    report["scenarios"] = scenarios;
    report["passed"] = static_cast<Json::UInt64>(passed);
    report["failed"] = static_cast<Json::UInt64>(failed);
    return support::IndentedJson(report) + "\n";
}

std::vector<report::TestSuite> ExploreSuites(const ExploreResults& results) {
    std::vector<report::TestSuite> suites;
    for (const Exploration& exploration : results.scenarios) {
        // Each scenario gets one suite holding a single case that sums up all its runs; it is
        // marked failed only when a failing case was found.
        report::TestSuite suite{exploration.name + " (explored)", {}};
        report::TestCase runs;
        runs.name =
            std::to_string(exploration.runs) + " runs, seed " + std::to_string(results.seed);
        runs.className = suite.name;
        runs.systemOut = "seed " + std::to_string(results.seed) + "\n" +
                         std::to_string(exploration.passed) + " runs passed\n";
        if (exploration.found) {
            const FailingCase& found = *exploration.found;
            const FailingCase& smallest = *exploration.smallest;
            runs.outcome = report::CaseOutcome::Failed;
            const std::string message =
                "run " + std::to_string(found.run) + " failed at " + FailureText(found.failure);
            runs.failure = report::CaseFailure{
                message,
                message + "\ncase: " + CaseText(found) + "\nshrunk in " +
                    std::to_string(exploration.shrinkSteps) + " steps (" +
                    std::to_string(exploration.shrinkRuns) + " runs) to: " + CaseText(smallest) +
                    "\nwhich fails at " + FailureText(smallest.failure) + "\n",
                found.failure.kind};
        }
        suite.cases.push_back(std::move(runs));
        suites.push_back(std::move(suite));
        // The smallest case's step-by-step suite follows its scenario's summary suite.
        if (exploration.smallestRun) suites.push_back(*exploration.smallestRun);
    }
    return suites;
}

}  // namespace tavo::scenario
