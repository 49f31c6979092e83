// A settings file of any bytes: read without anything escaping, and every
// problem told with the file's path.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path path = "/etc/tavoRelixTester/settings.json";
    tavo::settings::Settings settings;
    std::vector<std::string> problems;
    tavo::settings::ReadSettingsText(path, text, settings, problems);
    for (const std::string& problem : problems) {
        if (problem.rfind(path.string() + ":", 0) != 0) std::abort();
    }
    return 0;
}
