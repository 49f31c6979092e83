// The runner's reports put in place whole, and a failure told once.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

#include "OutputFiles.h"

namespace tavo::cli {

// A report file (JUnit, the check's JSON) that a run may write many times:
// each time the whole report replaces the last, so a kill leaves the last
// whole one. The first failure is told on standard error.
class ReportFile {
  public:
    ReportFile(std::string_view what, const std::optional<std::filesystem::path>& path)
        : m_what(what), m_path(path) {}

    void write(const std::string& contents, std::ostream& err) {
        if (!m_path) return;
        const std::error_code error = record::WriteWholeFile(*m_path, contents);
        if (!error || m_failure) return;
        m_failure = error;
        err << "tavoRelixCli: " << record::CannotWrite(m_what, *m_path, error) << "\n";
    }
    // Whether a write failed.
    [[nodiscard]] bool lost() const { return static_cast<bool>(m_failure); }

  private:
    std::string m_what;
    std::optional<std::filesystem::path> m_path;
    std::error_code m_failure;
};

}  // namespace tavo::cli
