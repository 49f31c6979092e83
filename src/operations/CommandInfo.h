// The command table's rows: what a recording, a scenario or an option names a
// command by, without the commands' own composing and sending.
#pragma once

#include <span>
#include <string_view>

#include "EntryPoints.h"

namespace tavo::operations {

class TesterCommands;

// One row per command button: the single list that the window, the runner
// and the tests dispatch through.
struct CommandInfo {
    std::string_view caption;
    int buttonId;
    paylib::Entry entry;
    void (TesterCommands::*run)();
};

std::span<const CommandInfo> CommandTable();
const CommandInfo* FindCommandByCaption(std::string_view caption);
const CommandInfo* FindCommandByButtonId(int buttonId);

}  // namespace tavo::operations
