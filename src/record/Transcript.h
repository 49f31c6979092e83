// The transcript: one JSON line per press, with the secrets masked.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "EntryPoints.h"
#include "OutputFiles.h"
#include "PressRecorder.h"
#include "TextConversion.h"

namespace tavo::record {

// Where a press stands in a scenario run; plain presses have none.
struct StepNames {
    std::string scenario;
    std::string step;
};

// The line for a press, ending in a line feed: answerText is the output
// box after the press (the record holds it unless it left it in the form),
// run the id of the run that pressed.
std::string TranscriptLine(const PressRecord& press, std::u16string_view answerText,
                           const std::optional<StepNames>& names, std::string_view run);

// The text of an answer's bytes, as the output box shows it, a piece at a
// time: code page 936 converted, or UTF-16 little-endian read, in pieces that
// each convert on their own (text::ForEachNarrowPiece, ForEachUtf16LePiece).
template <typename Use>
void ForEachPieceOfAnswerText(const std::string& bytes, paylib::TextWidth width, Use&& use) {
    std::u16string piece;
    if (width == paylib::TextWidth::Narrow) {
        text::ForEachNarrowPiece(bytes, piece, use);
    } else {
        text::ForEachUtf16LePiece(bytes, piece, use);
    }
}

// The same line for a press whose output box is its answer's bytes made
// into text (ForEachPieceOfAnswerText) and holds no secret, made from the
// bytes alone: its caller can let go of the box while the line is held.
std::string TranscriptLineOfAnswerBytes(const PressRecord& press,
                                        const std::optional<StepNames>& names,
                                        std::string_view run);

// A time as the lines give it: UTC, ISO 8601 to the millisecond
// ("2026-12-17T20:12:35.123Z").
std::string TranscriptTime(std::chrono::system_clock::time_point time);

// A new run id: the time it was made and 64 random bits, so that runs
// appended to one file, even by runners started in the same millisecond,
// are told apart.
std::string NewTranscriptRunId();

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
    void write(const PressRecord& press, std::u16string_view answerText,
               const std::optional<StepNames>& names);
    // The line of TranscriptLineOfAnswerBytes, in one write.
    void writeOfAnswerBytes(const PressRecord& press, const std::optional<StepNames>& names);
    // Closes the file; then failure() holds every failure of the file's.
    void close();
    // The first failure to open, write or close; empty while all is well.
    [[nodiscard]] const std::error_code& failure() const { return m_failure; }
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    // The id on every line this file was given since it was opened.
    [[nodiscard]] const std::string& run() const { return m_run; }

    // A transcript of one worker of several: its lines are held here, not
    // written, until the run puts them in the file in the order of its
    // scenarios; open() is not called. Its lines carry the file's run id.
    void holdLines(std::string run) {
        m_holding = true;
        m_run = std::move(run);
    }
    // The lines held since the last call, taken.
    [[nodiscard]] std::string takeHeldLines() { return std::exchange(m_held, {}); }
    // Whole lines, as takeHeldLines gave them, in one write.
    void writeLines(std::string_view lines);

  private:
    AppendFile m_file;
    std::filesystem::path m_path;
    std::string m_run;
    std::error_code m_failure;
    bool m_endedCutLine = false;
    bool m_holding = false;
    std::string m_held;
};

}  // namespace tavo::record
