// The UTF-16 and narrow exchanges.
#include "Exchanges.h"

#include "ControlIds.h"
#include "TextConversion.h"

namespace tavo::request {

void ShowUnavailable(form::TesterForm& form, const std::string& reasonUtf8) {
    form.SetDlgItemText(
        form::id::kOutput,
        text::Utf8ToUtf16(reasonUtf8).value_or(u"the payment library cannot be called.\n"));
}

void ShowNoAnswer(form::TesterForm& form) { form.SetDlgItemText(form::id::kOutput, kNoAnswerText); }

void RunUtf16Exchange(form::TesterForm& form, paylib::PaymentLibrary& library, paylib::Entry entry,
                      std::string styledText) {
    // The request stays alive until the answer has been copied: a library that
    // answers from the argument's storage must not make us read freed memory.
    const std::u16string request = text::NarrowToWide(styledText);
    std::string().swap(styledText);
    const paylib::WideAnswer answer = library.callWide(entry, paylib::AsWideChars(request.c_str()));
    if (!answer.called()) return ShowUnavailable(form, answer.unavailable);
    if (answer.text == nullptr) return ShowNoAnswer(form);
    form.MoveDlgItemText(form::id::kOutput, std::u16string(paylib::AsChar16(answer.text)));
}

void RunNarrowExchange(form::TesterForm& form, paylib::PaymentLibrary& library, paylib::Entry entry,
                       const std::string& styledText) {
    const paylib::NarrowAnswer answer = library.callNarrow(entry, styledText.c_str());
    if (!answer.called()) return ShowUnavailable(form, answer.unavailable);
    if (answer.text == nullptr) return ShowNoAnswer(form);
    std::u16string wide;
    text::NarrowToWide(std::string_view(answer.text), wide);
    form.MoveDlgItemText(form::id::kOutput, std::move(wide));
}

}  // namespace tavo::request
