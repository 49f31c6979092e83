// The runner's manual page and bash completion against the runner's own
// tables: every option documented, every word offered accepted.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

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

// Whether an entry of the section is headed by the option: a .TP line, then
// the option's name in bold, followed by a space, a quote or the line's end.
bool HeadsAnEntry(const std::string& section, std::string_view option) {
    const std::string name = InRoff(option);
    for (const char* macro : {".B ", ".BI ", ".BR "}) {
        const std::string head = "\n.TP\n" + std::string(macro) + name;
        for (auto at = section.find(head); at != std::string::npos;
             at = section.find(head, at + 1)) {
            const auto next = at + head.size();
            const char after = next < section.size() ? section[next] : '\n';
            if (after == ' ' || after == '\n' || after == '"') return true;
        }
    }
    return false;
}

TEST(ManualPage, DocumentsEveryOptionOfTheRunner) {
    const std::string section = OptionsSection(ReadText(TAVO_RUNNER_MANUAL_PAGE));
    ASSERT_FALSE(section.empty()) << TAVO_RUNNER_MANUAL_PAGE << " has no OPTIONS section";
    auto options = tavo::cli::RunnerOptions();
    options.push_back({"--version", tavo::cli::ValueCompletion::None, {}});
    for (const auto& option : options) {
        EXPECT_TRUE(HeadsAnEntry(section, option.name))
            << "the manual page " << TAVO_RUNNER_MANUAL_PAGE << " has no entry for the option "
            << option.name << ": add one under .SH OPTIONS, headed \".TP\" then \".B "
            << InRoff(option.name) << "\" (or \".BI " << InRoff(option.name)
            << " \" VALUE\"\" for one that takes a value)";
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

}  // namespace
