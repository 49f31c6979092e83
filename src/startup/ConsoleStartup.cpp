// Settings to initial texts and library path, and the library's loading.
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
                                    const std::optional<std::filesystem::path>& libraryOverride) {
    StartupSettings startup;
    const settings::Settings installed = settings::LoadSettings(sources, startup.problems);
    startup.initialTexts.paymentCode =
        SettingText(installed.paymentCode, "paymentCode", startup.problems);
    startup.initialTexts.devKey = SettingText(installed.devKey, "devKey", startup.problems);
    startup.transcriptPath = installed.transcript;
    std::error_code error;
    startup.libraryPath = std::filesystem::absolute(
        libraryOverride.value_or(installed.library.value_or(settings::DefaultLibraryPath())),
        error);
    return startup;
}

LoadedPaymentLibrary::LoadedPaymentLibrary(const std::filesystem::path& path)
    : m_loader(paylib::MakeSystemLoader()), m_library(path, *m_loader) {}

}  // namespace tavo::startup
