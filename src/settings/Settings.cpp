// Reading the installation settings.
#include "Settings.h"

#include <json/json.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tavo::settings {

namespace {

constexpr const char* kPaymentCodeKey = "paymentCode";
constexpr const char* kDevKeyKey = "devKey";
constexpr const char* kLibraryKey = "library";

int LineOfOffset(const std::string& text, std::ptrdiff_t offset) {
    int line = 1;
    for (std::ptrdiff_t i = 0; i < offset && i < static_cast<std::ptrdiff_t>(text.size()); ++i) {
        if (text[static_cast<std::size_t>(i)] == '\n') ++line;
    }
    return line;
}

std::string Where(const std::filesystem::path& path, const std::string& text,
                  std::ptrdiff_t offset) {
    return path.string() + ":" + std::to_string(LineOfOffset(text, offset)) + ": ";
}

void ReadFile(const std::filesystem::path& path, Settings& settings,
              std::vector<std::string>& problems) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return;  // every file is optional
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        problems.push_back(path.string() + ": cannot be read");
        return;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    const std::string text = contents.str();

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The classic reader reports each error with its offset, from which the line is told.
    Json::Reader reader(Json::Features::strictMode());
#pragma GCC diagnostic pop
    Json::Value root;
    if (!reader.parse(text, root, false)) {
        // The first error is the one to fix; later ones mostly follow from it.
        const auto errors = reader.getStructuredErrors();
        problems.push_back(errors.empty() ? path.string() + ": not valid JSON"
                                          : Where(path, text, errors.front().offset_start) +
                                                errors.front().message);
        return;
    }
    // The classic reader stops after the first value; the rest must be blank.
    const auto rest =
        text.find_first_not_of(" \t\r\n", static_cast<std::size_t>(root.getOffsetLimit()));
    if (rest != std::string::npos) {
        problems.push_back(Where(path, text, static_cast<std::ptrdiff_t>(rest)) +
                           "text after the settings object");
        return;
    }
    if (!root.isObject()) {
        problems.push_back(path.string() + ": the settings must be a JSON object");
        return;
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string key = it.name();
        const Json::Value& value = *it;
        if (key != kPaymentCodeKey && key != kDevKeyKey && key != kLibraryKey) {
            problems.push_back(Where(path, text, value.getOffsetStart()) + "unknown setting \"" +
                               key + "\"");
            continue;
        }
        if (!value.isString()) {
            problems.push_back(Where(path, text, value.getOffsetStart()) + "the setting \"" + key +
                               "\" must be a string");
            continue;
        }
        if (key == kPaymentCodeKey) {
            settings.paymentCode = value.asString();
        } else if (key == kDevKeyKey) {
            settings.devKey = value.asString();
        } else {
            // A relative library path is taken from the settings file's folder,
            // never from wherever the console happens to be started.
            settings.library = (path.parent_path() / value.asString()).lexically_normal();
        }
    }
}

std::optional<std::string> ProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace

std::filesystem::path ExecutableDirectory() {
#if defined(_WIN32)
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
#else
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
#endif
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

namespace {

// The file beside the programs when it is there or there is no installed
// place for it; else the installed one, where a missing file is then told.
std::filesystem::path BesideOrInstalled(const std::filesystem::path& programFolder,
                                        const std::filesystem::path& installedFolder,
                                        const std::filesystem::path& name) {
    const std::filesystem::path beside = programFolder / name;
    std::error_code error;
    if (installedFolder.empty() || std::filesystem::exists(beside, error)) return beside;
    return (programFolder / installedFolder / name).lexically_normal();
}

}  // namespace

std::filesystem::path ShippedSettingsFile(const std::filesystem::path& programFolder,
                                          const InstalledLayout& layout) {
    return BesideOrInstalled(programFolder, layout.settingsFolder, "tavoRelixTester.json");
}

std::filesystem::path DefaultLibraryPath(const std::filesystem::path& programFolder,
                                         const InstalledLayout& layout) {
#if defined(_WIN32)
    return BesideOrInstalled(programFolder, layout.libraryFolder, "tavoRelix.dll");
#else
    return BesideOrInstalled(programFolder, layout.libraryFolder, "libtavoRelix.so");
#endif
}

std::filesystem::path DefaultLibraryPath() { return DefaultLibraryPath(ExecutableDirectory()); }

SettingsSources DefaultSettingsSources() {
    SettingsSources sources;
    sources.installedFile = ShippedSettingsFile(ExecutableDirectory());
    sources.environment = ProcessEnvironment;
#if defined(_WIN32)
    if (auto appData = ProcessEnvironment("APPDATA"); appData && !appData->empty()) {
        sources.userFile = std::filesystem::path(*appData) / "tavoRelixTester" / "settings.json";
    }
#else
    if (auto config = ProcessEnvironment("XDG_CONFIG_HOME"); config && !config->empty()) {
        sources.userFile = std::filesystem::path(*config) / "tavoRelixTester" / "settings.json";
    } else if (auto home = ProcessEnvironment("HOME"); home && !home->empty()) {
        sources.userFile =
            std::filesystem::path(*home) / ".config" / "tavoRelixTester" / "settings.json";
    }
#endif
    return sources;
}

Settings LoadSettings(const SettingsSources& sources, std::vector<std::string>& problems) {
    Settings settings;
    ReadFile(sources.installedFile, settings, problems);
    if (sources.userFile) ReadFile(*sources.userFile, settings, problems);
    if (!sources.environment) return settings;
    if (auto value = sources.environment("TAVORELIX_PAYMENT_CODE")) settings.paymentCode = *value;
    if (auto value = sources.environment("TAVORELIX_DEV_KEY")) settings.devKey = *value;
    if (auto value = sources.environment("TAVORELIX_LIBRARY"); value && !value->empty()) {
        std::error_code error;
        settings.library = std::filesystem::absolute(*value, error);
        if (error) problems.push_back("TAVORELIX_LIBRARY: " + error.message());
    }
    return settings;
}

}  // namespace tavo::settings
