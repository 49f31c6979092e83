// The settings sources of a test: the installed file and the user's file in a
// temporary folder, and an environment of the test's own.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "Settings.h"
#include "TestFiles.h"

namespace tavo::test_support {

inline settings::SettingsSources SourcesIn(
    const TemporaryFolder& folder, const std::map<std::string, std::string>& environment = {}) {
    settings::SettingsSources sources;
    sources.installedFile = folder.path() / "bin" / "tavoRelixTester.json";
    sources.userFile = folder.path() / "config" / "settings.json";
    sources.environment = [environment](const char* name) -> std::optional<std::string> {
        const auto it = environment.find(name);
        if (it == environment.end()) return std::nullopt;
        return it->second;
    };
    return sources;
}

}  // namespace tavo::test_support
