// The headless runner: presses commands, or runs scenario files, on the
// in-memory form and prints what the output box shows after each press.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ExitStatus.h"
#include "Settings.h"

namespace tavo::cli {

// args excludes the program name. Returns the exit status.
int RunTesterCli(const std::vector<std::string>& args, const settings::SettingsSources& sources,
                 std::ostream& out, std::ostream& err);

}  // namespace tavo::cli
