// The runner's option table against the parser made from it: each option
// takes the values its row says, and serves only the runs its row names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OptionTable.h"
#include "Options.h"
#include "TranscriptDiff.h"

namespace {

using tavo::cli::OptionValue;

// What the parser tells of the arguments, or "" when it takes them.
std::string Refusal(const std::vector<std::string>& args) {
    // Only UsageError is caught, so any other exception escapes and fails the calling test instead
    // of reading as a refusal. An empty string means the parser accepted the arguments.
    try {
        (void)tavo::cli::ParseOptions(args);
    } catch (const tavo::scenario::UsageError& error) {
        return error.message();
    }
    return "";
}

// Each head, as OptionHead renders it, must open a line of the usage text: a newline and two
// spaces before it, and a space or a newline after it. A match that only begins a longer word
// therefore does not count.
TEST(OptionTable, EachOptionHeadsAnEntryOfTheUsageTextWithTheValueItTakes) {
    const std::string usage = tavo::cli::kUsage;
    for (const auto& option : tavo::cli::OptionTable()) {
        const std::string head = "\n  " + tavo::cli::OptionHead(option);
        SCOPED_TRACE(head);
        const auto at = usage.find(head);
        ASSERT_NE(at, std::string::npos) << usage;
        // at() throws if the head ends the text, and the thrown exception fails the test.
        const char after = usage.at(at + head.size());
        EXPECT_TRUE(after == ' ' || after == '\n') << "followed by '" << after << "'";
    }
}

// Each kind of value has its own wrong form: a flag written with "=on", a one-value option left
// last with nothing after it, and a two-value option given no value and then only one.
TEST(OptionTable, AnOptionRefusesToGoWithoutItsValuesAndAFlagRefusesOne) {
    for (const auto& option : tavo::cli::OptionTable()) {
        const std::string name(option.name);
        SCOPED_TRACE(name);
        switch (option.takes) {
            case OptionValue::None:
                EXPECT_EQ(Refusal({name + "=on", "getVersion"}), name + " takes no value");
                break;
            case OptionValue::One:
                // The option comes after a command and stands last, so the parser runs out of
                // arguments while looking for its value.
                EXPECT_EQ(Refusal({"getVersion", name}), name + " wants a value");
                break;
            case OptionValue::Two:
                EXPECT_EQ(Refusal({name}), name + " wants a value");
                // With a single value the message changes from wanting a value to wanting two
                // files, so a half-given pair is told apart from an empty one.
                EXPECT_EQ(Refusal({name, "a.jsonl"}), name + " wants two files");
                break;
            // An option of one or more values gives the same message as a one-value option when
            // nothing follows it.
            case OptionValue::OneOrMore:
                EXPECT_EQ(Refusal({"getVersion", name}), name + " wants a value");
                break;
        }
    }
}

// A shell's glob gives --scenario many files: it takes every argument up to
// the next option or command, and may be given again.
TEST(OptionTable, AnOptionOfOneOrMoreValuesTakesThemUpToTheNextOption) {
    const struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> scenarios;
    } kCases[] = {
        {"one", {"--scenario", "a.json"}, {"a.json"}},
        {"three, then an option",
         {"--scenario", "a.json", "b.json", "c", "--bail"},
         {"a.json", "b.json", "c"}},
        {"after \"=\"", {"--scenario=a.json", "b.json"}, {"a.json", "b.json"}},
        {"given twice", {"--scenario", "a.json", "--bail", "--scenario", "d/"}, {"a.json", "d/"}},
        {"a lone dash is a value", {"--scenario", "-", "a.json"}, {"-", "a.json"}},
    };
    // The parsed scenario paths are compared as strings in order. This proves that every value is
    // taken and that a repeated option appends rather than replaces: "--scenario a.json --bail
    // --scenario d/" yields a.json, then d/.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto options = tavo::cli::ParseOptions(c.args);
        std::vector<std::string> scenarios;
        for (const auto& file : options.scenarios) scenarios.push_back(file.string());
        EXPECT_EQ(scenarios, c.scenarios);
    }
    // A plain word such as "c" is taken as another scenario, but a command name or a number is
    // read as a command. Either one here must end in the conflict message, not in an extra
    // scenario file.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--scenario", "a.json", "getVersion"},
          std::vector<std::string>{"--scenario", "a.json", "1025"}}) {
        EXPECT_EQ(Refusal(args), "give either commands or --scenario, not both") << args.back();
    }
}

// As the conventions have it: the help and the version, long or short, are
// answered wherever they stand, whatever else the line holds, the first of
// them winning; after "--" or as an option's value they are not theirs.
TEST(OptionTable, HelpAndVersionAreAnsweredWhereverTheyStand) {
    // Neither covers both outcomes the parser may give: it takes the line with neither flag set,
    // or it refuses the line.
    enum class Asked { Help, Version, Neither };
    const struct Case {
        const char* name;
        std::vector<std::string> args;
        Asked asked;
    } kCases[] = {
        {"--help alone", {"--help"}, Asked::Help},
        {"-h after a command", {"getVersion", "-h"}, Asked::Help},
        {"--version after a command", {"getVersion", "--version"}, Asked::Version},
        {"-V after an unknown option", {"--no-such-option", "-V"}, Asked::Version},
        {"the first of the two", {"--help", "--version"}, Asked::Help},
        {"the first of the two, short", {"-V", "-h"}, Asked::Version},
        {"a profile named like it", {"--profile", "--help", "getVersion"}, Asked::Neither},
        {"after --", {"--", "--help"}, Asked::Neither},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        try {
            const auto options = tavo::cli::ParseOptions(c.args);
            EXPECT_EQ(options.help, c.asked == Asked::Help);
            EXPECT_EQ(options.version, c.asked == Asked::Version);
        } catch (const tavo::scenario::UsageError& error) {
            EXPECT_EQ(c.asked, Asked::Neither) << error.message();
        }
    }
    // rfind with position 0 checks only that the message begins with the unknown-option text. "-x"
    // is neither help nor version, so the line must be refused.
    EXPECT_EQ(Refusal({"-x", "getVersion"}).rfind("unknown option \"-x\"", 0), 0u);
}

// Each run with the options that serve only some runs, and the runs that
// cannot go together; "" where the parser takes the arguments.
TEST(OptionTable, AnOptionIsTakenOnlyInTheRunsItServesAndSaysWhatItNeeds) {
    struct Run {
        const char* name;
        std::vector<std::string> args;
    };
    const Run kCommands{"commands", {"getVersion"}};
    const Run kScenarios{"scenarios", {"--scenario", "s.json"}};
    const Run kLibraryCheck{"library check", {"--check-library"}};
    const Run kDiff{"diff", {"--diff", "a.jsonl", "b.jsonl"}};
    const Run kSoak{"soak", {"--soak", "--count", "3", "getVersion"}};
    const Run kHelp{"help", {"--help", "getVersion"}};
    const Run kProfiles{"profile list", {"--list-profiles"}};
    // Case holds a reference to one of the Runs above. They are declared first, so they outlive
    // the kCases array that refers to them.
    struct Case {
        std::vector<std::string> option;
        const Run& run;
        std::string told;
    };
    // The suffix shared by every option that serves only scenario runs.
    const std::string needsScenario = " needs a --scenario";
    const Case kCases[] = {
        {{"--data", "rows.csv"}, kCommands, "--data" + needsScenario},
        {{"--data", "rows.csv"}, kScenarios, ""},
        {{"--data", "rows.csv"}, kLibraryCheck, "--data" + needsScenario},
        {{"--data", "rows.csv"}, kDiff, "--data" + needsScenario},
        {{"--bail"}, kCommands, "--bail" + needsScenario},
        {{"--bail"}, kScenarios, ""},
        {{"--bail"}, kLibraryCheck, "--bail" + needsScenario},
        {{"--bail"}, kDiff, "--bail" + needsScenario},
        {{"--junit", "r.xml"}, kCommands, "--junit needs a --scenario or --check-library"},
        {{"--junit", "r.xml"}, kScenarios, ""},
        {{"--junit", "r.xml"}, kLibraryCheck, ""},
        {{"--junit", "r.xml"}, kDiff, "--junit needs a --scenario or --check-library"},
        {{"--html", "r.html"}, kCommands, "--html needs a --scenario or --check-library"},
        {{"--html", "r.html"}, kScenarios, ""},
        {{"--html", "r.html"}, kLibraryCheck, ""},
        {{"--html", "r.html"}, kDiff, "--html needs a --scenario or --check-library"},
        {{"--html", "r.html"}, kSoak, ""},
        {{"--junit", "r.xml"}, kSoak, ""},
        {{"--report", "r.json"}, kCommands, "--report needs --check-library, --explore or --soak"},
        {{"--report", "r.json"}, kScenarios, "--report needs --check-library, --explore or --soak"},
        {{"--report", "r.json"}, kLibraryCheck, ""},
        {{"--report", "r.json"}, kDiff, "--report needs --check-library, --explore or --soak"},
        {{"--ignore", "time"}, kCommands, "--ignore needs --diff"},
        {{"--ignore", "time"}, kScenarios, "--ignore needs --diff"},
        {{"--ignore", "time"}, kLibraryCheck, "--ignore needs --diff"},
        {{"--ignore", "time"}, kDiff, ""},
        {{"--ignore", "refunds[].amount"}, kDiff, ""},
        {{"--no-default-ignores"}, kDiff, ""},
        {{"--no-default-ignores"}, kCommands, "--no-default-ignores needs --diff"},
        {{"--run-a", "-2", "--run-b", "1"}, kDiff, ""},
        {{"--run-a", "-2"}, kScenarios, "--run-a needs --diff"},
        {{"--run-b", "1"}, kLibraryCheck, "--run-b needs --diff"},
        {{"--show-secrets"}, kDiff, ""},
        {{"--report", "r.json", "--ignore", "time"}, kHelp, ""},
        {{"--report", "r.json", "--ignore", "time"}, kProfiles, ""},
        {{"getVersion"}, kScenarios, "give either commands or --scenario, not both"},
        {{"getVersion"},
         kLibraryCheck,
         "--check-library presses every command itself; give no commands or --scenario with it"},
        {{"--scenario", "s.json"},
         kLibraryCheck,
         "--check-library presses every command itself; give no commands or --scenario with it"},
        {{"getVersion"},
         kDiff,
         "--diff compares two transcripts; give no commands, --scenario or --check-library "
         "with it"},
        {{"--scenario", "s.json"},
         kDiff,
         "--diff compares two transcripts; give no commands, --scenario or --check-library "
         "with it"},
        {{"--check-library"},
         kDiff,
         "--diff compares two transcripts; give no commands, --scenario or --check-library "
         "with it"},
    };
    // The option goes before the run's own arguments. For example, {"--bail"} with kDiff gives
    // "--bail --diff a.jsonl b.jsonl", which must be refused with "--bail needs a --scenario". An
    // empty told means the line must be accepted.
    for (const Case& c : kCases) {
        std::vector<std::string> args = c.option;
        args.insert(args.end(), c.run.args.begin(), c.run.args.end());
        // The trace prints the full argument list, so a failing case shows exactly what was
        // parsed.
        SCOPED_TRACE(std::string(c.run.name) + ": " + testing::PrintToString(args));
        EXPECT_EQ(Refusal(args), c.told);
    }
}

// A diff reads two files: an option of the runs that press is no part of
// it, and is refused by name rather than passed over.
TEST(OptionTable, ADiffRefusesEveryOptionItDoesNotUseByName) {
    // Each of these options serves only the runs that press commands, and each has a value the
    // parser would otherwise accept.
    const std::vector<std::vector<std::string>> kOptions = {
        {"--set", "paymentAmount=1"},  {"--library", "lib.so"},     {"--isolation", "none"},
        {"--call-timeout", "5"},       {"--pay-type", "WXPay"},     {"--auto-sn", "off"},
        {"--clock", "1505721600.045"}, {"--transcript", "t.jsonl"}, {"--profile", "nope"},
    };
    for (const std::vector<std::string>& option : kOptions) {
        std::vector<std::string> args = option;
        // The diff's own arguments come after the option, so the refusal must be about the option
        // and not about a missing or extra transcript.
        args.insert(args.end(), {"--diff", "a.jsonl", "b.jsonl"});
        SCOPED_TRACE(testing::PrintToString(args));
        // The message names the refused option first and then lists the five options a diff does
        // take. It must be the same for every option in the list.
        EXPECT_EQ(Refusal(args), option.front() +
                                     " is not used by --diff, which takes only --ignore, "
                                     "--no-default-ignores, --run-a, --run-b and --show-secrets");
    }
}

// The usage text names every member a diff leaves out unless asked, so
// that a reader of --help knows what was not compared.
TEST(OptionTable, TheUsageTextListsTheMembersADiffIgnoresByDefault) {
    std::string usage = tavo::cli::kUsage;
    // The help's lines joined again as one text.
    for (auto at = usage.find("\n "); at != std::string::npos; at = usage.find("\n ", at)) {
        const auto end = usage.find_first_not_of(' ', at + 1);
        usage.replace(at, end - at, " ");
    }
    // The entry runs from the first mention of the option to the end of its joined line.
    const auto from = usage.find("--no-default-ignores");
    ASSERT_NE(from, std::string::npos);
    const std::string entry = usage.substr(from, usage.find('\n', from) - from);
    // The members are joined with ", " in table order, so the usage text must name them in that
    // same order and with that separator, for instance "a, b, c".
    std::string listed;
    for (const std::string_view member : tavo::conformance::kDefaultIgnored) {
        if (!listed.empty()) listed += ", ";
        listed += member;
    }
    EXPECT_NE(entry.find(listed), std::string::npos) << entry;
}

}  // namespace
