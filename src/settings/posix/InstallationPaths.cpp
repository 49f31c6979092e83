// Where the settings and the shipped files lie on a POSIX system: the
// programs found through /proc, the installed layout the build names, the
// user's settings in the XDG configuration folder.
#include "PlatformPaths.h"

namespace tavo::settings {

const char* const kStandInLibraryFile = "libtavoRelix.so";

std::filesystem::path ExecutableDirectory() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
}

InstalledLayout ThisInstallation() {
    InstalledLayout layout;
#if defined(TAVO_INSTALLED_SETTINGS_FOLDER)
    layout.settingsFolder = TAVO_INSTALLED_SETTINGS_FOLDER;
#endif
#if defined(TAVO_INSTALLED_LIBRARY_FOLDER)
    layout.libraryFolder = TAVO_INSTALLED_LIBRARY_FOLDER;
#endif
    return layout;
}

std::optional<std::filesystem::path> UserSettingsFile(const EnvironmentLookup& environment) {
    if (auto config = environment("XDG_CONFIG_HOME"); config && !config->empty()) {
        return std::filesystem::path(*config) / "tavoRelixTester" / "settings.json";
    }
    if (auto home = environment("HOME"); home && !home->empty()) {
        return std::filesystem::path(*home) / ".config" / "tavoRelixTester" / "settings.json";
    }
    return std::nullopt;
}

}  // namespace tavo::settings
