// The runner's console: the in-memory form with its commands, pressed,
// printed and recorded the same way for plain and scenario runs.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FormInitialisation.h"
#include "FormPresets.h"
#include "MemoryForm.h"
#include "PressRecorder.h"
#include "TesterCommands.h"
#include "Transcript.h"

namespace tavo::scenario {

enum class WarningsTo { StandardError, StepReport };

// Whether a line of standard error (without its line end) is one a console
// tells once however many presses meet its cause: a secret too short to be
// masked everywhere. Workers of one run each have a console, and the run
// tells it once.
bool IsToldOncePerRun(std::string_view line);

class Console {
  public:
    Console(paylib::PaymentLibrary& library, request::Clock& clock, record::SecretDisplay display,
            record::TranscriptFile& transcript, std::ostream& out, std::ostream& err);
    ~Console();

    // A fresh form in its initial state, then each preset in order.
    void start(const form::InitialFieldTexts& initialTexts,
               std::initializer_list<const FormPresets*> presets);
    // The same with one preset that is used up: its texts, which can be
    // many megabytes, move into the form rather than being copied.
    void start(const form::InitialFieldTexts& initialTexts, FormPresets&& presets);
    void apply(const std::vector<FieldText>& fields);
    // The payment method and serial mode the presets choose, if they do.
    void applyChoices(const FormPresets& presets);

    [[nodiscard]] form::MemoryForm& form() { return *m_form; }
    // The masker for the secrets the form holds now.
    [[nodiscard]] record::SecretMasker masker() const;

    // Presses, prints the output box on standard output and records the press.
    record::PressRecord press(const operations::CommandInfo& command,
                              const std::optional<record::StepNames>& names, WarningsTo warnings);

    // Whether each press keeps its request's bytes for the caller (an HTML
    // report shows a failed step's request), as a transcript has them kept.
    void keepRequests(bool keep) { m_keepRequests = keep; }

    // Whether the library crashed, ended its process or ran out of time in
    // any press so far.
    [[nodiscard]] bool libraryFaulted() const { return m_libraryFaulted; }

    // What the output box and the fault say of a press whose answer was too
    // long for the memory left.
    static constexpr std::u16string_view kAnswerNotHeld =
        u"The answer could not be held: there was not enough memory for it. The request "
        u"was sent and the library may have acted on it; its answer is lost.";
    static constexpr std::string_view kAnswerNotHeldFault =
        "its answer could not be held: out of memory";

  private:
    void resetForm(const form::InitialFieldTexts& initialTexts);
    [[nodiscard]] std::vector<std::u16string> boxesSince(std::size_t before) const;
    record::PressRecord pressAndTell(const operations::CommandInfo& command,
                                     const std::optional<record::StepNames>& names,
                                     WarningsTo warnings, std::size_t boxesBefore);
    record::PressRecord tellAnswerNotHeld(const operations::CommandInfo& command,
                                          const std::optional<record::StepNames>& names,
                                          WarningsTo warnings, std::size_t boxesBefore);
    // Prints the output box and the warnings, and writes the transcript line.
    void tell(const record::PressRecord& record, std::u16string_view output,
              const std::optional<record::StepNames>& names, WarningsTo warnings);
    // The same parts of telling, one at a time.
    void print(const record::PressRecord& record, std::u16string_view output, WarningsTo warnings);
    // Writes the line of a long answer from its bytes, with the form's box
    // let go of meanwhile, and gives the record and the form the box again.
    void writeFromAnswerBytes(record::PressRecord& record,
                              const std::optional<record::StepNames>& names);
    void connectCommands();

    record::PressRecorder m_recorder;
    request::Clock& m_clock;
    record::SecretDisplay m_display;
    record::TranscriptFile& m_transcript;
    std::ostream& m_out;
    std::ostream& m_err;
    std::unique_ptr<form::MemoryForm> m_form;
    std::unique_ptr<operations::TesterCommands> m_commands;
    std::set<std::string> m_toldTooShort;
    bool m_libraryFaulted = false;
    bool m_keepRequests = false;
    bool m_printed = false;  // whether this press's box is on standard output
};

}  // namespace tavo::scenario
