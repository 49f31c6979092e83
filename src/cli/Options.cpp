// Parsing the runner's options over their table, and the values they take.
#include "Options.h"

#include <algorithm>
#include <charconv>

#include "FieldReference.h"
#include "FormWords.h"
#include "OptionTable.h"
#include "OptionValues.h"
#include "WholeFile.h"

namespace tavo::cli {

using scenario::FieldText;
using scenario::FieldTextFromUtf8;
using scenario::FindField;
using scenario::ParseCommand;
using scenario::UsageError;
using scenario::ValidCommands;
using scenario::ValidFields;

std::optional<long long> ParseDecimal(std::string_view text) {
    long long value = 0;
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

namespace {

std::u16string DecodeUtf8Argument(std::string_view option, std::string_view field,
                                  std::string_view bytes) {
    auto text = FieldTextFromUtf8(bytes);
    if (!text) {
        throw UsageError(std::string(option) + " " + std::string(field) +
                         ": the text is not valid UTF-8");
    }
    return *std::move(text);
}

}  // namespace

FieldText ParseFieldText(std::string_view option, std::string_view value) {
    const auto equals = value.find('=');
    if (equals == std::string_view::npos) {
        throw UsageError(std::string(option) +
                         " wants FIELD=" + (option == "--set" ? "TEXT" : "PATH"));
    }
    const std::string_view field = value.substr(0, equals);
    const auto id = FindField(field);
    if (!id) {
        throw UsageError(std::string(option) + ": unknown field \"" + std::string(field) +
                         "\"; the fields are " + ValidFields());
    }
    const std::string_view rest = value.substr(equals + 1);
    if (option == "--set") return {*id, DecodeUtf8Argument(option, field, rest)};

    const support::FileContents contents = support::ReadWholeFile(std::filesystem::path(rest));
    if (!contents) {
        throw UsageError(std::string(option) + " " + std::string(field) + ": cannot read \"" +
                         std::string(rest) + "\"");
    }
    return {*id, DecodeUtf8Argument(option, field, *contents.bytes)};
}

request::ClockReading ParseClock(std::string_view value) {
    const auto dot = value.find('.');
    const auto seconds = ParseDecimal(value.substr(0, dot));
    const std::string_view millis = dot == std::string_view::npos ? "" : value.substr(dot + 1);
    const auto millisecond = millis.size() == 3 ? ParseDecimal(millis) : std::nullopt;
    if (!seconds || !millisecond) {
        throw UsageError(
            "--clock wants SECONDS.MMM, seconds since 1970 and three digits of "
            "milliseconds, such as 1505721600.045; got \"" +
            std::string(value) + "\"");
    }
    return {*seconds, static_cast<int>(*millisecond)};
}

namespace {

// A word that begins with a dash is an option, long ("--bail") or short
// ("-h"), or the "--" that ends them; a lone "-" is not.
bool IsOptionWord(const std::string& word) { return word.size() >= 2 && word.front() == '-'; }

// Whether the word is a command's caption or button id. It ends the files
// of --scenario too, so that "--scenario s.json getVersion" is refused as
// commands given with a scenario, not read as a file of that name.
bool IsCommandWord(const std::string& word) {
    try {
        (void)ParseCommand(word);
        return true;
    } catch (const UsageError&) {
        return false;
    }
}

// Whether the argument is one more value of an option of one or more.
bool IsFurtherValue(const std::string& word) { return !IsOptionWord(word) && !IsCommandWord(word); }

const OptionRow* FindOption(std::string_view name) {
    const auto table = OptionTable();
    const auto row = std::find_if(table.begin(), table.end(), [&](const OptionRow& option) {
        return option.name == name || (!option.alias.empty() && option.alias == name);
    });
    return row == table.end() ? nullptr : &*row;
}

std::string OptionList() {
    std::string list;
    for (const OptionRow& option : OptionTable()) {
        if (!list.empty()) list += ", ";
        list += option.name;
    }
    return list;
}

// The one kind of run the options ask for; throws when they ask for two.
RunKind RunAskedFor(const Options& options) {
    if (options.diff) {
        if (options.checkLibrary || !options.commands.empty() || !options.scenarios.empty()) {
            throw UsageError(
                "--diff compares two transcripts; give no commands, --scenario or "
                "--check-library with it");
        }
        return kDiffRun;
    }
    if (options.checkLibrary) {
        if (!options.commands.empty() || !options.scenarios.empty()) {
            throw UsageError(
                "--check-library presses every command itself; give no commands "
                "or --scenario with it");
        }
        return kLibraryCheckRun;
    }
    if (!options.scenarios.empty()) {
        if (!options.commands.empty()) {
            throw UsageError("give either commands or --scenario, not both");
        }
        return kScenarioRun;
    }
    return kCommandRun;
}

// Refuses an option given for a run it does not serve, in the table's order,
// and a run of no commands; --help and --list-profiles end the run before it
// starts. `given` holds a flag for each row of the table.
// A soak presses until its count or its time is up, and measures the host.
void CheckTheSoak(const Options& options) {
    if (!options.count && !options.duration) {
        throw UsageError("--soak wants --count N or --duration SECONDS");
    }
    if (options.choices.isolation == settings::Isolation::None) {
        throw UsageError(
            "--soak measures the library's host: it cannot be given with --isolation none");
    }
    if (options.jobs || options.shard || options.explore) {
        throw UsageError(
            "--soak presses in one host: give no --jobs, --shard or --explore with it");
    }
}

void CheckTheRun(const Options& options, const std::vector<bool>& given) {
    if (options.help || options.listProfiles) return;
    const RunKind run = RunAskedFor(options);
    // A soak and an exploration are runs of their own kind too, with the
    // options of the run they repeat.
    unsigned runs = run;
    if (options.soak) runs |= kSoakRun;
    if (options.explore) runs |= kExploreRun;
    const auto table = OptionTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (given[i] && (table[i].runs & runs) == 0) {
            if (table[i].needs.empty()) {
                throw UsageError(std::string(table[i].name) +
                                 " is not used by --diff, which takes only --ignore, "
                                 "--no-default-ignores, --run-a, --run-b and --show-secrets");
            }
            throw UsageError(std::string(table[i].name) + " needs " + std::string(table[i].needs));
        }
    }
    if (options.explore && options.data) {
        throw UsageError("--explore draws the values itself; give no --data with it");
    }
    if (options.explore && (options.jobs || options.shard)) {
        throw UsageError(
            "--explore runs its scenarios one by one; give no --jobs or --shard with it");
    }
    if (run == kCommandRun && options.commands.empty()) {
        throw UsageError("no command given; the commands are " + ValidCommands());
    }
    if (options.soak) CheckTheSoak(options);
}

// --help and --version (-h, -V) wherever they stand before a "--", the
// first of them; the values of the options before them are passed over, so
// that "--profile --help" names a profile.
std::optional<Options> AnsweredAtOnce(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        const std::string& word = args[i];
        const OptionRow* option = FindOption(word.substr(0, word.find('=')));
        if (option == nullptr) continue;
        const bool answers = option->name == "--help" || option->name == "--version";
        // "--help=on" is refused by the parser, as any flag given a value.
        if (answers && word.find('=') == std::string::npos) {
            Options options;
            option->apply(options, {});
            return options;
        }
        if (word.find('=') == std::string::npos) {
            i += option->takes == OptionValue::Two ? 2 : option->takes == OptionValue::None ? 0 : 1;
        }
        if (option->takes == OptionValue::OneOrMore) {
            while (i + 1 < args.size() && IsFurtherValue(args[i + 1])) ++i;
        }
    }
    return std::nullopt;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
    if (auto answered = AnsweredAtOnce(args)) return *std::move(answered);
    Options options;
    std::vector<bool> given(OptionTable().size());
    bool onlyCommands = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string word = args[i];
        // Every command is a caption or a number: a word that begins with a
        // dash is an option, long ("--bail") or short ("-h").
        if (onlyCommands || word.size() < 2 || word.front() != '-') {
            options.commands.push_back(ParseCommand(word));
            continue;
        }
        if (word == "--") {
            onlyCommands = true;
            continue;
        }
        std::vector<std::string> values;
        if (const auto equals = word.find('='); equals != std::string::npos) {
            values.push_back(word.substr(equals + 1));
            word.resize(equals);
        }
        const OptionRow* option = FindOption(word);
        if (option == nullptr) {
            throw UsageError("unknown option \"" + word + "\"; the options are " + OptionList());
        }
        if (option->takes == OptionValue::None && !values.empty()) {
            throw UsageError(word + " takes no value");
        }
        if (option->takes != OptionValue::None && values.empty()) {
            if (i + 1 == args.size()) throw UsageError(word + " wants a value");
            values.push_back(args[++i]);
        }
        if (option->takes == OptionValue::Two) {
            if (i + 1 == args.size()) throw UsageError(word + " wants two files");
            values.push_back(args[++i]);
        }
        if (option->takes == OptionValue::OneOrMore) {
            while (i + 1 < args.size() && IsFurtherValue(args[i + 1])) values.push_back(args[++i]);
        }
        option->apply(options, values);
        given[static_cast<std::size_t>(option - OptionTable().data())] = true;
    }
    CheckTheRun(options, given);
    return options;
}

}  // namespace tavo::cli
