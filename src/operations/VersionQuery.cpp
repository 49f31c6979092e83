// getVersion and getVersionA: the only commands that read the answer. It is
// parsed with JsonCpp's classic reader and shown re-written in the styled
// form, or as the failure text.
#include <json/reader.h>

#include "ControlIds.h"
#include "Exchanges.h"
#include "StyledWriter.h"
#include "TesterCommands.h"
#include "TextConversion.h"
#include "VersionDocument.h"

namespace tavo::operations {

// The classic reader with its default features: comments kept, any value as
// the root, trailing text ignored, as the library's callers read an answer;
// the strict reader of src/support would refuse answers they take. Its
// std::string overload is the one to call: in JsonCpp 1.9.5 the pointer
// overload reads past a final carriage return.
bool ParseLenientlyAsCallersDo(const std::string& documentText, Json::Value& value,
                               std::string* errors) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::Reader reader;
    try {
        const bool parsed = reader.parse(documentText, value);
        if (!parsed && errors != nullptr) *errors = reader.getFormattedErrorMessages();
        return parsed;
    } catch (const std::exception& error) {
        // Deeper than 1000 levels the reader throws instead of failing.
        if (errors != nullptr) *errors = error.what();
        return false;
    }
#pragma GCC diagnostic pop
}

void TesterCommands::versionQuery(paylib::Entry entry) {
    std::string documentText;
    if (paylib::InfoOf(entry).width == paylib::TextWidth::Utf16) {
        const paylib::WideAnswer answer = m_library.callWide(entry, nullptr);
        if (!answer.called()) return request::ShowUnavailable(m_form, answer.unavailable);
        if (answer.text == nullptr) return request::ShowNoAnswer(m_form);
        documentText = text::WideToNarrow(std::u16string(paylib::AsChar16(answer.text)));
    } else {
        const paylib::NarrowAnswer answer = m_library.callNarrow(entry, nullptr);
        if (!answer.called()) return request::ShowUnavailable(m_form, answer.unavailable);
        if (answer.text == nullptr) return request::ShowNoAnswer(m_form);
        documentText = answer.text;
    }
    Json::Value value;
    m_form.SetDlgItemTextA(form::id::kOutput, ParseLenientlyAsCallersDo(documentText, value)
                                                  ? request::ToStyledString(value)
                                                  : std::string(kParseFailedText));
}

void TesterCommands::getVersion() { versionQuery(paylib::Entry::getVersion); }
void TesterCommands::getVersionA() { versionQuery(paylib::Entry::getVersionA); }

}  // namespace tavo::operations
