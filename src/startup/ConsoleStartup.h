// The start-up steps that the window and the runner share: the installation
// settings become the form's initial texts and the payment library's path,
// and the library is loaded from that path.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DynamicPaymentLibrary.h"
#include "FormInitialisation.h"
#include "Settings.h"

namespace tavo::startup {

struct StartupSettings {
    form::InitialFieldTexts initialTexts;
    std::filesystem::path libraryPath;  // absolute
    // The transcript setting: where every press is recorded, if anywhere.
    std::optional<std::filesystem::path> transcriptPath;
    // What was wrong with the settings, in the order found, for the caller to
    // show; the values of the secrets never appear here.
    std::vector<std::string> problems;
};

// Reads every settings source. libraryOverride, when given, wins over the
// library setting; without either, the stand-in shipped beside the programs.
StartupSettings ReadStartupSettings(
    const settings::SettingsSources& sources,
    const std::optional<std::filesystem::path>& libraryOverride = {});

// The payment library bound from a file, with the loader it came through.
// A library that cannot be loaded is still an object: every entry then says why.
class LoadedPaymentLibrary {
  public:
    explicit LoadedPaymentLibrary(const std::filesystem::path& path);

    [[nodiscard]] paylib::DynamicPaymentLibrary& library() { return m_library; }
    [[nodiscard]] const std::string& loadFailure() const { return m_library.loadFailure(); }

  private:
    std::unique_ptr<paylib::LibraryLoader> m_loader;
    paylib::DynamicPaymentLibrary m_library;
};

}  // namespace tavo::startup
