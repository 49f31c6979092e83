// The transcript: one JSON line per press, with the secrets masked.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "OutputFiles.h"
#include "PressRecorder.h"

namespace tavo::record {

// Where a press stands in a scenario run; plain presses have none.
struct StepNames {
    std::string scenario;
    std::string step;
};

// The line for a press, ending in a line feed.
std::string TranscriptLine(const PressRecord& press, const std::optional<StepNames>& names);

// A transcript file, appended to one whole line at a time. A run killed in
// a write may still leave a cut line; the next run ends it before its own.
class TranscriptFile {
  public:
    enum class Opened { Yes, No };
    // Opens path for appending, its folders made; on No, failure() says why.
    [[nodiscard]] Opened open(const std::filesystem::path& path);
    [[nodiscard]] bool isOpen() const { return m_file.isOpen() || m_holding; }
    // Whether open found the file's last line cut (no line end) and ended it.
    [[nodiscard]] bool endedCutLine() const { return m_endedCutLine; }
    // The line, in one write. After a failed write nothing more is written:
    // a line put after a cut one would be lost with it.
    void write(const PressRecord& press, const std::optional<StepNames>& names = std::nullopt);
    // Closes the file; then failure() holds every failure of the file's.
    void close();
    // The first failure to open, write or close; empty while all is well.
    [[nodiscard]] const std::error_code& failure() const { return m_failure; }
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

    // A transcript of one worker of several: its lines are held here, not
    // written, until the run puts them in the file in the order of its
    // scenarios; open() is not called.
    void holdLines() { m_holding = true; }
    // The lines held since the last call, taken.
    [[nodiscard]] std::string takeHeldLines() { return std::exchange(m_held, {}); }
    // Whole lines, as takeHeldLines gave them, in one write.
    void writeLines(std::string_view lines);

  private:
    AppendFile m_file;
    std::filesystem::path m_path;
    std::error_code m_failure;
    bool m_endedCutLine = false;
    bool m_holding = false;
    std::string m_held;
};

}  // namespace tavo::record
