// Settings from the environment and paths as UTF-8 text, the same on every
// platform: Windows keeps both in UTF-16, which the narrow C functions would
// squeeze through the ANSI code page.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tavo::simulator {

// The variable's value as a path; nothing when it is unset or empty.
std::optional<std::filesystem::path> PathFromEnvironment(const char* name);

}  // namespace tavo::simulator
