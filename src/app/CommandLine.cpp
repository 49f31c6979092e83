// The window program's own options, answered before the window system starts,
// so that they work without a display: --version, --list-profiles, and a
// profile that the settings do not define. Every other argument is the
// toolkit's.
#include "ConsoleStartup.h"
#include "CtavoRelixTesterApp.h"
#include "VersionText.h"
#include "WinApp.h"

namespace tavo::framework {

namespace {

constexpr const char* kProgram = "tavoRelixTester";
constexpr int kExitUsage = 2;

enum class Listing { None, ProfileNames };

struct WindowOptions {
    startup::CommandLineChoices choices;
    Listing listing = Listing::None;
};

// Throws the usage error's text.
WindowOptions ParseWindowOptions(const std::vector<std::string>& args) {
    WindowOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--list-profiles") {
            options.listing = Listing::ProfileNames;
        } else if (word == "--profile" || word.rfind("--profile=", 0) == 0) {
            std::string name;
            if (word == "--profile") {
                if (i + 1 == args.size()) throw std::string("--profile wants a profile's name");
                name = args[++i];
            } else {
                name = word.substr(word.find('=') + 1);
            }
            if (name.empty()) throw std::string("--profile wants a profile's name");
            options.choices.profile = name;
        }
    }
    return options;
}

}  // namespace

std::optional<int> AnswerBeforeStart(const std::vector<std::string>& args, std::string& out) {
    if (version::AsksForVersion(args)) {
        out = version::VersionText(kProgram);
        return 0;
    }
    WindowOptions options;
    try {
        options = ParseWindowOptions(args);
    } catch (const std::string& usage) {
        out = std::string(kProgram) + ": " + usage + "\n";
        return kExitUsage;
    }
    // Read here as well as at start-up, so that a profile named by
    // TAVORELIX_PROFILE but not defined stops the program before any window.
    const startup::StartupSettings settings =
        startup::ReadStartupSettings(settings::DefaultSettingsSources(), options.choices);
    if (options.listing == Listing::ProfileNames) {
        for (const std::string& name : settings.profileNames) out += name + "\n";
        return 0;
    }
    if (settings.unknownProfile) {
        out = std::string(kProgram) + ": " + *settings.unknownProfile + "\n";
        return kExitUsage;
    }
    if (auto* application = dynamic_cast<app::CtavoRelixTesterApp*>(AfxGetApp())) {
        application->chooseOnCommandLine(options.choices);
    }
    return std::nullopt;
}

}  // namespace tavo::framework
