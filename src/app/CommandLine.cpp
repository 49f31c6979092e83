// The window program's own options, answered before the window system starts,
// so that they work without a display: --help, --version, --list-profiles,
// and a profile that the settings do not define. Every other argument is the
// toolkit's.
#include "ConsoleStartup.h"
#include "CtavoRelixTesterApp.h"
#include "VersionText.h"
#include "WinApp.h"

namespace tavo::framework {

namespace {

constexpr const char* kProgram = "tavoRelixTester";
constexpr int kExitUsage = 2;

enum class Listing { None, ProfileNames, Usage, Version };

constexpr const char* kUsage =
    "Usage: tavoRelixTester [--profile NAME] [QT OPTION]...\n"
    "       tavoRelixTester --list-profiles\n"
    "Open the tavoRelixTester console: the form, the fifteen command buttons of\n"
    "the tavoRelix payment library and the output box.\n"
    "\n"
    "Options:\n"
    "  --profile NAME        fill the fields from the settings' profile NAME\n"
    "                        (default: TAVORELIX_PROFILE)\n"
    "  --list-profiles       print the names of the settings' profiles, one a line\n"
    "  -h, --help            show this text\n"
    "  -V, --version         print the version and the commit it was built from\n"
    "\n"
    "Every other argument is Qt's, such as -platform NAME. Without a display, start\n"
    "it under a virtual one (xvfb-run tavoRelixTester), or press the commands\n"
    "without a window with tavoRelixCli.\n";

struct WindowOptions {
    startup::CommandLineChoices choices;
    Listing listing = Listing::None;
};

// Throws the usage error's text.
WindowOptions ParseWindowOptions(const std::vector<std::string>& args) {
    WindowOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // Answered wherever they stand, the first of the two winning.
        if (word == "-h" || word == "--help" || word == "-V" || word == "--version") {
            options.listing = word == "-h" || word == "--help" ? Listing::Usage : Listing::Version;
            return options;
        }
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
    WindowOptions options;
    try {
        options = ParseWindowOptions(args);
    } catch (const std::string& usage) {
        out = std::string(kProgram) + ": " + usage + "\n";
        return kExitUsage;
    }
    if (options.listing == Listing::Usage) {
        out = kUsage;
        return 0;
    }
    if (options.listing == Listing::Version) {
        out = version::VersionText(kProgram);
        return 0;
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
