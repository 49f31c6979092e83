// The transcript: one JSON line per press, with the secrets masked.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "PressRecorder.h"

namespace tavo::record {

// Where a press stands in a scenario run; plain presses have none.
struct StepNames {
    std::string scenario;
    std::string step;
};

// The line for a press, ending in a line feed.
std::string TranscriptLine(const PressRecord& press, const std::optional<StepNames>& names);

// A transcript file, appended to.
class TranscriptFile {
  public:
    enum class Opened { Yes, No };
    [[nodiscard]] Opened open(const std::filesystem::path& path);
    [[nodiscard]] bool isOpen() const { return m_file.is_open(); }
    void write(const PressRecord& press, const std::optional<StepNames>& names = std::nullopt);

  private:
    std::ofstream m_file;
};

}  // namespace tavo::record
