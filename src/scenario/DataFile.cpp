// Reading CSV data files.
#include "DataFile.h"

#include <algorithm>

#include "FieldReference.h"
#include "FileLine.h"
#include "SystemText.h"
#include "UsageError.h"
#include "WholeFile.h"

namespace tavo::scenario {

namespace {

struct Record {
    std::size_t line;  // where it starts
    std::vector<std::string> values;
};

class CsvParser {
  public:
    CsvParser(const std::filesystem::path& file, const std::string& text)
        : m_file(file), m_text(text) {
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

    [[noreturn]] void fail(std::size_t line, const std::string& what) const {
        throw UsageError(support::FileLineMessage(m_file, line, what));
    }

  private:
    std::string value() {
        std::string text;
        if (m_at < m_text.size() && m_text[m_at] == '"') {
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
                if (c == '\n') ++m_line;
                text += c;
            }
            if (m_at < m_text.size() && m_text[m_at] != ',' && m_text[m_at] != '\r' &&
                m_text[m_at] != '\n') {
                fail(m_line, "text after a quoted value");
            }
            return text;
        }
        while (m_at < m_text.size() && m_text[m_at] != ',' && m_text[m_at] != '\r' &&
               m_text[m_at] != '\n') {
            if (m_text[m_at] == '"') fail(m_line, "a quote inside an unquoted value");
            text += m_text[m_at++];
        }
        return text;
    }

    void endOfLine() {
        if (m_at < m_text.size() && m_text[m_at] == '\r') ++m_at;
        if (m_at < m_text.size() && m_text[m_at] == '\n') {
            ++m_at;
            ++m_line;
        }
    }

    const std::filesystem::path& m_file;
    const std::string& m_text;
    std::size_t m_at = 0;
    std::size_t m_line = 1;
};

}  // namespace

std::vector<DataRow> ReadDataFile(const std::filesystem::path& file) {
    const support::FileContents contents = support::ReadWholeFile(file);
    if (!contents || contents.bytes->empty()) {
        throw UsageError(text::PathToUtf8(file) + ": cannot read the data file, or it is empty");
    }
    const std::string& text = *contents.bytes;
    CsvParser parser(file, text);
    const std::vector<Record> records = parser.records();
    if (records.empty()) parser.fail(1, "no header of field names");
    std::vector<int> columns;
    const std::vector<std::string>& header = records.front().values;
    for (const std::string& name : header) {
        const auto id = FindField(name);
        if (!id) {
            parser.fail(
                records.front().line,
                "unknown field \"" + name + "\" in the header; the fields are " + ValidFields());
        }
        // Two columns of one field would leave one of them unused unseen.
        if (const auto earlier = std::find(columns.begin(), columns.end(), *id);
            earlier != columns.end()) {
            const auto first = static_cast<std::size_t>(earlier - columns.begin());
            parser.fail(records.front().line, "the header names field " + std::to_string(*id) +
                                                  " twice, as \"" + header[first] + "\" (column " +
                                                  std::to_string(first + 1) + ") and as \"" + name +
                                                  "\" (column " +
                                                  std::to_string(columns.size() + 1) + ")");
        }
        columns.push_back(*id);
    }
    std::vector<DataRow> rows;
    for (std::size_t r = 1; r < records.size(); ++r) {
        const Record& record = records[r];
        if (record.values.size() != columns.size()) {
            const auto counted = [](std::size_t count, const char* one, const char* many) {
                return std::to_string(count) + " " + (count == 1 ? one : many);
            };
            parser.fail(record.line,
                        "the row has " + counted(record.values.size(), "value", "values") +
                            " and the header " + counted(columns.size(), "field", "fields"));
        }
        DataRow row{r, {}};
        for (std::size_t c = 0; c < columns.size(); ++c) {
            auto value = FieldTextFromUtf8(record.values[c]);
            if (!value) parser.fail(record.line, "the row is not valid UTF-8");
            row.fields.push_back({columns[c], *std::move(value)});
        }
        rows.push_back(std::move(row));
    }
    if (rows.empty()) parser.fail(records.front().line, "a header and no rows");
    return rows;
}

}  // namespace tavo::scenario
