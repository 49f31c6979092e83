// The headless runner: presses commands on the in-memory form and prints what
// the output box shows after each press.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "Settings.h"

namespace tavo::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitLibraryNotLoaded = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitLibraryFault = 4;

// args excludes the program name. Returns the exit status.
int RunTesterCli(const std::vector<std::string>& args, const settings::SettingsSources& sources,
                 std::ostream& out, std::ostream& err);

}  // namespace tavo::cli
