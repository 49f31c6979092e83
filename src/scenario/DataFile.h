// A CSV data file for scenario runs: a header of fields, then one row of
// their texts per run.
#pragma once

#include <filesystem>
#include <vector>

#include "FormPresets.h"

namespace tavo::scenario {

struct DataRow {
    std::size_t number;  // counted from 1, the header not counted
    std::vector<FieldText> fields;
};

// RFC 4180 CSV in UTF-8 (a byte order mark is skipped): fields separated by
// commas, quoted with '"' where they hold a comma, a quote or a line break.
// Throws UsageError naming the file, the line and what is wrong.
std::vector<DataRow> ReadDataFile(const std::filesystem::path& file);

}  // namespace tavo::scenario
