// Where the user's settings file lies, as each platform reads it from the
// environment: a variable set but empty names no place.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "PlatformPaths.h"

namespace {

using tavo::settings::UserSettingsFile;

// Each case pairs an environment with the file it should yield. A std::nullopt file means the
// environment names no place.
struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    std::optional<std::filesystem::path> file;
};

TEST(UserSettingsFile, IsSettingsJsonInTheConfigurationFolderTheEnvironmentNames) {
    const std::filesystem::path folder = "tavoRelixTester";
    // On Windows only APPDATA counts. Elsewhere XDG_CONFIG_HOME comes first, then HOME with
    // .config added. Each platform ignores the other's variable. An empty XDG_CONFIG_HOME falls
    // through to HOME, but an empty HOME or APPDATA yields nothing.
    const Case cases[] = {
#if defined(_WIN32)
        {"APPDATA",
         {{"APPDATA", "C:/Users/a/AppData/Roaming"}},
         "C:/Users/a/AppData/Roaming" / folder / "settings.json"},
        {"APPDATA empty", {{"APPDATA", ""}, {"HOME", "/home/a"}}, std::nullopt},
        {"the XDG folders are not Windows'",
         {{"XDG_CONFIG_HOME", "/home/a/.config"}, {"HOME", "/home/a"}},
         std::nullopt},
#else
        {"XDG_CONFIG_HOME",
         {{"XDG_CONFIG_HOME", "/x/config"}, {"HOME", "/home/a"}},
         "/x/config" / folder / "settings.json"},
        {"XDG_CONFIG_HOME empty",
         {{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/a"}},
         "/home/a/.config" / folder / "settings.json"},
        {"HOME alone", {{"HOME", "/home/a"}}, "/home/a/.config" / folder / "settings.json"},
        {"HOME empty", {{"HOME", ""}}, std::nullopt},
        {"APPDATA is not POSIX'", {{"APPDATA", "/x/appdata"}}, std::nullopt},
#endif
        {"nothing set", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup answers from the case's map in place of the process environment. It returns
        // nullopt for an absent name and the string, even an empty one, for a present name. This
        // leaves UserSettingsFile to treat an empty value as naming no place.
        const auto lookup = [&c](const char* name) -> std::optional<std::string> {
            const auto found = c.environment.find(name);
            if (found == c.environment.end()) return std::nullopt;
            return found->second;
        };
        // Optional equality also checks that both sides are empty in the nullopt cases.
        EXPECT_EQ(UserSettingsFile(lookup), c.file);
    }
}

}  // namespace
