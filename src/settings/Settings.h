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

// The sources of this installation: tavoRelixTester.json beside the running
// program, the user's settings.json in the configuration folder, the process
// environment.
SettingsSources DefaultSettingsSources();

// Reads every source; a source that is malformed or holds a bad value is
// reported in problems (with its path, and the line where there is one) and
// the others are still used.
Settings LoadSettings(const SettingsSources& sources, std::vector<std::string>& problems);

// Reads one file's text into settings, as LoadSettings reads each file; path
// is where the text came from, for the problems.
void ReadSettingsText(const std::filesystem::path& path, const std::string& text,
                      Settings& settings, std::vector<std::string>& problems);

// Where the running program's own file lies.
std::filesystem::path ExecutableDirectory();

// The stand-in payment library shipped beside the programs.
std::filesystem::path DefaultLibraryPath();

}  // namespace tavo::settings
