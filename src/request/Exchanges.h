// The two ways a request command hands its styled text to a library entry and
// shows the answer in the output box.
#pragma once

#include <string>

#include "PaymentLibrary.h"
#include "TesterForm.h"

namespace tavo::request {

inline constexpr const char16_t* kNoAnswerText = u"the payment library returned no text.\n";

// Widens the text, calls the UTF-16 entry and shows its answer unchanged.
// The narrow text is let go once widened.
void RunUtf16Exchange(form::TesterForm& form, paylib::PaymentLibrary& library, paylib::Entry entry,
                      std::string styledText);

// Calls the narrow entry with the text itself and shows its answer widened.
void RunNarrowExchange(form::TesterForm& form, paylib::PaymentLibrary& library, paylib::Entry entry,
                       const std::string& styledText);

// The texts for an entry that could not be called, or that returned no text.
void ShowUnavailable(form::TesterForm& form, const std::string& reasonUtf8);
void ShowNoAnswer(form::TesterForm& form);

}  // namespace tavo::request
