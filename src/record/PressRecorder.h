// Records each press of a command: the call's bytes and time, the form's
// output after it, the message boxes it showed, the warnings it earned, and
// the secrets to mask them with. The runner and the window both record
// through it, so their transcripts are the same.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "CommandInfo.h"
#include "RecordingLibrary.h"
#include "SecretMasker.h"
#include "TesterForm.h"

namespace tavo::record {

struct PressRecord {
    const operations::CommandInfo* command = nullptr;
    CallRecord call;
    std::u16string answerText;  // the output box after the press, unless OutputBox::Left
    std::u16string merchantOrderNo;
    std::vector<std::u16string> messageBoxes;
    std::vector<std::string> warnings;            // UTF-8, holding no secret
    SecretMasker masker;                          // the secrets as the form held them at the press
    std::chrono::system_clock::time_point began;  // when the press began
};

// Whether a record copies the output box into answerText. A caller that
// writes the transcript line first and copies the box after it leaves the
// box where it is: a long answer is then not held twice beside the line.
enum class OutputBox { Copied, Left };

class PressRecorder {
  public:
    PressRecorder(paylib::PaymentLibrary& inner, SecretDisplay display)
        : m_library(inner), m_display(display) {}

    // The library to give the commands: every call goes through the recorder.
    [[nodiscard]] paylib::PaymentLibrary& library() { return m_library; }

    // Just before a press: notes the fields that can lose a character as the
    // command will read them, and whether the call's request bytes are
    // wanted (for a transcript).
    void begin(const form::TesterForm& form, CallBytes keep = CallBytes::Kept);
    // Just after it.
    [[nodiscard]] PressRecord finish(const operations::CommandInfo& command,
                                     const form::TesterForm& form,
                                     std::vector<std::u16string> messageBoxes,
                                     OutputBox output = OutputBox::Copied);

  private:
    RecordingLibrary m_library;
    SecretDisplay m_display;
    std::map<int, std::u16string> m_fieldsBefore;
    std::chrono::system_clock::time_point m_began;
};

}  // namespace tavo::record
