// What each platform says of where the settings and the shipped files lie,
// defined once in posix/ and once in win32/: with ExecutableDirectory and
// ThisInstallation of Settings.h, the stand-in library's file name and the
// user's own settings file.
#pragma once

#include <filesystem>
#include <optional>

#include "Settings.h"

namespace tavo::settings {

// The stand-in library's file name: libtavoRelix.so, tavoRelix.dll.
extern const char* const kStandInLibraryFile;

// The user's settings.json in the configuration folder that the environment
// names; none when it names none.
std::optional<std::filesystem::path> UserSettingsFile(const EnvironmentLookup& environment);

}  // namespace tavo::settings
