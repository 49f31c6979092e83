// The user's pages' tables of the fields (docs/runner.md) and of the
// library's entries (docs/library.md), read back and checked against the
// form, the window's labels, the requests the commands send and the entry
// table, so that the user's guide cannot drift from the program; and the
// README's few options against the runner's page, which lists them all.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Clock.h"
#include "ControlIds.h"
#include "DialogTemplates.h"
#include "EntryPoints.h"
#include "FakePaymentLibrary.h"
#include "FormControls.h"
#include "FormInitialisation.h"
#include "MemoryForm.h"
#include "TesterCommands.h"
#include "TextConversion.h"

namespace tavo {
namespace {

using Row = std::vector<std::string>;

// A page of the documentation, by its path in the source tree.
std::string ReadPage(const std::string& page) {
    std::ifstream in(TAVO_SOURCE_DIR "/" + page, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The body rows of the table whose header line is given, cells trimmed.
std::vector<Row> TableRows(const std::string& page, const std::string& header) {
    std::vector<Row> rows;
    const auto start = page.find("\n" + header + "\n");
    if (start == std::string::npos) return rows;
    std::istringstream lines(page.substr(start + header.size() + 2));
    std::string line;
    std::getline(lines, line);  // the separator
    while (std::getline(lines, line) && line.starts_with("|")) {
        Row row;
        std::istringstream cells(line.substr(1));
        std::string cell;
        while (std::getline(cells, cell, '|')) row.push_back(Trim(cell));
        rows.push_back(row);
    }
    return rows;
}

std::u16string FromUtf8(const std::string& text) { return text::Utf8ToUtf16(text).value(); }

// The field table shows a text as a code span, "(empty)", a setting's name, or a
// code span and a repeated one ("`订订\` and 125 × `订`").
std::u16string InitialTextOf(const std::string& cell, const form::InitialFieldTexts& settings) {
    if (cell == "(empty)") return u"";
    if (cell == "the `paymentCode` setting") return settings.paymentCode;
    if (cell == "the `devKey` setting") return settings.devKey;
    std::smatch match;
    if (std::regex_match(cell, match, std::regex("`([^`]*)`"))) return FromUtf8(match[1]);
    if (std::regex_match(cell, match, std::regex("`([^`]*)` and ([0-9]+) × `([^`]*)`"))) {
        std::u16string text = FromUtf8(match[1]);
        for (int i = std::stoi(match[2]); i > 0; --i) text += FromUtf8(match[3]);
        return text;
    }
    ADD_FAILURE() << "an initial value the test cannot read: " << cell;
    return u"";
}

// The window's label of a field: the nearest label to its left on its line.
std::string LabelOf(int fieldId) {
    using framework::DialogItemTemplate;
    const auto items = ui::MainDialogTemplate().items;
    const DialogItemTemplate* field = nullptr;
    for (const DialogItemTemplate& item : items) {
        if (item.id == fieldId) field = &item;
    }
    if (!field) return "";
    const DialogItemTemplate* best = nullptr;
    for (const DialogItemTemplate& item : items) {
        if (framework::KindOf(item) != framework::ItemKind::TextLabel) continue;
        const bool sameLine = item.y < field->y + field->cy && field->y < item.y + item.cy;
        // Some labels reach a little under their field: what counts is where they begin.
        if (!sameLine || item.x >= field->x) continue;
        if (!best || item.x > best->x) best = &item;
    }
    if (!best) return "";
    std::string label = text::Utf16ToUtf8(best->text);
    const std::string colon = "：";  // the labels end in a full-width colon
    if (label.ends_with(colon)) label.resize(label.size() - colon.size());
    return label;
}

// The groups of commands that the field table's "What it feeds" names.
const std::map<std::string, std::vector<std::string>>& CommandGroups() {
    static const std::map<std::string, std::vector<std::string>> groups{
        {"the payments",
         {"merchantScanPay", "customerScanPay", "customerScanPayA", "merchantScanPaySyncA",
          "customerScanPaySyncA"}},
        {"the merchant-scan payments", {"merchantScanPay", "merchantScanPaySyncA"}},
        {"the order queries", {"orderQuery", "orderQueryA", "orderQuerySyncA"}},
        {"the refunds", {"Refund", "RefundSyncA"}},
        {"the revokes", {"revoke", "revokeA", "revokeSyncA"}},
    };
    return groups;
}

bool SendsRequest(paylib::Entry entry) {
    return paylib::InfoOf(entry).argument == paylib::Argument::Request;
}

// The members named in a "What it feeds" cell, by command caption.
std::map<std::string, std::set<std::string>> FedMembers(const std::string& cell) {
    std::map<std::string, std::set<std::string>> fed;
    std::string groups = "every request";
    for (const auto& [group, commands] : CommandGroups()) groups += "|" + group;
    const std::regex phrase("`(\\w+)` of (" + groups + ")");
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), phrase);
         it != std::sregex_iterator(); ++it) {
        const std::string member = (*it)[1];
        const std::string group = (*it)[2];
        if (group == "every request") {
            for (const auto& command : operations::CommandTable()) {
                if (SendsRequest(command.entry)) fed[std::string(command.caption)].insert(member);
            }
            continue;
        }
        const auto found = CommandGroups().find(group);
        if (found == CommandGroups().end()) {
            ADD_FAILURE() << "an unknown group of commands: " << group;
            continue;
        }
        for (const std::string& caption : found->second) fed[caption].insert(member);
    }
    return fed;
}

// The request's members whose value is the marker, in either width.
std::set<std::string> MembersHolding(const test_support::RecordedCall& call,
                                     const std::string& marker) {
    std::string request = call.narrowRequest;
    for (char16_t unit : call.wideRequest) request += unit < 0x80 ? static_cast<char>(unit) : '?';
    std::set<std::string> members;
    const std::regex member("\"(\\w+)\" : \"" + marker + "\"");
    for (auto it = std::sregex_iterator(request.begin(), request.end(), member);
         it != std::sregex_iterator(); ++it) {
        members.insert((*it)[1]);
    }
    return members;
}

class RunnerPageFieldTable : public testing::Test {
  protected:
    void SetUp() override {
        m_rows = TableRows(ReadPage("docs/runner.md"),
                           "| Id | Name | Label on the window (meaning) | "
                           "What it feeds | Initial value |");
        ASSERT_FALSE(m_rows.empty()) << "the field table is missing from docs/runner.md";
        for (const Row& row : m_rows) ASSERT_EQ(row.size(), 5u) << row[0];
    }
    std::vector<Row> m_rows;
};

TEST_F(RunnerPageFieldTable, ListsEveryTextFieldWithItsNameInIdOrder) {
    std::vector<std::string> expected;
    for (const form::ControlInfo& control : form::FormControls()) {
        if (form::IsTextField(control.kind))
            expected.push_back(std::to_string(control.id) + " `" + std::string(control.name) + "`");
    }
    std::vector<std::string> listed;
    for (const Row& row : m_rows) listed.push_back(row[0] + " " + row[1]);
    EXPECT_EQ(listed, expected);
}

TEST_F(RunnerPageFieldTable, ShowsEachFieldsLabelAsTheWindowDoes) {
    for (const Row& row : m_rows) {
        SCOPED_TRACE(row[0]);
        const int id = std::stoi(row[0]);
        if (id == form::id::kOutput) {
            EXPECT_EQ(row[2], "(the output box)");
            continue;
        }
        std::smatch match;
        ASSERT_TRUE(std::regex_match(row[2], match, std::regex("(\\S+) \\(([^)]+)\\)")))
            << "the label and its meaning in brackets: " << row[2];
        EXPECT_EQ(match[1].str(), LabelOf(id));
    }
}

TEST_F(RunnerPageFieldTable, GivesTheInitialStateOfTheForm) {
    const form::InitialFieldTexts settings{u"setting-code", u"setting-key"};
    form::MemoryForm form;
    form::InitialiseForm(form, settings);
    for (const Row& row : m_rows) {
        SCOPED_TRACE(row[0]);
        const int id = std::stoi(row[0]);
        EXPECT_EQ(text::Utf16ToUtf8(form.GetDlgItemText(id)),
                  text::Utf16ToUtf8(InitialTextOf(row[4], settings)));
    }
}

// Each field, set to a text of its own, must turn up in exactly the members
// the table names, of exactly the commands it names, and nowhere else.
TEST_F(RunnerPageFieldTable, NamesEveryRequestMemberAFieldFeeds) {
    for (const Row& row : m_rows) {
        SCOPED_TRACE(row[0]);
        const int id = std::stoi(row[0]);
        const auto fed = FedMembers(row[3]);
        const std::string marker = "marker" + row[0];
        for (const auto& command : operations::CommandTable()) {
            if (!SendsRequest(command.entry)) continue;
            SCOPED_TRACE(std::string(command.caption));
            form::MemoryForm form;
            form::InitialiseForm(form, {u"908172", u"key"});
            // The merchant order number field is sent as it is only when
            // the automatic serial number is off.
            form.CheckDlgButton(form::id::kAutoSerialNumber, 0);
            form.SetDlgItemText(id, FromUtf8(marker));
            test_support::FakePaymentLibrary library;
            request::FixedClock clock({1505721600, 45});
            operations::TesterCommands commands(form, library, clock);
            (commands.*command.run)();
            ASSERT_FALSE(library.calls().empty());
            const auto expected = fed.find(std::string(command.caption));
            EXPECT_EQ(MembersHolding(library.lastCall(), marker),
                      expected != fed.end() ? expected->second : std::set<std::string>{});
        }
    }
}

TEST(LibraryPageEntryTable, ListsTheFifteenEntriesAsTheConsoleBindsThem) {
    const auto rows =
        TableRows(ReadPage("docs/library.md"), "| Ordinal | Entry | Button | C signature | Text |");
    ASSERT_FALSE(rows.empty()) << "the entry table is missing from docs/library.md";
    std::string expected;
    for (const paylib::EntryInfo& info : paylib::kEntries) {
        const bool wide = info.width == paylib::TextWidth::Utf16;
        const std::string type = wide ? "WideChar" : "char";
        const std::string argument =
            info.argument == paylib::Argument::None ? "void" : "const " + type + "* request";
        int button = 0;
        for (const auto& command : operations::CommandTable()) {
            if (command.entry == info.entry) button = command.buttonId;
        }
        expected += "| " + std::to_string(info.ordinal) + " | `" + std::string(info.name) + "` | " +
                    std::to_string(button) + " | `const " + type + "* CALL " +
                    std::string(info.name) + "(" + argument + ")` | " +
                    (wide ? "UTF-16" : "code page 936") + " |\n";
    }
    std::string listed;
    for (const Row& row : rows) {
        listed += "|";
        for (const std::string& cell : row) listed += " " + cell + " |";
        listed += "\n";
    }
    EXPECT_EQ(listed, expected) << "the entry table of docs/library.md should read:\n" << expected;
}

// A row as the reader sees it: a link's text stays, where it points goes,
// since the README and docs/ reach the same heading by different paths.
std::string WithoutLinkTargets(const Row& row) {
    std::string line;
    for (const std::string& cell : row) line += "| " + cell + " ";
    return std::regex_replace(line, std::regex("\\]\\([^)]*\\)"), "]");
}

TEST(ReadmeOptionTable, EachOptionIsARowOfTheRunnersPage) {
    const std::string header = "| Option | Meaning |";
    const auto shown = TableRows(ReadPage("README.md"), header);
    const auto all = TableRows(ReadPage("docs/runner.md"), header);
    ASSERT_FALSE(shown.empty()) << "the README shows no options";
    ASSERT_GT(all.size(), shown.size()) << "docs/runner.md lists fewer options than the README";
    std::set<std::string> listed;
    for (const Row& row : all) listed.insert(WithoutLinkTargets(row));
    for (const Row& row : shown) {
        EXPECT_TRUE(listed.contains(WithoutLinkTargets(row)))
            << "the README's row of " << row[0] << " differs from docs/runner.md's";
    }
}

}  // namespace
}  // namespace tavo
