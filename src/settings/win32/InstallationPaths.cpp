// Where the settings and the shipped files lie on Windows: everything ships
// beside the programs, whose folder the module's own file name gives, and
// the user's settings live under %APPDATA%.
#include <windows.h>

#include <string>

#include "PlatformPaths.h"

namespace tavo::settings {

const char* const kStandInLibraryFile = "tavoRelix.dll";

std::filesystem::path ExecutableDirectory() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::filesystem::path(buffer).parent_path();
}

InstalledLayout ThisInstallation() { return {}; }

std::optional<std::filesystem::path> UserSettingsFile(const EnvironmentLookup& environment) {
    if (auto appData = environment("APPDATA"); appData && !appData->empty()) {
        return std::filesystem::path(*appData) / "tavoRelixTester" / "settings.json";
    }
    return std::nullopt;
}

}  // namespace tavo::settings
