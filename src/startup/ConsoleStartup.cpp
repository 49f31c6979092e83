// Settings to initial texts, library path and isolation, and the library's loading.
#include "ConsoleStartup.h"

#include "TextConversion.h"

namespace tavo::startup {

namespace {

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

}  // namespace

StartupSettings ReadStartupSettings(const settings::SettingsSources& sources,
                                    const CommandLineChoices& choices) {
    StartupSettings startup;
    const settings::Settings installed = settings::LoadSettings(sources, startup.problems);
    startup.initialTexts.paymentCode =
        SettingText(installed.paymentCode, "paymentCode", startup.problems);
    startup.initialTexts.devKey = SettingText(installed.devKey, "devKey", startup.problems);
    std::error_code error;
    startup.libraryPath = std::filesystem::absolute(
        choices.library.value_or(installed.library.value_or(settings::DefaultLibraryPath())),
        error);
    startup.isolation =
        choices.isolation.value_or(installed.isolation.value_or(settings::Isolation::Process));
    startup.callTimeout = std::chrono::seconds(choices.callTimeoutSeconds.value_or(
        installed.callTimeoutSeconds.value_or(static_cast<int>(kDefaultCallTimeout.count()))));
    return startup;
}

StartupSettings ReadStartupSettings(const settings::SettingsSources& sources,
                                    const std::optional<std::filesystem::path>& libraryOverride) {
    return ReadStartupSettings(sources, CommandLineChoices{libraryOverride, {}, {}});
}

std::filesystem::path DefaultHostProgram() {
#if defined(_WIN32)
    return settings::ExecutableDirectory() / "tavoRelixHost.exe";
#else
    return settings::ExecutableDirectory() / "tavoRelixHost";
#endif
}

LibraryChoice ChoiceOf(const StartupSettings& settings, paylib::CallWaiter* waiter) {
    return {settings.isolation, settings.callTimeout, waiter, DefaultHostProgram()};
}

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

paylib::PaymentLibrary& LoadedPaymentLibrary::library() {
    if (m_hosted) return *m_hosted;
    return *m_inProcess;
}

const std::string& LoadedPaymentLibrary::loadFailure() {
    if (m_hosted) return m_hosted->loadFailure();
    return m_inProcess->loadFailure();
}

}  // namespace tavo::startup
