// A scenario file: fields to set, then steps that press, wait, check the
// answer and copy values from it into the form.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CommandInfo.h"
#include "Expectation.h"
#include "FormPresets.h"

namespace tavo::operations {
struct CommandInfo;
}

namespace tavo::scenario {

struct Capture {
    int field;
    ValuePath path;
};

struct Retry {
    std::vector<Expectation> until;
    int times = 1;
    double intervalSeconds = 0;
};

struct Step {
    std::string name;
    std::vector<FieldText> fields;
    const operations::CommandInfo* press = nullptr;  // null: the step only sets fields or waits
    std::vector<Expectation> expect;
    std::vector<Capture> captures;
    std::optional<Retry> retry;
    double waitSeconds = 0;
};

struct Scenario {
    std::string name;
    FormPresets presets;
    std::vector<Step> steps;
};

// Reads and checks the whole file; throws UsageError naming the file, the
// line and what is wrong.
Scenario ReadScenario(const std::filesystem::path& file);

}  // namespace tavo::scenario
