// Recording a press.
#include "PressRecorder.h"

#include "ControlIds.h"
#include "FormControls.h"
#include "PressWarnings.h"

namespace tavo::record {

void PressRecorder::begin(const form::TesterForm& form, CallBytes keep) {
    m_began = std::chrono::system_clock::now();
    (void)m_library.take();
    m_library.keepCallBytes(keep);
    m_fieldsBefore.clear();
    for (const form::ControlInfo& control : form::FormControls()) {
        if (!form::IsTextField(control.kind)) continue;
        // Only a text that can lose a character earns a warning, and a copy
        // of every field, long ones included, would cost as much as the press.
        std::u16string storage;
        const std::u16string_view text = form.ViewDlgItemText(control.id, storage);
        if (HoldsUnrepresentable(text)) m_fieldsBefore[control.id] = std::u16string(text);
    }
}

PressRecord PressRecorder::finish(const operations::CommandInfo& command,
                                  const form::TesterForm& form,
                                  std::vector<std::u16string> messageBoxes, OutputBox box) {
    CallRecord call = m_library.take();
    std::u16string output;
    std::u16string storage;
    const std::u16string_view shown =
        box == OutputBox::Copied
            ? std::u16string_view(output = form.GetDlgItemText(form::id::kOutput))
            : form.ViewDlgItemText(form::id::kOutput, storage);
    std::vector<std::string> warnings = PressWarnings(command, m_fieldsBefore, call, shown);
    // Told with the press that found it: the press itself was answered.
    if (call.hostEndedBefore) warnings.insert(warnings.begin(), *call.hostEndedBefore);
    // The commands never change the secret fields, so the texts the press
    // was made with are those the form holds now.
    SecretMasker masker(
        {form.GetDlgItemText(form::id::kDevKey), form.GetDlgItemText(form::id::kPaymentCode)},
        m_display);
    return PressRecord{&command,
                       std::move(call),
                       std::move(output),
                       form.GetDlgItemText(form::id::kMerchantOrderNo),
                       std::move(messageBoxes),
                       std::move(warnings),
                       std::move(masker),
                       m_began};
}

}  // namespace tavo::record
