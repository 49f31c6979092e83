// What --version prints: the program's name, its version and the commit it
// was built from. Toolkit-free, shared by the window and the runner.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavo::version {

// "git describe" of the sources at build time, or "unknown" when they were
// not built from a git checkout.
extern const char* const kBuildCommit;

// The version the Windows version resource carries as the file version.
[[nodiscard]] std::string_view ProgramVersion();

// One line, ending in a line feed: "tavoRelixCli 1.0.0.1 (commit 1a2b3c4)".
[[nodiscard]] std::string VersionText(std::string_view program);

}  // namespace tavo::version
