// What is checked of a scenario run as a whole before anything is pressed:
// the scenario files a folder holds, and that every template names a
// variable that is set by the time it is expanded.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "DataFile.h"
#include "Scenario.h"

namespace tavo::scenario {

// The files given, each folder replaced by its *.json files, found in its
// subfolders too, in the byte order of their paths. Throws UsageError for
// a folder that holds none.
std::vector<std::filesystem::path> ScenarioFiles(const std::vector<std::filesystem::path>& given);

// Throws UsageError "FILE:LINE: ..." for a template that names a variable
// nothing sets before it (the command line's, the data's, the scenario's
// and its steps' "vars", and the captures of the steps before), and for a
// data column that names no field and that no scenario uses. Gives a
// warning for each variable that is set and never used.
std::vector<std::string> CheckVariables(
    const std::vector<Scenario>& scenarios, const std::vector<DataRow>& rows,
    const std::vector<std::pair<std::string, std::string>>& commandLine);

}  // namespace tavo::scenario
