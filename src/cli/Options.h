// The runner's command line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Clock.h"
#include "CommandInfo.h"
#include "ConsoleStartup.h"
#include "FailurePolicy.h"
#include "FormPresets.h"
#include "SecretMasker.h"
#include "UsageError.h"

namespace tavo::cli {

struct Options {
    startup::CommandLineChoices choices;  // library, isolation, call time-out, profile
    scenario::FormPresets presets;
    std::optional<request::ClockReading> clock;
    std::optional<std::filesystem::path> transcript;
    record::SecretDisplay secrets = record::SecretDisplay::Masked;
    bool help = false;
    bool version = false;
    bool listProfiles = false;
    std::vector<const operations::CommandInfo*> commands;
    std::vector<std::filesystem::path> scenarios;                // files and folders, as given
    std::vector<std::pair<std::string, std::string>> variables;  // --var NAME=TEXT
    std::optional<std::filesystem::path> data;
    std::optional<std::filesystem::path> junit;
    scenario::FailurePolicy failures = scenario::FailurePolicy::RunEveryStep;
    // --check-library: certify the library instead of pressing commands.
    bool checkLibrary = false;
    std::optional<std::filesystem::path> report;  // the check's JSON report
    // --diff A B: compare two transcripts instead of pressing commands.
    std::optional<std::pair<std::filesystem::path, std::filesystem::path>> diff;
    std::set<std::string> ignored;  // --ignore MEMBER
    // --soak: the commands or scenarios pressed over and over, the host watched.
    bool soak = false;
    std::optional<std::uint64_t> count;     // rounds of the commands or scenarios
    std::optional<std::uint64_t> duration;  // seconds
    settings::SoakSettings soakThresholds;  // as given on the command line, over the settings
};

// Throws scenario::UsageError.
Options ParseOptions(const std::vector<std::string>& args);

// What a shell can offer as an option's value.
enum class ValueCompletion {
    None,           // the option takes no value
    Text,           // any text
    Words,          // one of the words listed
    File,           // a file's path
    Field,          // FIELD=TEXT
    FieldThenFile,  // FIELD=PATH
    Profile,        // a profile's name, as --list-profiles gives them
};

struct OptionSummary {
    std::string_view name;  // "--library"
    ValueCompletion completes;
    std::vector<std::string_view> words;
};

// Every option the parser takes, in its table's order. --version, taken only
// as the first argument, is not among them.
std::vector<OptionSummary> RunnerOptions();

// The usage text, written from the option table (OptionTable.h).
extern const char* const kUsage;

}  // namespace tavo::cli
