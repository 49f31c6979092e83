// The installation settings: the initial payment code and device key, and the
// payment library's path. Three sources, each overriding the one before: the
// file installed beside the programs, the user's own file, the environment.
// The values of paymentCode and devKey are secrets: nothing here prints them.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavo::settings {

struct Settings {
    std::optional<std::string> paymentCode;        // UTF-8
    std::optional<std::string> devKey;             // UTF-8
    std::optional<std::filesystem::path> library;  // absolute
};

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

struct SettingsSources {
    std::filesystem::path installedFile;
    std::optional<std::filesystem::path> userFile;
    EnvironmentLookup environment;
};

// The sources of this installation: the shipped tavoRelixTester.json (see
// ShippedSettingsFile), the user's settings.json in the configuration folder,
// the process environment.
SettingsSources DefaultSettingsSources();

// Reads every source; a source that is malformed or holds a bad value is
// reported in problems (with its path, and the line where there is one) and
// the others are still used.
Settings LoadSettings(const SettingsSources& sources, std::vector<std::string>& problems);

// Where the running program's own file lies.
std::filesystem::path ExecutableDirectory();

// Where an installed console keeps what it ships, as paths relative to the
// programs' folder; empty where everything ships beside the programs (the
// Windows zip).
struct InstalledLayout {
    std::filesystem::path settingsFolder;  // the shipped settings
    std::filesystem::path libraryFolder;   // the stand-in library
};

// The layout this build installs into.
InstalledLayout ThisInstallation();

// The shipped settings file of programs in programFolder: beside them (a build
// tree, the Windows zip) when it is there, else in the installation's
// settings folder (/etc/tavoRelixTester for programs in /usr/bin).
std::filesystem::path ShippedSettingsFile(const std::filesystem::path& programFolder,
                                          const InstalledLayout& layout = ThisInstallation());

// The stand-in payment library of programs in programFolder: beside them when
// it is there, else in the installation's private library folder
// (/usr/lib/tavoRelixTester for programs in /usr/bin).
std::filesystem::path DefaultLibraryPath(const std::filesystem::path& programFolder,
                                         const InstalledLayout& layout = ThisInstallation());

// The stand-in library of the running program.
std::filesystem::path DefaultLibraryPath();

}  // namespace tavo::settings
