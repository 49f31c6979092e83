// Settings to initial texts, library path and isolation, and the library's loading.
#include "ConsoleStartup.h"

#include "DynamicPaymentLibrary.h"
#include "HostedPaymentLibrary.h"
#include "PeMachine.h"
#include "TextConversion.h"

namespace tavo::startup {

namespace {

// An absent setting and one that is not valid UTF-8 both give an empty text, but only the second
// adds a problem, which names the setting and never its value.
std::u16string SettingText(const std::optional<std::string>& value, const char* name,
                           std::vector<std::string>& problems) {
    if (!value) return {};
    auto text = text::Utf8ToUtf16(*value);
    if (!text) {
        problems.push_back(std::string("the setting ") + name +
                           " is not valid UTF-8 and is left empty");
        return {};
    }
    return *std::move(text);
}

// The usage error for a profile name the settings do not define.
std::string UnknownProfileMessage(const std::string& name,
                                  const std::vector<std::string>& profileNames) {
    // The profiles are listed in the order the caller passes them, which is the order they were
    // collected from the settings.
    std::string message = "unknown profile \"" + name + "\"; ";
    if (profileNames.empty()) return message + "the settings define no profiles";
    message += "the profiles are ";
    for (std::size_t i = 0; i < profileNames.size(); ++i) {
        if (i != 0) message += ", ";
        message += profileNames[i];
    }
    return message;
}

// Every profile name is collected first, so profileNames is filled even when no profile is chosen
// or the chosen one is unknown.
void ApplyProfile(const settings::Settings& installed, const std::optional<std::string>& chosen,
                  StartupSettings& startup) {
    for (const auto& [name, profile] : installed.profiles) startup.profileNames.push_back(name);
    // The command line's profile wins over the settings' one; with neither, nothing is applied.
    const std::optional<std::string> name = chosen ? chosen : installed.profile;
    if (!name) return;
    const auto found = installed.profiles.find(*name);
    // An unknown name leaves initialTexts.profile empty: no value of any profile is applied.
    if (found == installed.profiles.end()) {
        startup.unknownProfile = UnknownProfileMessage(*name, startup.profileNames);
        return;
    }
    // Each value is converted on its own, so one with invalid UTF-8 is skipped while the others
    // are still applied.
    for (const settings::ProfileValue& value : found->second.values) {
        // The field, never its text: it may be a secret.
        const std::string what =
            "field " + std::to_string(value.fieldId) + " of the profile \"" + *name + "\"";
        auto text = text::Utf8ToUtf16(value.text);
        if (!text) {
            startup.problems.push_back("the " + what + " is not valid UTF-8 and is left as it was");
            continue;
        }
        startup.initialTexts.profile.push_back({value.fieldId, *std::move(text)});
    }
}

}  // namespace

// The settings are loaded first, so their problems come before those of paymentCode, devKey and
// then the profile, in that order.
StartupSettings ReadStartupSettings(const settings::SettingsSources& sources,
                                    const CommandLineChoices& choices) {
    StartupSettings startup;
    const settings::Settings installed = settings::LoadSettings(sources, startup.problems);
    startup.initialTexts.paymentCode =
        SettingText(installed.paymentCode, "paymentCode", startup.problems);
    startup.initialTexts.devKey = SettingText(installed.devKey, "devKey", startup.problems);
    ApplyProfile(installed, choices.profile, startup);
    startup.transcriptPath = installed.transcript;
    // The error_code overload of absolute does not throw; on failure it gives an empty path.
    std::error_code error;
    // The command line wins, then the settings, then the default path. For example, with no
    // command-line library and a setting of "x.dll", the path becomes x.dll resolved against the
    // current directory.
    startup.libraryPath = std::filesystem::absolute(
        choices.library.value_or(installed.library.value_or(settings::DefaultLibraryPath())),
        error);
    startup.isolation =
        choices.isolation.value_or(installed.isolation.value_or(settings::Isolation::Process));
    // The timeout follows the same order, ending at kDefaultCallTimeout's 300 seconds; a 0 from
    // either source means no limit.
    startup.callTimeout = std::chrono::seconds(choices.callTimeoutSeconds.value_or(
        installed.callTimeoutSeconds.value_or(static_cast<int>(kDefaultCallTimeout.count()))));
    startup.soak = installed.soak;
    return startup;
}

// Only the library can be overridden here; isolation, timeout and profile are left unset, so they
// fall back to the settings.
StartupSettings ReadStartupSettings(const settings::SettingsSources& sources,
                                    const std::optional<std::filesystem::path>& libraryOverride) {
    return ReadStartupSettings(sources, CommandLineChoices{libraryOverride, {}, {}});
}

std::filesystem::path DefaultHostProgram() {
#if defined(_WIN32)
    return settings::PrivateFilePath("tavoRelixHost.exe");
#else
    return settings::PrivateFilePath("tavoRelixHost");
#endif
}

// A 32-bit DLL under a 64-bit console gets the i686 host, and a 64-bit DLL under a 32-bit console
// gets the x86_64 host. Any other machine, or a file PeMachineOf cannot read, gets the default
// host.
std::filesystem::path HostProgramFor(const std::filesystem::path& library) {
#if defined(_WIN32)
    const std::optional<std::uint16_t> machine = PeMachineOf(library);
    constexpr bool kConsoleIs64Bit = sizeof(void*) == 8;
    if (machine == kPeMachineI386 && kConsoleIs64Bit)
        return settings::PrivateFilePath("tavoRelixHost-i686.exe");
    if (machine == kPeMachineAmd64 && !kConsoleIs64Bit)
        return settings::PrivateFilePath("tavoRelixHost-x86_64.exe");
    return DefaultHostProgram();
#else
    (void)library;
    return DefaultHostProgram();
#endif
}

// The host is chosen from the library file as it is at this call, since HostProgramFor reads that
// file's header.
LibraryChoice ChoiceOf(const StartupSettings& settings, paylib::CallWaiter* waiter) {
    return {settings.isolation, settings.callTimeout, waiter, HostProgramFor(settings.libraryPath)};
}

// Isolation::None loads the library into the console through a system loader. Because m_loader is
// declared before m_inProcess, it is destroyed after the library. Every other isolation value runs
// the library in a host program.
LoadedPaymentLibrary::LoadedPaymentLibrary(const std::filesystem::path& path,
                                           LibraryChoice choice) {
    if (choice.isolation == settings::Isolation::None) {
        m_loader = paylib::MakeSystemLoader();
        m_inProcess = std::make_unique<paylib::DynamicPaymentLibrary>(path, *m_loader);
    } else {
        m_hosted = std::make_unique<paylib::HostedPaymentLibrary>(
            path, paylib::HostedOptions{std::move(choice.hostProgram), choice.callTimeout,
                                        choice.waiter});
    }
}

// The destructor is defaulted here, where the forward-declared library types are complete.
LoadedPaymentLibrary::~LoadedPaymentLibrary() = default;

// The constructor sets exactly one of m_hosted and m_inProcess, so one of the two is always there
// to dereference.
paylib::PaymentLibrary& LoadedPaymentLibrary::library() {
    if (m_hosted) return *m_hosted;
    return *m_inProcess;
}

std::optional<long long> LoadedPaymentLibrary::hostProcessId() const {
    if (m_hosted) return m_hosted->hostProcessId();
    return std::nullopt;
}

// Follows the same dispatch as library(); per the header, the hosted form starts its host to find
// out.
const std::string& LoadedPaymentLibrary::loadFailure() {
    if (m_hosted) return m_hosted->loadFailure();
    return m_inProcess->loadFailure();
}

}  // namespace tavo::startup
