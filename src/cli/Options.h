// The runner's command line.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Clock.h"
#include "CommandInfo.h"
#include "ConsoleStartup.h"
#include "SecretMasker.h"
#include "UsageError.h"

namespace tavo::cli {

struct FieldText {
    int id;
    std::u16string text;
};

// What a run starts from before its own fields: the options' fields, payment
// method and serial mode. A scenario's settings come on top of these.
struct FormPresets {
    std::vector<FieldText> fields;
    std::optional<int> payType;  // a radio button id, or 0 for none
    std::optional<bool> autoSerialNumber;
};

enum class FailurePolicy { RunEveryStep, StopAtFirstFailure };

struct Options {
    startup::CommandLineChoices choices;  // library, isolation, call time-out, profile
    FormPresets presets;
    std::optional<request::ClockReading> clock;
    std::optional<std::filesystem::path> transcript;
    record::SecretDisplay secrets = record::SecretDisplay::Masked;
    bool help = false;
    bool listProfiles = false;
    std::vector<const operations::CommandInfo*> commands;
    std::vector<std::filesystem::path> scenarios;
    std::optional<std::filesystem::path> data;
    std::optional<std::filesystem::path> junit;
    FailurePolicy failures = FailurePolicy::RunEveryStep;
    // --check-library: certify the library instead of pressing commands.
    bool checkLibrary = false;
    std::optional<std::filesystem::path> report;  // the check's JSON report
    // --diff A B: compare two transcripts instead of pressing commands.
    std::optional<std::pair<std::filesystem::path, std::filesystem::path>> diff;
    std::set<std::string> ignored;  // --ignore MEMBER
};

// Throws UsageError.
Options ParseOptions(const std::vector<std::string>& args);

// A command by caption or button id; throws UsageError.
const operations::CommandInfo* ParseCommand(const std::string& word);

// "--pay-type"'s words: WXPay, ALIPay, YLPay, none; throws UsageError
// naming what.
int ParsePayType(const std::string& what, std::string_view value);

// What a shell can offer as an option's value.
enum class ValueCompletion {
    None,           // the option takes no value
    Text,           // any text
    Words,          // one of the words listed
    File,           // a file's path
    Field,          // FIELD=TEXT
    FieldThenFile,  // FIELD=PATH
};

struct OptionSummary {
    std::string_view name;  // "--library"
    ValueCompletion completes;
    std::vector<std::string_view> words;
};

// Every option the parser takes, in its table's order. --version, taken only
// as the first argument, is not among them.
std::vector<OptionSummary> RunnerOptions();

// The usage text.
extern const char* const kUsage;

}  // namespace tavo::cli
