// The runner's manual page and bash completion against the runner's own
// tables: every option documented, every word offered accepted.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "ExitStatus.h"
#include "OptionTable.h"
#include "Options.h"

namespace {

std::string ReadText(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// roff writes a minus sign in an option's name as "\-".
std::string InRoff(std::string_view option) {
    std::string roff;
    for (const char c : option) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    return roff;
}

// The page's OPTIONS section, from its heading to the next one.
std::string OptionsSection(const std::string& page) {
    const auto start = page.find("\n.SH OPTIONS\n");
    if (start == std::string::npos) return {};
    const auto end = page.find("\n.SH ", start + 1);
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The arguments of the macro that heads the option's entry in the section: a
// .TP line, then the option's name in bold, followed by a space, a quote or
// the line's end.
std::optional<std::string> EntryHead(const std::string& section, std::string_view option) {
    const std::string name = InRoff(option);
    for (const char* macro : {".B ", ".BI ", ".BR "}) {
        const std::string head = "\n.TP\n" + std::string(macro) + name;
        for (auto at = section.find(head); at != std::string::npos;
             at = section.find(head, at + 1)) {
            const auto next = at + head.size();
            const char after = next < section.size() ? section[next] : '\n';
            if (after == ' ' || after == '\n' || after == '"') {
                const auto start = at + head.size() - name.size();
                return section.substr(start, section.find('\n', start) - start);
            }
        }
    }
    return std::nullopt;
}

bool HeadsAnEntry(const std::string& section, std::string_view option) {
    return EntryHead(section, option).has_value();
}

// A head's arguments as the reader sees them: .BI and .BR run their words
// together in alternating fonts, a quoted word keeps its spaces, and "\-" is
// a minus sign.
std::string Rendered(std::string_view arguments) {
    std::string text;
    bool quoted = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const char c = arguments[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && i + 1 < arguments.size() && arguments[i + 1] == '-') {
            text += '-';
            ++i;
        } else if (c != ' ' || quoted) {
            text += c;
        }
    }
    return text;
}

// The completion's word lists by name ("file_options"), and the words it
// offers for each option's value.
struct CompletionLists {
    std::map<std::string, std::set<std::string>> lists;
    std::map<std::string, std::string> optionWords;
};

CompletionLists ReadCompletionLists(const std::string& script) {
    CompletionLists read;
    const std::regex list(R"(^_tavoRelixCli_([a-z_]+)='([^']*)'$)", std::regex::multiline);
    for (auto it = std::sregex_iterator(script.begin(), script.end(), list);
         it != std::sregex_iterator(); ++it) {
        std::istringstream words((*it)[2]);
        std::set<std::string>& into = read.lists[(*it)[1]];
        for (std::string word; words >> word;) into.insert(word);
    }
    const std::regex optionWords(R"(\['(--[a-z-]+)'\]='([^']*)')");
    for (auto it = std::sregex_iterator(script.begin(), script.end(), optionWords);
         it != std::sregex_iterator(); ++it) {
        read.optionWords[(*it)[1]] = (*it)[2];
    }
    return read;
}

TEST(ManualPage, DocumentsEveryOptionOfTheRunner) {
    const std::string section = OptionsSection(ReadText(TAVO_RUNNER_MANUAL_PAGE));
    ASSERT_FALSE(section.empty()) << TAVO_RUNNER_MANUAL_PAGE << " has no OPTIONS section";
    for (const auto& option : tavo::cli::OptionTable()) {
        // An entry of an option with a short form is headed by the short one.
        const std::string_view first = option.alias.empty() ? option.name : option.alias;
        EXPECT_TRUE(HeadsAnEntry(section, first))
            << "the manual page " << TAVO_RUNNER_MANUAL_PAGE << " has no entry for the option "
            << option.name << ": add one under .SH OPTIONS, headed \".TP\" then \".B "
            << InRoff(first) << "\" (or \".BI " << InRoff(first)
            << " \" VALUE\"\" for one that takes a value)";
    }
}

// A manual page that shows another value than the runner takes misleads as
// much as a missing entry: --clock SECONDS for SECONDS.MMM, or a word of
// --pay-type left out.
TEST(ManualPage, HeadsEachOptionsEntryWithTheValueTheRunnerTakes) {
    const std::string section = OptionsSection(ReadText(TAVO_RUNNER_MANUAL_PAGE));
    ASSERT_FALSE(section.empty()) << TAVO_RUNNER_MANUAL_PAGE << " has no OPTIONS section";
    for (const auto& option : tavo::cli::OptionTable()) {
        SCOPED_TRACE(option.name);
        const auto head = EntryHead(section, option.alias.empty() ? option.name : option.alias);
        ASSERT_TRUE(head.has_value());
        EXPECT_EQ(Rendered(*head), tavo::cli::OptionHead(option)) << "the entry's head: " << *head;
    }
}

TEST(ManualPage, DocumentsEveryEnvironmentVariableTheUsageTextNames) {
    const std::string page = ReadText(TAVO_RUNNER_MANUAL_PAGE);
    const std::string usage = tavo::cli::kUsage;
    for (auto at = usage.find("TAVORELIX_"); at != std::string::npos;
         at = usage.find("TAVORELIX_", at + 1)) {
        const auto end = usage.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_", at);
        const std::string name = usage.substr(at, end - at);
        EXPECT_NE(page.find(".B " + name), std::string::npos) << name;
    }
}

TEST(Completion, EveryWordOfferedForAnOptionIsOneItAccepts) {
    for (const auto& option : tavo::cli::RunnerOptions()) {
        for (const std::string_view word : option.words) {
            SCOPED_TRACE(std::string(option.name) + " " + std::string(word));
            EXPECT_NO_THROW(
                tavo::cli::ParseOptions({std::string(option.name), std::string(word), "1004"}));
        }
    }
}

TEST(Completion, ListsEachOptionOfTheTableWithWhatItsValueIs) {
    const CompletionLists read = ReadCompletionLists(ReadText(TAVO_BASH_COMPLETION));
    const auto listed = [&read](const std::string& list, std::string_view option) {
        const auto found = read.lists.find(list);
        return found != read.lists.end() && found->second.count(std::string(option)) == 1;
    };
    using tavo::cli::ValueCompletion;
    const std::map<ValueCompletion, std::string> kListOf = {
        {ValueCompletion::None, "flag_options"},
        {ValueCompletion::File, "file_options"},
        {ValueCompletion::Field, "field_options"},
        {ValueCompletion::FieldThenFile, "field_file_options"},
        {ValueCompletion::Profile, "profile_options"},
    };
    for (const auto& option : tavo::cli::RunnerOptions()) {
        SCOPED_TRACE(option.name);
        EXPECT_TRUE(listed("options", option.name));
        for (const auto& [completes, list] : kListOf) {
            EXPECT_EQ(listed(list, option.name), completes == option.completes) << list;
        }
        std::string words;
        for (const std::string_view word : option.words)
            words += (words.empty() ? "" : " ") + std::string(word);
        const auto offered = read.optionWords.find(std::string(option.name));
        EXPECT_EQ(offered == read.optionWords.end() ? "" : offered->second, words);
    }
}

// The exit statuses are the runner's table (ExitStatus.h); the manual page,
// the runner's page and --help each give every status and the order in
// which they win.
TEST(ExitStatuses, TheManualPageTheRunnersPageAndTheHelpGiveEachAndTheirOrder) {
    const std::string page = ReadText(TAVO_RUNNER_MANUAL_PAGE);
    const std::string runnerPage = ReadText(TAVO_RUNNER_PAGE);
    const auto start = page.find("\n.SH EXIT STATUS\n");
    ASSERT_NE(start, std::string::npos);
    const std::string section = page.substr(start, page.find("\n.SH ", start + 1) - start);
    const auto tableStart = runnerPage.find("## Exit status\n");
    ASSERT_NE(tableStart, std::string::npos);
    const std::string table =
        runnerPage.substr(tableStart, runnerPage.find("\n## ", tableStart + 1) - tableStart);
    const std::string usage(tavo::cli::kUsage);

    std::string order;
    for (const int status : tavo::cli::kExitPrecedence) {
        SCOPED_TRACE(status);
        const std::string number = std::to_string(status);
        EXPECT_NE(section.find("\n.TP\n.B " + number + "\n"), std::string::npos);
        EXPECT_NE(table.find("\n| " + number + " | "), std::string::npos);
        EXPECT_TRUE(std::regex_search(usage, std::regex("[ \n]" + number + "[ \n]")));
        if (status == tavo::cli::kExitOk) continue;
        order += (order.empty() ? "" : ", ") + number;
    }
    const std::string wins = "the first of " + order + " wins";
    EXPECT_NE(section.find("When several apply, " + wins), std::string::npos);
    EXPECT_NE(table.find("When several apply, " + wins), std::string::npos);
    std::string flowing = usage;
    std::replace(flowing.begin(), flowing.end(), '\n', ' ');
    EXPECT_NE(flowing.find(wins), std::string::npos);
}

}  // namespace
