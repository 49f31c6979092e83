// The runner's reports put in place whole, and a failure told once.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

#include "OutputFiles.h"
#include "ProgramName.h"

namespace tavo::cli {

// A report file (JUnit, the check's JSON) that a run may write many times:
// each time the whole report replaces the last, so a kill leaves the last
// whole one. The first failure is told on standard error.
class ReportFile {
  public:
    ReportFile(std::string_view what, const std::optional<std::filesystem::path>& path)
        : m_what(what), m_path(path) {
        std::error_code missing;
        m_replaceable = !m_path || !std::filesystem::exists(*m_path, missing) ||
                        std::filesystem::is_regular_file(*m_path, missing);
    }

    // The report so far, in place of the last; left for the end where the
    // path is no file to replace (/dev/stdout, a pipe), which would take
    // each report after the other.
    void progress(const std::string& contents, std::ostream& err) {
        if (m_replaceable) write(contents, err);
    }
    // The whole report, unless progress wrote it already.
    void finish(const std::string& contents, std::ostream& err) {
        if (!m_written || contents != m_last) write(contents, err);
    }
    // Whether the run was given a file for this report: a report nobody
    // asked for is not made, as a run of thousands of steps would make it
    // after each scenario.
    [[nodiscard]] bool wanted() const { return m_path.has_value(); }
    // Whether a write failed.
    [[nodiscard]] bool lost() const { return static_cast<bool>(m_failure); }

  private:
    void write(const std::string& contents, std::ostream& err) {
        if (!m_path) return;
        const std::error_code error = record::WriteWholeFile(*m_path, contents);
        m_written = !error;
        if (m_written) m_last = contents;
        if (!error || m_failure) return;
        m_failure = error;
        err << kProgram << ": " << record::CannotWrite(m_what, *m_path, error) << "\n";
    }

    std::string m_what;
    std::optional<std::filesystem::path> m_path;
    bool m_replaceable = true;
    bool m_written = false;
    std::string m_last;  // what the file holds after the last write that held
    std::error_code m_failure;
};

}  // namespace tavo::cli
