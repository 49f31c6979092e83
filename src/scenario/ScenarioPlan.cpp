// Checking a scenario run before it starts.
#include "ScenarioPlan.h"

#include <algorithm>
#include <set>

#include "FieldReference.h"
#include "SystemText.h"
#include "UsageError.h"

namespace tavo::scenario {

std::vector<std::filesystem::path> ScenarioFiles(const std::vector<std::filesystem::path>& given) {
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::path& path : given) {
        std::error_code error;
        // A path that is not a folder, one that does not exist or cannot be checked included, is
        // passed on as it is and read later; a folder is searched at every depth.
        if (!std::filesystem::is_directory(path, error)) {
            files.push_back(path);
            continue;
        }
        std::vector<std::string> found;  // UTF-8, so that the order is the bytes'
        for (auto it = std::filesystem::recursive_directory_iterator(path, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            // A folder whose name ends in .json is not taken; an error from its is_directory check
            // lands in the same error_code and ends the walk.
            if (it->path().extension() == ".json" && !it->is_directory(error)) {
                found.push_back(text::PathToUtf8(it->path()));
            }
        }
        // An error at the start or during the walk fails the whole call rather than giving part of
        // the folder's files.
        if (error) {
            throw UsageError(text::PathToUtf8(path) +
                             ": cannot read the folder: " + error.message());
        }
        if (found.empty()) {
            throw UsageError(text::PathToUtf8(path) + ": a folder with no scenario (*.json) in it");
        }
        // Sorting by the UTF-8 bytes makes the order independent of the order the file system
        // gives; a folder's files still follow those of the paths given before it.
        std::sort(found.begin(), found.end());
        for (const std::string& file : found) files.push_back(text::PathFromUtf8(file));
    }
    return files;
}

namespace {

// Intersects the rows' column names: rows {a, b} and {b, c} leave {b}. With no rows the set is
// empty, so no column counts as set.
std::set<std::string> ColumnsOfEveryRow(const std::vector<DataRow>& rows) {
    std::set<std::string> common;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::set<std::string> names;
        for (const DataValue& value : rows[r].values) names.insert(value.name);
        if (r == 0) {
            common = std::move(names);
        } else {
            std::erase_if(common, [&](const std::string& name) { return names.count(name) == 0; });
        }
    }
    return common;
}

// The names of the generated variables and the repeats.
std::set<std::string> GeneratedNames(const std::vector<Scenario>& scenarios) {
    std::set<std::string> generated;
    const auto note = [&](const std::vector<Variable>& vars) {
        for (const Variable& variable : vars) {
            if (variable.generator) generated.insert(variable.name);
        }
    };
    for (const Scenario& scenario : scenarios) {
        note(scenario.vars);
        for (const Step& step : scenario.steps) {
            note(step.vars);
            if (step.repeat) generated.insert(step.repeat->name);
        }
    }
    return generated;
}

// A generated value's column, "NAME" or "NAME.2" for its second draw in a
// run, gives that value: a case an exploration wrote.
bool IsGeneratedColumn(const std::set<std::string>& generated, const std::string& column) {
    // A generated name counts as it is; so does NAME.N with only digits after the last dot when
    // NAME is generated: "COUNT.2" does, "COUNT." and "COUNT.x" do not.
    if (generated.count(column) != 0) return true;
    const std::size_t dot = column.rfind('.');
    return dot != std::string::npos && dot + 1 < column.size() &&
           column.find_first_not_of("0123456789", dot + 1) == std::string::npos &&
           generated.count(column.substr(0, dot)) != 0;
}

}  // namespace

// Names must be set before the template that uses them. Number 0 checks the scenario's own
// templates; for each step after it, its vars join the known names before its templates are
// checked and its captures only after, so a step cannot use a value it captures itself.
std::vector<std::string> CheckVariables(
    const std::vector<Scenario>& scenarios, const std::vector<DataRow>& rows,
    const std::vector<std::pair<std::string, std::string>>& commandLine) {
    std::set<std::string> used;
    for (const Scenario& scenario : scenarios) {
        // Set before the first step: the scenario's vars, --var and the data's
        // columns that every row has (a CSV file's rows all have its header's;
        // a JSON row may leave a member out, and then it is no row's).
        std::set<std::string> known = ColumnsOfEveryRow(rows);
        for (const Variable& variable : scenario.vars) known.insert(variable.name);
        for (const auto& [name, text] : commandLine) known.insert(name);
        auto use = scenario.templates.begin();
        // The walk takes the templates in order, so it relies on them standing in step order, each
        // step's after those of the step before it.
        for (std::size_t number = 0; number <= scenario.steps.size(); ++number) {
            if (number > 0) {
                const Step& step = scenario.steps[number - 1];
                for (const Variable& variable : step.vars) known.insert(variable.name);
            }
            for (; use != scenario.templates.end() && use->step == number; ++use) {
                for (const std::string& name : use->names) {
                    if (known.count(name) == 0) {
                        throw UsageError(text::PathToUtf8(scenario.file) + ":" +
                                         std::to_string(use->line) + ": unknown variable \"" +
                                         name +
                                         "\": no --var, data column, \"vars\" or earlier "
                                         "capture sets it");
                    }
                    used.insert(name);
                }
            }
            if (number > 0) {
                for (const Capture& capture : scenario.steps[number - 1].captures) {
                    if (!capture.variable.empty()) known.insert(capture.variable);
                }
            }
        }
    }
    std::vector<std::string> warnings;
    std::set<std::string> told;
    const auto unused = [&](const std::string& name, const std::string& where) {
        // Each unused name is reported once, from the first place it is set: --var first, then
        // each scenario's vars, step vars and capture variables in the file's order.
        if (used.count(name) == 0 && told.insert(name).second) {
            warnings.push_back("the variable \"" + name + "\" (" + where +
                               ") is set but no template uses it");
        }
    };
    for (const auto& [name, text] : commandLine) unused(name, "--var");
    for (const Scenario& scenario : scenarios) {
        const std::string file = text::PathToUtf8(scenario.file);
        for (const Variable& variable : scenario.vars) unused(variable.name, file);
        for (const Step& step : scenario.steps) {
            for (const Variable& variable : step.vars) unused(variable.name, file);
            for (const Capture& capture : step.captures) {
                if (!capture.variable.empty()) unused(capture.variable, file);
            }
        }
    }
    // A data column passes when it names a text field, is "name", is used by a template of any
    // scenario, or holds a generated value; any other column of any row stops the run with a
    // UsageError instead of being ignored.
    const std::set<std::string> generated = GeneratedNames(scenarios);
    for (const DataRow& row : rows) {
        for (const DataValue& value : row.values) {
            // "name" names the row in the reports: it is used.
            if (FindField(value.name) || value.name == "name" || used.count(value.name) != 0 ||
                IsGeneratedColumn(generated, value.name)) {
                continue;
            }
            throw UsageError(value.at + ": unknown field \"" + value.name + "\" " + value.place +
                             ", and no scenario uses it as a variable; the fields are " +
                             ValidFields());
        }
    }
    return warnings;
}

}  // namespace tavo::scenario
