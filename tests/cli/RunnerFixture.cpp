// The runner's test fixture.
#include "RunnerFixture.h"

#include <cstdlib>
#include <sstream>

#include "JsonText.h"
#include "Runner.h"
#include "SystemText.h"

namespace tavo::test_support {

// The devKey every Runner writes into the installed settings file.
const std::string kDevKey = "A7C3E19B5D28F04A6B9E3C71D5F0824E";

void SetEnvironment(const char* name, const std::string& value) {
#if defined(_WIN32)
    // An empty value passed to _putenv_s removes the variable.
    _putenv_s(name, value.c_str());
#else
    // The overwrite flag 1 replaces any value already set.
    setenv(name, value.c_str(), 1);
#endif
}

void ClearEnvironment(const char* name) {
#if defined(_WIN32)
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

// Reads 6 bits per character and takes a byte each time 8 or more have gathered. E.g. "TQ==": 'T'
// is 19, and 'Q' (16) makes 19<<6|16 = 1232 with 12 bits; 1232>>4 = 77, 'M'; then '=' ends it.
std::string DecodeBase64(const std::string& text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : text) {
        // Padding ends the text; anything after it is ignored.
        if (c == '=') break;
        buffer = buffer << 6 | static_cast<unsigned>(alphabet.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>(buffer >> bits & 0xFF);
        }
    }
    return bytes;
}

// Each line is read as strict JSON; a line that fails fails the current test and adds a null
// value, so the count still matches the lines.
std::vector<Json::Value> TranscriptLines(const std::filesystem::path& path) {
    std::vector<Json::Value> lines;
    std::istringstream file(ReadFileBytes(path));
    std::string line;
    while (std::getline(file, line)) {
        const support::JsonReading reading = support::ReadJson(line, support::kStrictJson);
        EXPECT_TRUE(reading.value) << line;
        lines.push_back(reading.value.value_or(Json::Value()));
    }
    return lines;
}

Json::Value ReadJsonReport(const std::filesystem::path& path) {
    const support::JsonReading reading =
        support::ReadJson(ReadFileBytes(path), support::kStrictJson);
    EXPECT_TRUE(reading.value) << text::PathToUtf8(path);
    return reading.value.value_or(Json::Value());
}

// Each test writes installed settings with a paymentCode and the devKey. It also clears
// TAVORELIX_SIM_ANSWERS in the process environment, as the destructor does again.
Runner::Runner() {
    m_folder.write("bin/tavoRelixTester.json",
                   "{\"paymentCode\": \"908172\", \"devKey\": \"" + kDevKey + "\"}");
    ClearEnvironment("TAVORELIX_SIM_ANSWERS");
}

Runner::~Runner() { ClearEnvironment("TAVORELIX_SIM_ANSWERS"); }

RunResult Runner::run(std::vector<std::string> args, bool withLibrary) {
    static const std::string standIn = BuildTreePath(TAVO_STANDIN_LIBRARY).string();
    if (withLibrary) args.insert(args.begin(), {"--library", standIn});
    settings::SettingsSources sources;
    sources.installedFile = m_folder.path() / "bin" / "tavoRelixTester.json";
    sources.userFile = m_folder.path() / "user" / "settings.json";
    // The runner's settings see only m_environment, never the process's own variables.
    sources.environment = [this](const char* name) -> std::optional<std::string> {
        const auto it = m_environment.find(name);
        if (it == m_environment.end()) return std::nullopt;
        return it->second;
    };
    std::ostringstream out;
    std::ostringstream err;
    // The runner is called in-process, writing to string streams; the terminal flags come from
    // m_terminals.
    const int status = cli::RunTesterCli(args, sources, out, err, m_terminals);
    return {status, out.str(), err.str()};
}

}  // namespace tavo::test_support
