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

// --shard K/N: the K-th (from 1) of N shares of a suite's runs.
struct Shard {
    int index = 1;
    int count = 1;
};

// --color: whether the outcome words are coloured; Auto colours them on a
// terminal unless NO_COLOR is set to any text.
enum class ColourChoice { Auto, Always, Never };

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
    std::optional<std::filesystem::path> html;  // --html: the page of the runs or the check
    scenario::FailurePolicy failures = scenario::FailurePolicy::RunEveryStep;
    // --jobs N: the scenario runs in N workers at once; one by one without it.
    std::optional<int> jobs;
    std::optional<Shard> shard;
    // --check-library: certify the library instead of pressing commands.
    bool checkLibrary = false;
    std::optional<std::filesystem::path> report;  // the check's JSON report
    // --diff A B: compare two transcripts instead of pressing commands.
    std::optional<std::pair<std::filesystem::path, std::filesystem::path>> diff;
    // --explore N: each scenario N times with drawn values, the first
    // failure shrunk; --seed repeats an exploration, --explore-out keeps its
    // smallest failing case as a data file.
    std::optional<std::size_t> explore;
    std::optional<std::uint64_t> seed;
    std::optional<std::filesystem::path> exploreOut;
    // --quiet: no output box on standard output; the steps, the totals and
    // every error still go to standard error.
    bool quiet = false;
    ColourChoice colour = ColourChoice::Auto;
    std::set<std::string> ignored;  // --ignore MEMBER|PATH
    bool defaultIgnores = true;     // cleared by --no-default-ignores
    // --run-a, --run-b: which run of each file; the last when not given.
    std::optional<std::string> runA;
    std::optional<std::string> runB;
    // --soak: the commands or scenarios pressed over and over, the host watched.
    bool soak = false;
    std::optional<std::uint64_t> count;     // rounds of the commands or scenarios
    std::optional<std::uint64_t> duration;  // seconds
    settings::SoakSettings soakThresholds;  // as given on the command line, over the settings
    // --threads K: after each press of a soak, K threads of the host call
    // the same entry at once; nothing for no drill.
    std::optional<std::size_t> threads;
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
