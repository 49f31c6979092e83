// Reading data files: CSV, and JSON arrays of rows.
#include "DataFile.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "FieldReference.h"
#include "FileLine.h"
#include "JsonText.h"
#include "SystemText.h"
#include "UsageError.h"
#include "WholeFile.h"

namespace tavo::scenario {

namespace {

// One CSV record and the line it starts on; a quoted value may span line feeds, so a record's line
// can be well past the count of records before it.
struct Record {
    std::size_t line;  // where it starts
    std::vector<std::string> values;
};

// Keeps references to the path and the text, so both must outlive the parser; m_at only moves
// forward, and m_line counts the line feeds passed.
class CsvParser {
  public:
    CsvParser(const std::filesystem::path& file, const std::string& text)
        : m_file(file), m_text(text) {
        // Skips a UTF-8 byte order mark so that the first header name does not begin with it; a
        // text shorter than three bytes simply does not match.
        if (m_text.compare(0, 3, "\xEF\xBB\xBF") == 0) m_at = 3;
    }

    std::vector<Record> records() {
        std::vector<Record> all;
        while (m_at < m_text.size()) {
            Record record{m_line, {}};
            for (;;) {
                record.values.push_back(value());
                if (m_at < m_text.size() && m_text[m_at] == ',') {
                    ++m_at;
                    continue;
                }
                break;
            }
            endOfLine();
            // A blank line, such as a final one, holds no record.
            if (record.values.size() > 1 || !record.values.front().empty()) {
                all.push_back(std::move(record));
            }
        }
        return all;
    }

    // Public so that ReadDataFile reports header and row errors in the same FILE:LINE form; being
    // [[noreturn]], callers need no code after it.
    [[noreturn]] void fail(std::size_t line, const std::string& what) const {
        throw UsageError(support::FileLineMessage(m_file, line, what));
    }

  private:
    // A quoted value ends at a lone quote, a doubled quote stands for one quote, and line feeds
    // inside it are kept and counted. Example: "say ""hi""" gives say "hi". An unquoted value runs
    // to a comma, CR, LF or the end.
    std::string value() {
        std::string text;
        if (m_at < m_text.size() && m_text[m_at] == '"') {
            // An unclosed quote is reported at the line where it opened, not at the end of the
            // file.
            const std::size_t startLine = m_line;
            ++m_at;
            for (;;) {
                if (m_at >= m_text.size()) fail(startLine, "a quoted value is never closed");
                const char c = m_text[m_at++];
                if (c == '"') {
                    if (m_at < m_text.size() && m_text[m_at] == '"') {
                        text += '"';
                        ++m_at;
                        continue;
                    }
                    break;
                }
                // Counting here keeps the lines of later records and errors right.
                if (c == '\n') ++m_line;
                text += c;
            }
            // Only a comma, a line end or the end of the text may follow a closing quote: "a"b
            // fails.
            if (m_at < m_text.size() && m_text[m_at] != ',' && m_text[m_at] != '\r' &&
                m_text[m_at] != '\n') {
                fail(m_line, "text after a quoted value");
            }
            return text;
        }
        while (m_at < m_text.size() && m_text[m_at] != ',' && m_text[m_at] != '\r' &&
               m_text[m_at] != '\n') {
            // A quote may only open a value: a"b fails.
            if (m_text[m_at] == '"') fail(m_line, "a quote inside an unquoted value");
            text += m_text[m_at++];
        }
        return text;
    }

    // Takes CRLF, LF or a lone CR; only a line feed advances m_line.
    void endOfLine() {
        if (m_at < m_text.size() && m_text[m_at] == '\r') ++m_at;
        if (m_at < m_text.size() && m_text[m_at] == '\n') {
            ++m_at;
            ++m_line;
        }
    }

    const std::filesystem::path& m_file;
    const std::string& m_text;
    // Byte offset of the next unread character.
    std::size_t m_at = 0;
    // Counted from 1, as error messages show it.
    std::size_t m_line = 1;
};

// Compares the extension without regard to case, so "rows.JSON" is read as JSON and "rows.jsonl"
// as CSV.
bool IsJsonFile(const std::filesystem::path& file) {
    std::string extension = text::PathToUtf8(file.extension());
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".json";
}

// The rows of a JSON data file: an array of objects of strings, numbers
// and booleans, each number and boolean by its text as written.
std::vector<DataRow> JsonRows(const std::filesystem::path& file, const std::string& text) {
    // "FILE:LINE" of the offset into the text.
    const auto lineAt = [&](std::ptrdiff_t offset) {
        return text::PathToUtf8(file) + ":" +
               std::to_string(support::LineOfOffset(
                   text, static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, offset))));
    };
    const auto fail = [&](std::ptrdiff_t offset, const std::string& what) {
        throw UsageError(support::FileLineMessage(
            file,
            support::LineOfOffset(text,
                                  static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, offset))),
            what));
    };
    // Strict JSON, as the scenarios are read; a key given twice is told below.
    constexpr support::JsonRules kDataJson{support::JsonComments::Skipped,
                                           support::JsonTrailingCommas::Refused,
                                           support::JsonRoot::ObjectOrArray,
                                           support::JsonDuplicateKeys::LastOneKept,
                                           support::JsonAfterValue::NothingButBlanks,
                                           support::JsonByteOrderMark::Refused};
    // The rules keep the last of a duplicate key, so duplicates are found separately below.
    support::JsonReading reading = support::ReadJson(text, kDataJson);
    if (!reading.value) {
        if (reading.error.failure == support::JsonFailure::GaveUp) fail(0, "nested too deeply");
        if (reading.error.report.empty()) fail(0, "not valid JSON");
        fail(static_cast<std::ptrdiff_t>(reading.error.offset), reading.error.message);
    }
    // Scans the raw text, since the parsed value has already lost the earlier duplicate; the error
    // is placed at the second occurrence and names both lines.
    if (const auto twice = support::FirstDuplicateName(text)) {
        fail(static_cast<std::ptrdiff_t>(twice->second),
             "the member \"" + twice->name + "\" is given twice in one row, at lines " +
                 std::to_string(support::LineOfOffset(text, twice->first)) + " and " +
                 std::to_string(support::LineOfOffset(text, twice->second)));
    }
    const Json::Value root = *std::move(reading.value);
    if (!root.isArray())
        fail(root.getOffsetStart(), "the data must be an array of objects, one a run");
    if (root.empty()) fail(root.getOffsetStart(), "an empty array: no rows");
    std::vector<DataRow> rows;
    // Rows are numbered from 1 in the array's order.
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
        const Json::Value& object = root[i];
        const std::string place = "in row " + std::to_string(i + 1);
        if (!object.isObject())
            fail(object.getOffsetStart(), "row " + std::to_string(i + 1) + " is not an object");
        // JsonCpp iterates an object's members by name, so they are sorted by their offset in the
        // text to give values in the file's order.
        std::vector<std::pair<std::string, const Json::Value*>> members;
        for (auto it = object.begin(); it != object.end(); ++it)
            members.emplace_back(it.name(), &*it);
        std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
            return a.second->getOffsetStart() < b.second->getOffsetStart();
        });
        DataRow row{i + 1, {}, {}, {}};
        for (const auto& [name, value] : members) {
            std::string valueText;
            // A string is taken decoded; a number or boolean keeps its exact source text, so 1.50
            // stays "1.50" rather than becoming 1.5. Null, arrays and objects are refused.
            if (value->isString()) {
                valueText = value->asString();
            } else if (value->isNumeric() || value->isBool()) {
                const auto start = static_cast<std::size_t>(value->getOffsetStart());
                valueText =
                    text.substr(start, static_cast<std::size_t>(value->getOffsetLimit()) - start);
            } else {
                fail(value->getOffsetStart(), "the member \"" + name + "\" " + place +
                                                  " must be a string, a number or a boolean");
            }
            // Each value is checked as UTF-8 on its conversion to field text.
            auto wide = FieldTextFromUtf8(valueText);
            if (!wide)
                fail(value->getOffsetStart(), "the member \"" + name + "\" is not valid UTF-8");
            // Only members naming a field enter fields; every member enters values, placed at its
            // own line and "in row N".
            if (const auto id = FindField(name)) row.fields.push_back({*id, *std::move(wide)});
            if (name == "name") row.name = valueText;
            row.values.push_back(
                {name, std::move(valueText), lineAt(value->getOffsetStart()), place});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

// An unreadable file and an empty one get the same error. By extension it is read as JSON, or else
// as CSV whose first record is the header.
std::vector<DataRow> ReadDataFile(const std::filesystem::path& file) {
    const support::FileContents contents = support::ReadWholeFile(file);
    if (!contents || contents.bytes->empty()) {
        throw UsageError(text::PathToUtf8(file) + ": cannot read the data file, or it is empty");
    }
    const std::string& text = *contents.bytes;
    if (IsJsonFile(file)) return JsonRows(file, text);
    CsvParser parser(file, text);
    const std::vector<Record> records = parser.records();
    // A file of only blank lines reaches here with no records.
    if (records.empty()) parser.fail(1, "no header of field names");
    // A column that names no field is a variable only; the plan refuses it
    // when no scenario uses it, as a misspelt field.
    std::vector<std::optional<int>> columns;
    const std::vector<std::string>& names = records.front().values;
    for (const std::string& name : names) {
        const std::optional<int> id = FindField(name);
        // Two columns of one field would leave one of them unused unseen.
        if (const auto earlier = std::find(columns.begin(), columns.end(), id);
            id && earlier != columns.end()) {
            const auto first = static_cast<std::size_t>(earlier - columns.begin());
            parser.fail(records.front().line, "the header names field " + std::to_string(*id) +
                                                  " twice, as \"" + names[first] + "\" (column " +
                                                  std::to_string(first + 1) + ") and as \"" + name +
                                                  "\" (column " +
                                                  std::to_string(columns.size() + 1) + ")");
        }
        columns.push_back(id);
    }
    // Every CSV value is placed at the header's line, "in the header", since a column's name
    // stands there.
    const std::string header = text::PathToUtf8(file) + ":" + std::to_string(records.front().line);
    std::vector<DataRow> rows;
    // Starting at 1 skips the header, so the first data row is row 1.
    for (std::size_t r = 1; r < records.size(); ++r) {
        const Record& record = records[r];
        // Every row must have exactly as many values as the header has columns.
        if (record.values.size() != columns.size()) {
            // Chooses singular or plural: "1 value", "3 values".
            const auto counted = [](std::size_t count, const char* one, const char* many) {
                return std::to_string(count) + " " + (count == 1 ? one : many);
            };
            parser.fail(record.line,
                        "the row has " + counted(record.values.size(), "value", "values") +
                            " and the header " + counted(columns.size(), "field", "fields"));
        }
        DataRow row{r, {}, {}, {}};
        for (std::size_t c = 0; c < columns.size(); ++c) {
            auto value = FieldTextFromUtf8(record.values[c]);
            if (!value) parser.fail(record.line, "the row is not valid UTF-8");
            if (columns[c]) row.fields.push_back({*columns[c], *std::move(value)});
            row.values.push_back({names[c], record.values[c], header, "in the header"});
            if (names[c] == "name") row.name = record.values[c];
        }
        rows.push_back(std::move(row));
    }
    // A header followed only by blank lines also ends here.
    if (rows.empty()) parser.fail(records.front().line, "a header and no rows");
    return rows;
}

}  // namespace tavo::scenario
