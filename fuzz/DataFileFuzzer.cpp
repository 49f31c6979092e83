// A CSV data file of any bytes: read, or refused with a usage error that
// names the file and one of its lines. What is read goes round: written back
// as CSV (the header by the columns' names, every value quoted) it reads as
// the same rows.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DataFile.h"
#include "InputFile.h"
#include "SystemText.h"
#include "TextConversion.h"
#include "UsageError.h"

namespace {

using namespace tavo::scenario;

// Prints what went wrong and aborts, so the fuzzer records the input as a crash.
void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Wraps text in double quotes and doubles each quote inside it, so a"b becomes "a""b".
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Needs at least one row: CheckRows refuses an empty result before calling this. The header line
// ends in CR LF and each row in LF alone, so the reread has to accept both line ends.
std::string Written(const std::vector<DataRow>& rows) {
    std::string text;
    for (const DataValue& value : rows.front().values)
        text += (text.empty() ? "" : ",") + Quoted(value.name);
    text += "\r\n";
    for (const DataRow& row : rows) {
        std::string line;
        for (const DataValue& value : row.values)
            line += (line.empty() ? "" : ",") + Quoted(value.text);
        text += line + "\n";
    }
    return text;
}

// Rows match only when they agree on number, name, value and field counts, each value's name and
// text, and each field's id and text, in order.
bool Same(const std::vector<DataRow>& a, const std::vector<DataRow>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t r = 0; r < a.size(); ++r) {
        if (a[r].number != b[r].number || a[r].fields.size() != b[r].fields.size() ||
            a[r].values.size() != b[r].values.size() || a[r].name != b[r].name)
            return false;
        for (std::size_t v = 0; v < a[r].values.size(); ++v) {
            if (a[r].values[v].name != b[r].values[v].name ||
                a[r].values[v].text != b[r].values[v].text)
                return false;
        }
        for (std::size_t f = 0; f < a[r].fields.size(); ++f) {
            if (a[r].fields[f].id != b[r].fields[f].id ||
                a[r].fields[f].text != b[r].fields[f].text) {
                return false;
            }
        }
    }
    return true;
}

// Checks that rows are numbered 1, 2, 3… and that every row has the header's lengths and field
// ids. It then writes them back to a second file and rereads it.
void CheckRows(const std::vector<DataRow>& rows, const tavo::fuzzing::InputFile& again) {
    if (rows.empty()) Fail("a data file without rows was read");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].number != r + 1) Fail("the rows are not numbered from 1");
        if (rows[r].fields.size() != rows.front().fields.size() ||
            rows[r].values.size() != rows.front().values.size())
            Fail("a row and the header differ in length");
        for (std::size_t f = 0; f < rows[r].fields.size(); ++f) {
            if (rows[r].fields[f].id != rows.front().fields[f].id)
                Fail("a row's fields differ from the header's");
        }
    }
    // The rows go to the second file, so the input's own file still holds the fuzzed bytes.
    again.write(Written(rows));
    std::vector<DataRow> reread;
    try {
        reread = ReadDataFile(again.path());
    } catch (const UsageError& error) {
        std::fprintf(stderr, "the rows written back are refused: %s\n", error.message().c_str());
        std::abort();
    }
    if (!Same(rows, reread)) Fail("the rows written back read as other rows");
}

}  // namespace

// Both files are static: made once per process and rewritten for each input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tavo::fuzzing::InputFile file("data.csv");
    static const tavo::fuzzing::InputFile again("again.csv");
    file.write(data, size);
    try {
        CheckRows(ReadDataFile(file.path()), again);
    } catch (const UsageError& error) {
        const std::string path = tavo::text::PathToUtf8(file.path());
        // Gives 0 unless the message begins "path:N: ".
        const std::size_t line = tavo::fuzzing::LineNamed(error.message(), path);
        // Only an empty file is refused without a line.
        const bool empty = size == 0 && error.message().rfind(path + ": ", 0) == 0;
        if (!empty && (line == 0 || line > tavo::fuzzing::LinesOf(
                                               {reinterpret_cast<const char*>(data), size}))) {
            std::fprintf(stderr, "usage error without a line of the file: %s\n",
                         error.message().c_str());
            std::abort();
        }
    }
    return 0;
}
