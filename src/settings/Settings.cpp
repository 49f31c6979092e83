// Reading the installation settings.
#include "Settings.h"

#include <json/json.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "FormControls.h"
#include "PlatformPaths.h"

namespace tavo::settings {

namespace {

constexpr const char* kPaymentCodeKey = "paymentCode";
constexpr const char* kDevKeyKey = "devKey";
constexpr const char* kLibraryKey = "library";
constexpr const char* kTranscriptKey = "transcript";
constexpr const char* kIsolationKey = "isolation";
constexpr const char* kCallTimeoutKey = "callTimeoutSeconds";
constexpr const char* kProfilesKey = "profiles";

// Settings are a flat object with profiles two levels down; this leaves room for any sensible JSON
// and stops well short of the depth at which the reader gives up by throwing.
constexpr int kMaxDepth = 64;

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

// What a pass over the raw text tells that the reader does not: where the
// nesting first passes kMaxDepth, and the top-level members' names as
// written (quotes and escapes included), with their offsets.
struct Structure {
    std::optional<std::size_t> tooDeepAt;
    std::vector<std::pair<std::string, std::size_t>> topLevelNames;
};

Structure ScanStructure(const std::string& text) {
    Structure structure;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' || c == '[') {
            if (++depth > kMaxDepth) {
                structure.tooDeepAt = i;
                return structure;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '"') {
            const std::size_t start = i;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\') ++i;
            }
            if (depth != 1) continue;
            const auto next = text.find_first_not_of(" \t\r\n", i + 1);
            if (next != std::string::npos && text[next] == ':') {
                structure.topLevelNames.emplace_back(text.substr(start, i + 1 - start), start);
            }
        }
    }
    return structure;
}

// A member name as written, quotes and escapes included, as the reader gives it.
std::string DecodedName(const std::string& written) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::Reader reader(Json::Features::strictMode());
#pragma GCC diagnostic pop
    Json::Value name;
    // strictMode wants an object or array at the root.
    if (!reader.parse("[" + written + "]", name, false) || !name[0].isString()) return written;
    return name[0].asString();
}

// A name given twice is told at its later place; the reader keeps the last value.
void TellDuplicateNames(const std::filesystem::path& path, const std::string& text,
                        const Structure& structure, std::vector<std::string>& problems) {
    std::set<std::string> seen;
    for (const auto& [written, offset] : structure.topLevelNames) {
        const std::string name = DecodedName(written);
        if (!seen.insert(name).second) {
            problems.push_back(Where(path, text, static_cast<std::ptrdiff_t>(offset)) +
                               "the setting \"" + name +
                               "\" is given more than once; the last one is used");
        }
    }
}

// The profiles member: {"name": {"1009": "517", "merchantId": "..."}, ...}.
// Only field names and profile names appear in the problems, never a value.
void ReadProfiles(const std::filesystem::path& path, const std::string& text,
                  const Json::Value& profiles, Settings& settings,
                  std::vector<std::string>& problems) {
    if (!profiles.isObject()) {
        problems.push_back(Where(path, text, profiles.getOffsetStart()) + "the setting \"" +
                           kProfilesKey + "\" must be an object of profiles");
        return;
    }
    for (auto it = profiles.begin(); it != profiles.end(); ++it) {
        const std::string name = it.name();
        const Json::Value& members = *it;
        const std::string profile = "the profile \"" + name + "\"";
        if (name.empty()) {
            problems.push_back(Where(path, text, members.getOffsetStart()) +
                               "a profile needs a name");
            continue;
        }
        if (!members.isObject()) {
            problems.push_back(Where(path, text, members.getOffsetStart()) + profile +
                               " must be an object of field values");
            continue;
        }
        std::map<int, ProfileValue> byField;
        std::map<int, std::string> namedAs;
        for (auto member = members.begin(); member != members.end(); ++member) {
            const std::string field = member.name();
            const Json::Value& value = *member;
            const std::string where = Where(path, text, value.getOffsetStart());
            const form::ControlInfo* control = form::FindTextField(field);
            if (control == nullptr) {
                problems.push_back(where + profile + " names no field \"" + field + "\"");
                continue;
            }
            if (!value.isString()) {
                problems.push_back(where + profile + " must give field \"" + field + "\" a string");
                continue;
            }
            // The reader gives the members sorted by name, so the later one is
            // the one that sorts later, whatever the file's order.
            if (const auto earlier = namedAs.find(control->id); earlier != namedAs.end()) {
                problems.push_back(where + profile + " sets field " + std::to_string(control->id) +
                                   " twice, as \"" + earlier->second + "\" and as \"" + field +
                                   "\"; \"" + field + "\" is used");
            }
            namedAs[control->id] = field;
            byField[control->id] = {control->id, value.asString()};
        }
        Profile read;
        for (auto& [id, value] : byField) read.values.push_back(std::move(value));
        settings.profiles[name] = std::move(read);
    }
}

void ReadFile(const std::filesystem::path& path, Settings& settings,
              std::vector<std::string>& problems) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return;  // every file is optional
    if (std::filesystem::is_directory(path, error)) {
        problems.push_back(path.string() + ": is a folder");
        return;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        problems.push_back(path.string() + ": cannot be read");
        return;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    ReadSettingsText(path, contents.str(), settings, problems);
}

}  // namespace

namespace {

// The settings file's one JSON object, or nothing with the problem told: the
// first parse error with its line, text after the object, or another value.
std::optional<Json::Value> ParseSettingsObject(const std::filesystem::path& path,
                                               const std::string& text,
                                               std::vector<std::string>& problems) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The classic reader reports each error with its offset, from which the line is told.
    Json::Reader reader(Json::Features::strictMode());
#pragma GCC diagnostic pop
    Json::Value root;
    bool parsed = false;
    try {
        parsed = reader.parse(text, root, false);
    } catch (const std::exception& failure) {
        // The reader throws where it gives up (its own nesting limit, say).
        problems.push_back(path.string() + ": not valid JSON (" + failure.what() + ")");
        return std::nullopt;
    }
    if (!parsed) {
        // The first error is the one to fix; later ones mostly follow from it.
        const auto errors = reader.getStructuredErrors();
        problems.push_back(errors.empty() ? path.string() + ": not valid JSON"
                                          : Where(path, text, errors.front().offset_start) +
                                                errors.front().message);
        return std::nullopt;
    }
    // The classic reader stops after the first value; the rest must be blank.
    const auto rest =
        text.find_first_not_of(" \t\r\n", static_cast<std::size_t>(root.getOffsetLimit()));
    if (rest != std::string::npos) {
        problems.push_back(Where(path, text, static_cast<std::ptrdiff_t>(rest)) +
                           "text after the settings object");
        return std::nullopt;
    }
    if (!root.isObject()) {
        problems.push_back(path.string() + ": the settings must be a JSON object");
        return std::nullopt;
    }
    return root;
}

// One member of the settings object into settings, or its problem told.
void ReadSetting(const std::filesystem::path& path, const std::string& text, const std::string& key,
                 const Json::Value& value, Settings& settings, std::vector<std::string>& problems) {
    if (key != kPaymentCodeKey && key != kDevKeyKey && key != kLibraryKey &&
        key != kTranscriptKey && key != kIsolationKey && key != kCallTimeoutKey &&
        key != kProfilesKey) {
        problems.push_back(Where(path, text, value.getOffsetStart()) + "unknown setting \"" + key +
                           "\"");
        return;
    }
    if (key == kProfilesKey) {
        ReadProfiles(path, text, value, settings, problems);
        return;
    }
    if (key == kCallTimeoutKey) {
        if (!value.isInt64() || value.asInt64() < 0 || value.asInt64() > kMaxCallTimeoutSeconds) {
            problems.push_back(Where(path, text, value.getOffsetStart()) + "the setting \"" + key +
                               "\" must be a whole number of seconds from 0 to " +
                               std::to_string(kMaxCallTimeoutSeconds));
        } else {
            settings.callTimeoutSeconds = static_cast<int>(value.asInt64());
        }
        return;
    }
    if (!value.isString()) {
        problems.push_back(Where(path, text, value.getOffsetStart()) + "the setting \"" + key +
                           "\" must be a string");
        return;
    }
    if (key == kIsolationKey) {
        if (auto isolation = ParseIsolation(value.asString())) {
            settings.isolation = isolation;
        } else {
            problems.push_back(Where(path, text, value.getOffsetStart()) + "the setting \"" + key +
                               "\" must be \"process\" or \"none\"");
        }
    } else if (key == kPaymentCodeKey) {
        settings.paymentCode = value.asString();
    } else if (key == kDevKeyKey) {
        settings.devKey = value.asString();
    } else if (key == kTranscriptKey) {
        settings.transcript = (path.parent_path() / value.asString()).lexically_normal();
    } else {
        // A relative library path is taken from the settings file's folder,
        // never from wherever the console happens to be started.
        settings.library = (path.parent_path() / value.asString()).lexically_normal();
    }
}

}  // namespace

void ReadSettingsText(const std::filesystem::path& path, const std::string& text,
                      Settings& settings, std::vector<std::string>& problems) {
    const Structure structure = ScanStructure(text);
    if (structure.tooDeepAt) {
        problems.push_back(Where(path, text, static_cast<std::ptrdiff_t>(*structure.tooDeepAt)) +
                           "nested more than " + std::to_string(kMaxDepth) + " levels deep");
        return;
    }
    const std::optional<Json::Value> root = ParseSettingsObject(path, text, problems);
    if (!root) return;
    TellDuplicateNames(path, text, structure, problems);
    for (auto it = root->begin(); it != root->end(); ++it) {
        ReadSetting(path, text, it.name(), *it, settings, problems);
    }
}

namespace {

std::optional<std::string> ProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace

std::optional<Isolation> ParseIsolation(std::string_view text) {
    if (text == "process") return Isolation::Process;
    if (text == "none") return Isolation::None;
    return std::nullopt;
}

namespace {

// The file beside the programs when it is there or there is no installed
// place for it; else the installed one, where a missing file is then told.
std::filesystem::path BesideOrInstalled(const std::filesystem::path& programFolder,
                                        const std::filesystem::path& installedFolder,
                                        const std::filesystem::path& name) {
    std::filesystem::path beside = programFolder / name;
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
    return BesideOrInstalled(programFolder, layout.libraryFolder, kStandInLibraryFile);
}

std::filesystem::path DefaultLibraryPath() { return DefaultLibraryPath(ExecutableDirectory()); }

std::filesystem::path PrivateFilePath(const std::string& name) {
    return BesideOrInstalled(ExecutableDirectory(), ThisInstallation().libraryFolder, name);
}

SettingsSources DefaultSettingsSources() {
    SettingsSources sources;
    sources.installedFile = ShippedSettingsFile(ExecutableDirectory());
    sources.environment = ProcessEnvironment;
    sources.userFile = UserSettingsFile(sources.environment);
    return sources;
}

Settings LoadSettings(const SettingsSources& sources, std::vector<std::string>& problems) {
    Settings settings;
    ReadFile(sources.installedFile, settings, problems);
    if (sources.userFile) ReadFile(*sources.userFile, settings, problems);
    if (!sources.environment) return settings;
    if (auto value = sources.environment("TAVORELIX_PAYMENT_CODE")) settings.paymentCode = *value;
    if (auto value = sources.environment("TAVORELIX_DEV_KEY")) settings.devKey = *value;
    if (auto value = sources.environment("TAVORELIX_ISOLATION"); value && !value->empty()) {
        if (auto isolation = ParseIsolation(*value)) {
            settings.isolation = isolation;
        } else {
            problems.push_back("TAVORELIX_ISOLATION must be process or none");
        }
    }
    if (auto value = sources.environment("TAVORELIX_LIBRARY"); value && !value->empty()) {
        std::error_code error;
        settings.library = std::filesystem::absolute(*value, error);
        if (error) problems.push_back("TAVORELIX_LIBRARY: " + error.message());
    }
    if (auto value = sources.environment("TAVORELIX_PROFILE"); value && !value->empty()) {
        settings.profile = *value;
    }
    if (auto value = sources.environment("TAVORELIX_TRANSCRIPT"); value && !value->empty()) {
        std::error_code error;
        settings.transcript = std::filesystem::absolute(*value, error);
        if (error) problems.push_back("TAVORELIX_TRANSCRIPT: " + error.message());
    }
    return settings;
}

}  // namespace tavo::settings
