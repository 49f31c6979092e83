// The installation settings: the initial payment code and device key, the
// payment library's path, how the library is run, the transcript file and the
// profiles (named sets of field values). Three sources, each
// overriding the one before: the file installed beside the programs, the user's own file, the
// environment. The values of paymentCode and devKey are secrets, in a profile
// too: nothing here prints them, nor any other value of a profile.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::settings {

// Where the library runs: in a host process of its own, or in the console.
enum class Isolation { Process, None };

// "process" or "none", as the settings and the command line say it.
std::optional<Isolation> ParseIsolation(std::string_view text);

// One field's value in a profile: the text field (its id, whether the file
// named it by id or by name) and the text as the file holds it, UTF-8.
struct ProfileValue {
    int fieldId;
    std::string text;
};

// A named set of field values, applied over the initial texts.
struct Profile {
    std::vector<ProfileValue> values;  // in field id order, each field once
};

// The soak run's thresholds as the settings give them, each a number; the
// runner's options win over them, and the defaults, with why they were
// chosen, live with the verdicts (src/soak/SoakVerdicts.h).
struct SoakSettings {
    std::optional<double> warmUpPresses;
    std::optional<double> leakBytesPerPress;
    std::optional<double> leakBytes;
    std::optional<double> slowdownFactor;
    std::optional<double> steadyGrowth;
};

struct Settings {
    std::optional<std::string> paymentCode;        // UTF-8
    std::optional<std::string> devKey;             // UTF-8
    std::optional<std::filesystem::path> library;  // absolute
    // Where every press is recorded, one JSON line each; absolute.
    std::optional<std::filesystem::path> transcript;
    std::optional<Isolation> isolation;
    std::optional<int> callTimeoutSeconds;  // 0: no limit
    // By name; a later source's profile replaces an earlier one of that name whole.
    std::map<std::string, Profile> profiles;
    // The profile TAVORELIX_PROFILE chooses.
    std::optional<std::string> profile;
    SoakSettings soak;
};

inline constexpr int kMaxCallTimeoutSeconds = 86400 * 365;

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

// Reads one file's text into settings, as LoadSettings reads each file; path
// is where the text came from, for the problems.
void ReadSettingsText(const std::filesystem::path& path, const std::string& text,
                      Settings& settings, std::vector<std::string>& problems);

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

// A file the running program ships in the private library folder, such as
// the library's host program: beside the programs when it is there, else in
// the installation's private library folder.
std::filesystem::path PrivateFilePath(const std::string& name);

}  // namespace tavo::settings
