// The start-up steps that the window and the runner share: the installation
// settings become the form's initial texts, the payment library's path and
// the way it is run, and the library is loaded from that path.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FormInitialisation.h"
#include "Settings.h"

namespace tavo::paylib {
class CallWaiter;
class DynamicPaymentLibrary;
class HostedPaymentLibrary;
class LibraryLoader;
class PaymentLibrary;
}  // namespace tavo::paylib

namespace tavo::startup {

inline constexpr std::chrono::seconds kDefaultCallTimeout{300};

struct StartupSettings {
    form::InitialFieldTexts initialTexts;
    std::filesystem::path libraryPath;  // absolute
    // The transcript setting: where every press is recorded, if anywhere.
    std::optional<std::filesystem::path> transcriptPath;
    settings::Isolation isolation = settings::Isolation::Process;
    std::chrono::seconds callTimeout = kDefaultCallTimeout;  // 0: no limit
    settings::SoakSettings soak;                             // a soak run's thresholds
    // What was wrong with the settings, in the order found, for the caller to
    // show; the values of the secrets never appear here.
    std::vector<std::string> problems;
    // Every profile the settings define, sorted bytewise.
    std::vector<std::string> profileNames;
    // When the profile asked for is not among them: the usage error to show,
    // naming the profiles there are. Nothing of it is then applied.
    std::optional<std::string> unknownProfile;
};

// What the command line chose; each wins over its setting.
struct CommandLineChoices {
    std::optional<std::filesystem::path> library;
    std::optional<settings::Isolation> isolation;
    std::optional<int> callTimeoutSeconds;
    std::optional<std::string> profile = {};  // over TAVORELIX_PROFILE
};

// Reads every settings source. Without a library chosen on the command line
// or in the settings, the stand-in shipped beside the programs.
StartupSettings ReadStartupSettings(const settings::SettingsSources& sources,
                                    const CommandLineChoices& choices);
StartupSettings ReadStartupSettings(
    const settings::SettingsSources& sources,
    const std::optional<std::filesystem::path>& libraryOverride = {});

// The library host shipped beside the programs.
std::filesystem::path DefaultHostProgram();

// The host that can load this library: on Windows, a DLL of the other
// architecture needs tavoRelixHost-i686.exe or tavoRelixHost-x86_64.exe.
std::filesystem::path HostProgramFor(const std::filesystem::path& library);

struct LibraryChoice {
    settings::Isolation isolation = settings::Isolation::Process;
    std::chrono::seconds callTimeout = kDefaultCallTimeout;
    paylib::CallWaiter* waiter = nullptr;  // told while a hosted call runs
    std::filesystem::path hostProgram = DefaultHostProgram();
};

LibraryChoice ChoiceOf(const StartupSettings& settings, paylib::CallWaiter* waiter = nullptr);

// The payment library bound from a file, in the console or in a host, with
// the loader it came through. A library that cannot be loaded is still an
// object: every entry then says why.
class LoadedPaymentLibrary {
  public:
    explicit LoadedPaymentLibrary(const std::filesystem::path& path, LibraryChoice choice = {});
    ~LoadedPaymentLibrary();
    LoadedPaymentLibrary(const LoadedPaymentLibrary&) = delete;
    LoadedPaymentLibrary& operator=(const LoadedPaymentLibrary&) = delete;

    [[nodiscard]] paylib::PaymentLibrary& library();
    // Empty when the library loaded. A hosted library starts its host to tell.
    [[nodiscard]] const std::string& loadFailure();
    // The process number of the library's running host; nothing inside the
    // console or while no host runs.
    [[nodiscard]] std::optional<long long> hostProcessId() const;
    // The library in its host; null inside the console.
    [[nodiscard]] paylib::HostedPaymentLibrary* hosted() { return m_hosted.get(); }

  private:
    std::unique_ptr<paylib::LibraryLoader> m_loader;
    std::unique_ptr<paylib::DynamicPaymentLibrary> m_inProcess;
    std::unique_ptr<paylib::HostedPaymentLibrary> m_hosted;
};

}  // namespace tavo::startup
