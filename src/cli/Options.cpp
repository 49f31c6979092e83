// Parsing the runner's options.
#include "Options.h"

#include <algorithm>
#include <charconv>

#include "ControlIds.h"
#include "FieldReference.h"
#include "WholeFile.h"

namespace tavo::cli {

const char* const kUsage =
    "Usage: tavoRelixCli [OPTION]... COMMAND...\n"
    "       tavoRelixCli [OPTION]... --scenario FILE...\n"
    "       tavoRelixCli [OPTION]... --check-library\n"
    "       tavoRelixCli --diff A.jsonl B.jsonl [--ignore MEMBER]...\n"
    "Press each COMMAND of the tavoRelixTester form in order, on one form that\n"
    "starts in its initial state, and print the output box after each press.\n"
    "A COMMAND is a button caption (such as orderQueryA) or a button id (such as 1025).\n"
    "A FIELD is a field id (such as 1007) or its name (such as paymentAmount).\n"
    "\n"
    "Options:\n"
    "  --library PATH        the payment library (default: the library setting,\n"
    "                        else the stand-in beside the programs)\n"
    "  --isolation process|none\n"
    "                        run the library in a host process of its own (the\n"
    "                        default), or inside this program\n"
    "  --call-timeout SECONDS\n"
    "                        stop a hosted library that has not answered a call\n"
    "                        within SECONDS (default 300; 0 waits for ever)\n"
    "  --set FIELD=TEXT      set FIELD to TEXT (UTF-8) before the first press\n"
    "  --set-file FIELD=PATH set FIELD to the file's bytes, read as UTF-8, exactly\n"
    "  --pay-type WXPay|ALIPay|YLPay|none\n"
    "                        the payment method; none leaves all three clear\n"
    "  --auto-sn on|off      tick or clear \"generate the merchant order number\"\n"
    "  --clock SECONDS.MMM   a fixed clock: seconds since 1970 UTC and exactly three\n"
    "                        digits of milliseconds, for example 1505721600.045\n"
    "  --transcript FILE     append one JSON line per press (default: the\n"
    "                        transcript setting): command, ordinal, called,\n"
    "                        requestEncoding, request, answer, answerText,\n"
    "                        answerBytes, merchantOrderNo, messageBoxes, warnings,\n"
    "                        micros, fault, and scenario and step in scenario runs\n"
    "  --profile NAME        fill the fields from the settings' profile NAME, after\n"
    "                        the settings and before --set (default:\n"
    "                        TAVORELIX_PROFILE)\n"
    "  --list-profiles       print the names of the settings' profiles, one a line\n"
    "  --show-secrets        do not mask the device key and the payment code\n"
    "  --scenario FILE       run a scenario file (repeatable; each on a fresh form)\n"
    "  --data FILE.csv       run every scenario once per row; the header names fields\n"
    "  --bail                stop at the first failed step\n"
    "  --junit FILE          write a JUnit XML report of the scenario runs, or of\n"
    "                        the library check\n"
    "  --check-library       press each of the fifteen commands once with the form's\n"
    "                        values (real test transactions: use a test platform)\n"
    "                        and check each entry: bound, answers, own storage,\n"
    "                        stable, text, JSON, survives; prints a table\n"
    "  --report FILE         write the library check as JSON\n"
    "  --diff A.jsonl B.jsonl\n"
    "                        compare two transcripts press by press: command,\n"
    "                        request, answer member by member\n"
    "  --ignore MEMBER       leave MEMBER out of the comparison at any depth\n"
    "                        (repeatable; merchantTradeSN, time, platformOrderNo)\n"
    "  --help                show this text\n"
    "  --version             (as the first argument) print the version and the\n"
    "                        commit it was built from\n"
    "\n"
    "Message boxes are printed on standard error as \"message box: TEXT\", warnings\n"
    "as \"warning: TEXT\".\n"
    "Exit status: 0 when every press ran and every expectation held, 1 when the\n"
    "payment library could not be loaded (each press then shows why), 2 for a\n"
    "usage error, 3 when a scenario's step failed, a library check failed or the\n"
    "two transcripts differ, 4 when the library crashed,\n"
    "ended its process or ran out of time in a press (the presses after it still\n"
    "run, each on the library started anew). A library check exits 1 when the\n"
    "library cannot be loaded at all, and a check of a library that crashes exits 3.\n";

namespace {

std::string ValidCommands() {
    std::string list;
    for (const auto& command : operations::CommandTable()) {
        if (!list.empty()) list += ", ";
        list += std::string(command.caption) + " (" + std::to_string(command.buttonId) + ")";
    }
    return list;
}

std::optional<long long> ParseDecimal(std::string_view text) {
    long long value = 0;
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::u16string DecodeUtf8Argument(std::string_view option, std::string_view field,
                                  std::string_view bytes) {
    auto text = FieldTextFromUtf8(bytes);
    if (!text) {
        throw UsageError(std::string(option) + " " + std::string(field) +
                         ": the text is not valid UTF-8");
    }
    return *std::move(text);
}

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

struct OptionInfo {
    const char* name;
    enum class Takes { Value, Nothing, TwoValues } takes;
};
constexpr OptionInfo kOptions[] = {
    {"--library", OptionInfo::Takes::Value},
    {"--isolation", OptionInfo::Takes::Value},
    {"--call-timeout", OptionInfo::Takes::Value},
    {"--set", OptionInfo::Takes::Value},
    {"--set-file", OptionInfo::Takes::Value},
    {"--pay-type", OptionInfo::Takes::Value},
    {"--auto-sn", OptionInfo::Takes::Value},
    {"--clock", OptionInfo::Takes::Value},
    {"--transcript", OptionInfo::Takes::Value},
    {"--show-secrets", OptionInfo::Takes::Nothing},
    {"--scenario", OptionInfo::Takes::Value},
    {"--data", OptionInfo::Takes::Value},
    {"--bail", OptionInfo::Takes::Nothing},
    {"--junit", OptionInfo::Takes::Value},
    {"--help", OptionInfo::Takes::Nothing},
    {"--profile", OptionInfo::Takes::Value},
    {"--list-profiles", OptionInfo::Takes::Nothing},
    {"--check-library", OptionInfo::Takes::Nothing},
    {"--report", OptionInfo::Takes::Value},
    {"--diff", OptionInfo::Takes::TwoValues},
    {"--ignore", OptionInfo::Takes::Value},
};

// What a shell may offer after an option, where there is more to offer than
// any text; every other option's value is free text. The words are those the
// option's parsing accepts.
struct OptionCompletion {
    const char* name;
    ValueCompletion completes;
    std::vector<std::string_view> words;
};
const OptionCompletion kOptionCompletions[] = {
    {"--library", ValueCompletion::File, {}},
    {"--isolation", ValueCompletion::Words, {"process", "none"}},
    {"--set", ValueCompletion::Field, {}},
    {"--set-file", ValueCompletion::FieldThenFile, {}},
    {"--pay-type", ValueCompletion::Words, {"WXPay", "ALIPay", "YLPay", "none"}},
    {"--auto-sn", ValueCompletion::Words, {"on", "off"}},
    {"--transcript", ValueCompletion::File, {}},
    {"--scenario", ValueCompletion::File, {}},
    {"--data", ValueCompletion::File, {}},
    {"--junit", ValueCompletion::File, {}},
    {"--report", ValueCompletion::File, {}},
    {"--diff", ValueCompletion::File, {}},
};

std::string OptionList() {
    std::string list;
    for (const OptionInfo& option : kOptions) {
        if (!list.empty()) list += ", ";
        list += option.name;
    }
    return list;
}

void ApplyFlag(Options& options, const std::string& word) {
    if (word == "--help") {
        options.help = true;
    } else if (word == "--list-profiles") {
        options.listProfiles = true;
    } else if (word == "--show-secrets") {
        options.secrets = record::SecretDisplay::Shown;
    } else if (word == "--check-library") {
        options.checkLibrary = true;
    } else {
        options.failures = FailurePolicy::StopAtFirstFailure;
    }
}

void ApplyValue(Options& options, const std::string& word, const std::string& value) {
    if (word == "--library") {
        options.choices.library = std::filesystem::path(value);
    } else if (word == "--isolation") {
        options.choices.isolation = settings::ParseIsolation(value);
        if (!options.choices.isolation) {
            throw UsageError("--isolation wants process or none; got \"" + value + "\"");
        }
    } else if (word == "--call-timeout") {
        const auto seconds = ParseDecimal(value);
        if (!seconds || *seconds > settings::kMaxCallTimeoutSeconds) {
            throw UsageError("--call-timeout wants a whole number of seconds from 0 to " +
                             std::to_string(settings::kMaxCallTimeoutSeconds) + "; got \"" + value +
                             "\"");
        }
        options.choices.callTimeoutSeconds = static_cast<int>(*seconds);
    } else if (word == "--set" || word == "--set-file") {
        options.presets.fields.push_back(ParseFieldText(word, value));
    } else if (word == "--pay-type") {
        options.presets.payType = ParsePayType("--pay-type", value);
    } else if (word == "--auto-sn") {
        if (value != "on" && value != "off") {
            throw UsageError("--auto-sn wants on or off; got \"" + value + "\"");
        }
        options.presets.autoSerialNumber = value == "on";
    } else if (word == "--clock") {
        options.clock = ParseClock(value);
    } else if (word == "--profile") {
        if (value.empty()) throw UsageError("--profile wants a profile's name");
        options.choices.profile = value;
    } else if (word == "--transcript") {
        options.transcript = std::filesystem::path(value);
    } else if (word == "--scenario") {
        options.scenarios.emplace_back(value);
    } else if (word == "--data") {
        options.data = std::filesystem::path(value);
    } else if (word == "--report") {
        options.report = std::filesystem::path(value);
    } else if (word == "--ignore") {
        if (value.empty()) throw UsageError("--ignore wants a member name");
        options.ignored.insert(value);
    } else {
        options.junit = std::filesystem::path(value);
    }
}

}  // namespace

std::vector<OptionSummary> RunnerOptions() {
    std::vector<OptionSummary> options;
    for (const OptionInfo& option : kOptions) {
        OptionSummary summary{option.name, ValueCompletion::None, {}};
        if (option.takes == OptionInfo::Takes::Value) {
            summary.completes = ValueCompletion::Text;
            for (const OptionCompletion& completion : kOptionCompletions) {
                if (summary.name != completion.name) continue;
                summary.completes = completion.completes;
                summary.words = completion.words;
            }
        }
        options.push_back(std::move(summary));
    }
    return options;
}

int ParsePayType(const std::string& what, std::string_view value) {
    if (value == "WXPay") return form::id::kWxPay;
    if (value == "ALIPay") return form::id::kAliPay;
    if (value == "YLPay") return form::id::kYlPay;
    if (value == "none") return 0;
    throw UsageError(what + " wants WXPay, ALIPay, YLPay or none; got \"" + std::string(value) +
                     "\"");
}

const operations::CommandInfo* ParseCommand(const std::string& word) {
    const operations::CommandInfo* command = operations::FindCommandByCaption(word);
    if (command == nullptr) {
        if (const auto id = ParseDecimal(word); id && *id <= 0x7FFFFFFF) {
            command = operations::FindCommandByButtonId(static_cast<int>(*id));
        }
    }
    if (command == nullptr) {
        throw UsageError("unknown command \"" + word + "\"; the commands are " + ValidCommands());
    }
    return command;
}

Options ParseOptions(const std::vector<std::string>& args) {
    Options options;
    bool onlyCommands = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string word = args[i];
        if (onlyCommands || word.size() < 2 || word.compare(0, 2, "--") != 0) {
            options.commands.push_back(ParseCommand(word));
            continue;
        }
        if (word == "--") {
            onlyCommands = true;
            continue;
        }
        std::optional<std::string> value;
        if (const auto equals = word.find('='); equals != std::string::npos) {
            value = word.substr(equals + 1);
            word.resize(equals);
        }
        const auto* option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                          [&](const OptionInfo& o) { return word == o.name; });
        if (option == std::end(kOptions)) {
            throw UsageError("unknown option \"" + word + "\"; the options are " + OptionList());
        }
        if (option->takes == OptionInfo::Takes::Nothing) {
            if (value) throw UsageError(word + " takes no value");
            ApplyFlag(options, word);
            continue;
        }
        if (!value) {
            if (i + 1 == args.size()) throw UsageError(word + " wants a value");
            value = args[++i];
        }
        if (option->takes == OptionInfo::Takes::TwoValues) {
            if (i + 1 == args.size()) throw UsageError(word + " wants two files");
            if (options.diff) throw UsageError(word + " is given more than once");
            options.diff = {std::filesystem::path(*value), std::filesystem::path(args[++i])};
            continue;
        }
        ApplyValue(options, word, *value);
    }
    if (options.help || options.listProfiles) return options;
    if (options.diff) {
        if (options.checkLibrary || !options.commands.empty() || !options.scenarios.empty()) {
            throw UsageError(
                "--diff compares two transcripts; give no commands, --scenario or "
                "--check-library with it");
        }
        if (options.report) throw UsageError("--report needs --check-library");
        if (options.junit) throw UsageError("--junit needs a --scenario or --check-library");
        return options;
    }
    if (!options.ignored.empty()) throw UsageError("--ignore needs --diff");
    if (options.checkLibrary) {
        if (!options.commands.empty() || !options.scenarios.empty()) {
            throw UsageError(
                "--check-library presses every command itself; give no commands "
                "or --scenario with it");
        }
        if (options.data) throw UsageError("--data needs a --scenario");
        if (options.failures == FailurePolicy::StopAtFirstFailure) {
            throw UsageError("--bail needs a --scenario");
        }
        return options;
    }
    if (options.report) throw UsageError("--report needs --check-library");
    if (!options.scenarios.empty() && !options.commands.empty()) {
        throw UsageError("give either commands or --scenario, not both");
    }
    if (options.scenarios.empty()) {
        if (options.data) throw UsageError("--data needs a --scenario");
        if (options.junit) throw UsageError("--junit needs a --scenario or --check-library");
        if (options.failures == FailurePolicy::StopAtFirstFailure) {
            throw UsageError("--bail needs a --scenario");
        }
    }
    if (options.commands.empty() && options.scenarios.empty()) {
        throw UsageError("no command given; the commands are " + ValidCommands());
    }
    return options;
}

}  // namespace tavo::cli
