// A data file for scenario runs: a CSV file, a header of columns then one
// row of their texts per run, or a JSON array of objects, one per run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "FormPresets.h"

namespace tavo::scenario {

// A column's value in a row: a variable of the column's name.
struct DataValue {
    std::string name;
    std::string text;  // UTF-8; a number's or a boolean's JSON text
    // For a column that names no field: where to say so, "FILE:LINE", and
    // where it stands ("in the header", "in row 2").
    std::string at;
    std::string place;
};

struct DataRow {
    std::size_t number;             // counted from 1, the header not counted
    std::vector<FieldText> fields;  // the columns that name a field
    std::vector<DataValue> values;  // every column, in the file's order
    std::string name;               // the column "name", when there is one
};

// RFC 4180 CSV in UTF-8 (a byte order mark is skipped): fields separated by
// commas, quoted with '"' where they hold a comma, a quote or a line break.
// A file whose name ends in ".json" is a JSON array of objects whose members
// are strings, numbers or booleans. Throws UsageError naming the file, the
// line and what is wrong.
std::vector<DataRow> ReadDataFile(const std::filesystem::path& file);

}  // namespace tavo::scenario
