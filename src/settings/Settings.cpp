// Reading the installation settings.
#include "Settings.h"

#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "FileLine.h"
#include "FormControls.h"
#include "JsonText.h"
#include "PlatformPaths.h"
#include "SystemText.h"
#include "WholeFile.h"

namespace tavo::settings {

namespace {

constexpr const char* kPaymentCodeKey = "paymentCode";
constexpr const char* kDevKeyKey = "devKey";
constexpr const char* kLibraryKey = "library";
constexpr const char* kTranscriptKey = "transcript";
constexpr const char* kIsolationKey = "isolation";
constexpr const char* kCallTimeoutKey = "callTimeoutSeconds";
constexpr const char* kProfilesKey = "profiles";
constexpr const char* kSoakKey = "soak";

// The members of "soak", each a number with the least it may be: whole
// presses and counts, bytes, and a factor that must at least keep the
// median where it was.
struct SoakMember {
    const char* name;
    double least;
    bool whole;
    std::optional<double> SoakSettings::*value;
};
constexpr SoakMember kSoakMembers[] = {
    {"warmUpPresses", 0, true, &SoakSettings::warmUpPresses},
    {"leakBytesPerPress", 0, false, &SoakSettings::leakBytesPerPress},
    {"leakBytes", 0, true, &SoakSettings::leakBytes},
    {"slowdownFactor", 1, false, &SoakSettings::slowdownFactor},
    {"steadyGrowth", 1, true, &SoakSettings::steadyGrowth},
};

// Settings are a flat object with profiles two levels down; this leaves room for any sensible JSON
// and stops well short of the depth at which the reader gives up by throwing.
constexpr int kMaxDepth = 64;

// One settings file as it is read: its path, its text and the lines of the
// text, found once, so that reading a file of many profiles takes time in
// step with its size however many messages name a line.
struct Source {
    const std::filesystem::path& path;
    const std::string& text;
    support::LineIndex lines;
};

std::string Where(const Source& source, std::ptrdiff_t offset) {
    return support::FileLinePrefix(
        source.path,
        source.lines.lineOf(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, offset))));
}

// The settings file's JSON: strict, but with a name given twice told by the
// settings themselves, and the text after the object by ParseSettingsObject,
// each with its own words; a byte order mark is a syntax error at line 1.
constexpr support::JsonRules kSettingsJson{
    support::JsonComments::Refused,   support::JsonTrailingCommas::Refused,
    support::JsonRoot::ObjectOrArray, support::JsonDuplicateKeys::LastOneKept,
    support::JsonAfterValue::Ignored, support::JsonByteOrderMark::Refused};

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
    // An object or an array at the root: the name is read as an array's one element.
    const support::JsonReading name = support::ReadJson("[" + written + "]", kSettingsJson);
    if (!name.value || !(*name.value)[0].isString()) return written;
    return (*name.value)[0].asString();
}

// A name given twice is told at its later place; the reader keeps the last value.
void TellDuplicateNames(const Source& source, const Structure& structure,
                        std::vector<std::string>& problems) {
    std::set<std::string> seen;
    for (const auto& [written, offset] : structure.topLevelNames) {
        const std::string name = DecodedName(written);
        if (!seen.insert(name).second) {
            problems.push_back(Where(source, static_cast<std::ptrdiff_t>(offset)) +
                               "the setting \"" + name +
                               "\" is given more than once; the last one is used");
        }
    }
}

// The profiles member: {"name": {"1009": "517", "merchantId": "..."}, ...}.
// Only field names and profile names appear in the problems, never a value.
void ReadSoak(const Source& source, const Json::Value& soak, Settings& settings,
              std::vector<std::string>& problems) {
    if (!soak.isObject()) {
        problems.push_back(Where(source, soak.getOffsetStart()) + "the setting \"" + kSoakKey +
                           "\" must be an object of thresholds");
        return;
    }
    for (auto it = soak.begin(); it != soak.end(); ++it) {
        const std::string name = it.name();
        const auto* member = std::find_if(std::begin(kSoakMembers), std::end(kSoakMembers),
                                          [&](const SoakMember& row) { return name == row.name; });
        const std::string where = Where(source, it->getOffsetStart());
        if (member == std::end(kSoakMembers)) {
            problems.push_back(where + "unknown soak setting \"" + name + "\"");
            continue;
        }
        const bool number = member->whole ? it->isInt64() : it->isNumeric();
        if (!number || it->asDouble() < member->least) {
            problems.push_back(where + "the soak setting \"" + name + "\" must be " +
                               (member->whole ? "a whole number" : "a number") + " of at least " +
                               std::to_string(static_cast<int>(member->least)));
            continue;
        }
        settings.soak.*(member->value) = it->asDouble();
    }
}

void ReadProfiles(const Source& source, const Json::Value& profiles, Settings& settings,
                  std::vector<std::string>& problems) {
    if (!profiles.isObject()) {
        problems.push_back(Where(source, profiles.getOffsetStart()) + "the setting \"" +
                           kProfilesKey + "\" must be an object of profiles");
        return;
    }
    for (auto it = profiles.begin(); it != profiles.end(); ++it) {
        const std::string name = it.name();
        const Json::Value& members = *it;
        const std::string profile = "the profile \"" + name + "\"";
        if (name.empty()) {
            problems.push_back(Where(source, members.getOffsetStart()) + "a profile needs a name");
            continue;
        }
        if (!members.isObject()) {
            problems.push_back(Where(source, members.getOffsetStart()) + profile +
                               " must be an object of field values");
            continue;
        }
        std::map<int, ProfileValue> byField;
        std::map<int, std::string> namedAs;
        for (auto member = members.begin(); member != members.end(); ++member) {
            const std::string field = member.name();
            const Json::Value& value = *member;
            const std::string where = Where(source, value.getOffsetStart());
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
        problems.push_back(text::PathToUtf8(path) + ": is a folder");
        return;
    }
    const support::FileContents contents = support::ReadWholeFile(path);
    if (!contents) {
        problems.push_back(text::PathToUtf8(path) + ": cannot be read");
        return;
    }
    ReadSettingsText(path, *contents.bytes, settings, problems);
}

}  // namespace

namespace {

// The settings file's one JSON object, or nothing with the problem told: the
// first parse error with its line, text after the object, or another value.
std::optional<Json::Value> ParseSettingsObject(const Source& source,
                                               std::vector<std::string>& problems) {
    const std::filesystem::path& path = source.path;
    const std::string& text = source.text;
    support::JsonReading reading = support::ReadJson(text, kSettingsJson);
    if (!reading.value) {
        const support::JsonError& error = reading.error;
        // The reader gives up by throwing (its own nesting limit, say); else
        // the first error is the one to fix, as later ones mostly follow from it.
        if (error.failure == support::JsonFailure::GaveUp) {
            problems.push_back(text::PathToUtf8(path) + ": not valid JSON (" + error.message + ")");
        } else {
            problems.push_back(error.report.empty()
                                   ? text::PathToUtf8(path) + ": not valid JSON"
                                   : Where(source, static_cast<std::ptrdiff_t>(error.offset)) +
                                         error.message);
        }
        return std::nullopt;
    }
    Json::Value root = *std::move(reading.value);
    // The reader stops after the first value; the rest must be blank.
    const auto rest =
        text.find_first_not_of(" \t\r\n", static_cast<std::size_t>(root.getOffsetLimit()));
    if (rest != std::string::npos) {
        problems.push_back(Where(source, static_cast<std::ptrdiff_t>(rest)) +
                           "text after the settings object");
        return std::nullopt;
    }
    if (!root.isObject()) {
        problems.push_back(text::PathToUtf8(path) + ": the settings must be a JSON object");
        return std::nullopt;
    }
    return root;
}

// One member of the settings object into settings, or its problem told.
void ReadSetting(const Source& source, const std::string& key, const Json::Value& value,
                 Settings& settings, std::vector<std::string>& problems) {
    const std::filesystem::path& path = source.path;
    if (key != kPaymentCodeKey && key != kDevKeyKey && key != kLibraryKey &&
        key != kTranscriptKey && key != kIsolationKey && key != kCallTimeoutKey &&
        key != kProfilesKey && key != kSoakKey) {
        problems.push_back(Where(source, value.getOffsetStart()) + "unknown setting \"" + key +
                           "\"");
        return;
    }
    if (key == kProfilesKey) {
        ReadProfiles(source, value, settings, problems);
        return;
    }
    if (key == kSoakKey) {
        ReadSoak(source, value, settings, problems);
        return;
    }
    if (key == kCallTimeoutKey) {
        if (!value.isInt64() || value.asInt64() < 0 || value.asInt64() > kMaxCallTimeoutSeconds) {
            problems.push_back(Where(source, value.getOffsetStart()) + "the setting \"" + key +
                               "\" must be a whole number of seconds from 0 to " +
                               std::to_string(kMaxCallTimeoutSeconds));
        } else {
            settings.callTimeoutSeconds = static_cast<int>(value.asInt64());
        }
        return;
    }
    if (!value.isString()) {
        problems.push_back(Where(source, value.getOffsetStart()) + "the setting \"" + key +
                           "\" must be a string");
        return;
    }
    if (key == kIsolationKey) {
        if (auto isolation = ParseIsolation(value.asString())) {
            settings.isolation = isolation;
        } else {
            problems.push_back(Where(source, value.getOffsetStart()) + "the setting \"" + key +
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
    const Source source{path, text, support::LineIndex(text)};
    const Structure structure = ScanStructure(text);
    if (structure.tooDeepAt) {
        problems.push_back(Where(source, static_cast<std::ptrdiff_t>(*structure.tooDeepAt)) +
                           "nested more than " + std::to_string(kMaxDepth) + " levels deep");
        return;
    }
    const std::optional<Json::Value> root = ParseSettingsObject(source, problems);
    if (!root) return;
    TellDuplicateNames(source, structure, problems);
    for (auto it = root->begin(); it != root->end(); ++it) {
        ReadSetting(source, it.name(), *it, settings, problems);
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
