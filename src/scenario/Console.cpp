// Pressing on the in-memory form.
#include "Console.h"

#include <json/value.h>

#include <algorithm>
#include <new>

#include "ControlIds.h"
#include "EntryPoints.h"
#include "TextConversion.h"

namespace tavo::scenario {

namespace {

// Writes the text as UTF-8 piece by piece, so that a long answer is never
// held a second time, whole, in another form.
void WriteUtf8(std::ostream& out, std::u16string_view text) {
    std::string piece;
    text::ForEachUtf8Piece(text, piece, [&](std::string_view utf8) {
        out.write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
    });
}

// From this size on, a press's transcript line is made from its answer's
// bytes while the box is let go of: the line holds the answer four or five
// times over, and beside the box and the bytes a long answer would peak at
// up to eight times its size.
constexpr std::size_t kLongAnswerUnits = 1024 * 1024;

// Whether output, the box after a press, is a long answer's bytes made into
// text, holding no secret: the pieces the line would be made of are
// compared with it.
bool IsLongAnswerOfItsBytes(const record::PressRecord& record, std::u16string_view output) {
    if (output.size() < kLongAnswerUnits || !record.call.answerBytes ||
        record.masker.occursInWide(output)) {
        return false;
    }
    std::size_t at = 0;
    bool same = true;
    record::ForEachPieceOfAnswerText(*record.call.answerBytes,
                                     paylib::InfoOf(record.command->entry).width,
                                     [&](std::u16string_view piece) {
                                         same = same && piece.size() <= output.size() - at &&
                                                output.substr(at, piece.size()) == piece;
                                         if (same) at += piece.size();
                                     });
    return same && at == output.size();
}

constexpr std::string_view kShortSecretHead = "tavoRelixCli: the ";
constexpr std::string_view kShortSecretTail =
    " characters, so it is masked in its own request members only";

}  // namespace

bool IsToldOncePerRun(std::string_view line) {
    return line.starts_with(kShortSecretHead) && line.ends_with(kShortSecretTail);
}

Console::Console(paylib::PaymentLibrary& library, request::Clock& clock,
                 record::SecretDisplay display, record::TranscriptFile& transcript,
                 std::ostream& out, std::ostream& err)
    : m_recorder(library, display),
      m_clock(clock),
      m_display(display),
      m_transcript(transcript),
      m_out(out),
      m_err(err) {}

Console::~Console() = default;

void Console::start(const form::InitialFieldTexts& initialTexts,
                    std::initializer_list<const FormPresets*> presets) {
    resetForm(initialTexts);
    for (const FormPresets* preset : presets) {
        if (preset == nullptr) continue;
        apply(preset->fields);
        applyChoices(*preset);
    }
    connectCommands();
}

void Console::start(const form::InitialFieldTexts& initialTexts, FormPresets&& presets) {
    resetForm(initialTexts);
    for (FieldText& field : presets.fields)
        m_form->MoveDlgItemText(field.id, std::move(field.text));
    applyChoices(presets);
    connectCommands();
}

void Console::resetForm(const form::InitialFieldTexts& initialTexts) {
    m_commands.reset();
    m_form = std::make_unique<form::MemoryForm>();
    form::InitialiseForm(*m_form, initialTexts);
}

void Console::applyChoices(const FormPresets& presets) {
    if (presets.payType) {
        m_form->CheckRadioButton(form::id::kFirstPayType, form::id::kLastPayType, *presets.payType);
    }
    if (presets.autoSerialNumber) {
        m_form->CheckDlgButton(form::id::kAutoSerialNumber,
                               *presets.autoSerialNumber ? form::kChecked : form::kUnchecked);
    }
}

void Console::connectCommands() {
    m_form->setMessageBoxObserver([this](const std::u16string& text) {
        m_err << "message box: " << text::Utf16ToUtf8(masker().maskWide(text)) << "\n";
    });
    m_commands =
        std::make_unique<operations::TesterCommands>(*m_form, m_recorder.library(), m_clock);
}

void Console::apply(const std::vector<FieldText>& fields) {
    for (const FieldText& field : fields) m_form->SetDlgItemText(field.id, field.text);
}

record::SecretMasker Console::masker() const {
    return record::SecretMasker(
        {m_form->GetDlgItemText(form::id::kDevKey), m_form->GetDlgItemText(form::id::kPaymentCode)},
        m_display);
}

std::vector<std::u16string> Console::boxesSince(std::size_t before) const {
    return {m_form->messageBoxes().begin() + static_cast<std::ptrdiff_t>(before),
            m_form->messageBoxes().end()};
}

record::PressRecord Console::press(const operations::CommandInfo& command,
                                   const std::optional<record::StepNames>& names,
                                   WarningsTo warnings) {
    const std::size_t boxesBefore = m_form->messageBoxes().size();
    m_printed = false;
    try {
        return pressAndTell(command, names, warnings, boxesBefore);
    } catch (const std::bad_alloc&) {
    } catch (const Json::RuntimeError&) {
        // JsonCpp tells a string it could not allocate this way.
    }
    return tellAnswerNotHeld(command, names, warnings, boxesBefore);
}

record::PressRecord Console::pressAndTell(const operations::CommandInfo& command,
                                          const std::optional<record::StepNames>& names,
                                          WarningsTo warnings, std::size_t boxesBefore) {
    m_recorder.begin(*m_form, m_transcript.isOpen() || m_keepRequests ? record::CallBytes::Kept
                                                                      : record::CallBytes::Dropped);
    (m_commands.get()->*(command.run))();
    // The form and the record hold the answer now; the host's copy of it
    // would only add to the peak of a long answer's transcript line.
    m_recorder.library().releaseLastAnswer();
    // The output box is copied into the record only after the transcript
    // line is written and gone: a long answer is held in the box, in its
    // bytes and in the line, and not a fourth time.
    record::PressRecord record =
        m_recorder.finish(command, *m_form, boxesSince(boxesBefore), record::OutputBox::Left);
    std::u16string storage;
    const std::u16string_view output = m_form->ViewDlgItemText(form::id::kOutput, storage);
    if (m_transcript.isOpen() && IsLongAnswerOfItsBytes(record, output)) {
        print(record, output, warnings);
        writeFromAnswerBytes(record, names);
        return record;
    }
    tell(record, output, names, warnings);
    record.answerText = storage.empty() ? std::u16string(output) : std::move(storage);
    return record;
}

void Console::writeFromAnswerBytes(record::PressRecord& record,
                                   const std::optional<record::StepNames>& names) {
    m_form->ReleaseDlgItemText(form::id::kOutput);
    m_transcript.writeOfAnswerBytes(record, names);
    // The pieces were found equal to the box, so joined they are the box.
    // A narrow answer has no more units than bytes; what is reserved and
    // never written costs no memory.
    const paylib::TextWidth width = paylib::InfoOf(record.command->entry).width;
    const std::size_t bytes = record.call.answerBytes->size();
    record.answerText.reserve(width == paylib::TextWidth::Narrow ? bytes : bytes / 2);
    record::ForEachPieceOfAnswerText(
        *record.call.answerBytes, width,
        [&](std::u16string_view piece) { record.answerText += piece; });
    m_form->SetDlgItemText(form::id::kOutput, record.answerText);
}

// Whatever of the answer was held is let go first: the form's box, the
// host's copy, the bytes. The press was sent and the library may have
// acted on it, so it is told as a fault of the press, and the run goes on.
record::PressRecord Console::tellAnswerNotHeld(const operations::CommandInfo& command,
                                               const std::optional<record::StepNames>& names,
                                               WarningsTo warnings, std::size_t boxesBefore) {
    m_form->SetDlgItemText(form::id::kOutput, std::u16string(kAnswerNotHeld));
    m_recorder.library().releaseLastAnswer();
    record::PressRecord record = m_recorder.finish(command, *m_form, boxesSince(boxesBefore));
    record.call.answerBytes.reset();
    record.call.called = true;
    record.call.fault = kAnswerNotHeldFault;
    m_libraryFaulted = true;
    m_err << "tavoRelixCli: " << command.caption << ": " << kAnswerNotHeldFault << "\n";
    tell(record, record.answerText, names, warnings);
    return record;
}

void Console::tell(const record::PressRecord& record, std::u16string_view output,
                   const std::optional<record::StepNames>& names, WarningsTo warnings) {
    print(record, output, warnings);
    m_transcript.write(record, output, names);
}

void Console::print(const record::PressRecord& record, std::u16string_view output,
                    WarningsTo warnings) {
    if (record.call.fault || record.call.hostEndedBefore) m_libraryFaulted = true;
    for (const std::string& secret : record.masker.tooShort()) {
        if (m_toldTooShort.insert(secret).second) {
            m_err << kShortSecretHead << secret << " is shorter than "
                  << record::kShortestSecretMaskedEverywhere << kShortSecretTail << "\n";
        }
    }
    // A press whose answer could not be held after it was printed is told
    // again below it, not in its place.
    if (!m_printed || record.call.fault == kAnswerNotHeldFault) {
        // A long answer is copied for masking only when a secret occurs in it.
        if (record.masker.occursInWide(output)) {
            WriteUtf8(m_out, record.masker.maskWide(std::u16string(output)));
        } else {
            WriteUtf8(m_out, output);
        }
        m_out << "\n";
        m_out.flush();
        m_printed = true;
    }
    if (warnings == WarningsTo::StandardError) {
        for (const std::string& warning : record.warnings) m_err << "warning: " << warning << "\n";
    }
}

}  // namespace tavo::scenario
