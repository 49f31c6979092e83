// The headless runner: presses commands, or runs scenario files, on the
// in-memory form and prints what the output box shows after each press.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ConsoleText.h"
#include "ExitStatus.h"
#include "Settings.h"

namespace tavo::cli {

// args excludes the program name. Returns the exit status. terminals tells
// which stream --color auto colours: none of the streams a test gives.
int RunTesterCli(const std::vector<std::string>& args, const settings::SettingsSources& sources,
                 std::ostream& out, std::ostream& err, StandardTerminals terminals = {});

}  // namespace tavo::cli
