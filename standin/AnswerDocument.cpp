// Writing an answer in either width. The narrow text is styled from code
// page 936 strings. The UTF-16 text is styled from the UTF-8 strings and
// then widened, not widened from the narrow text: the styled form doubles
// every 0x5C byte, and a code page 936 character whose second byte is 0x5C
// would come out of the widening followed by a stray backslash.
#include "AnswerDocument.h"

#include "StyledWriter.h"
#include "TextConversion.h"

namespace tavo::simulator {

namespace {

std::u16string Utf8ToWideLenient(const std::string& utf8) {
    if (auto wide = text::Utf8ToUtf16(utf8)) return *std::move(wide);
    std::u16string ascii;
    for (const char c : utf8) ascii += static_cast<unsigned char>(c) < 0x80 ? char16_t(c) : u'?';
    return ascii;
}

Json::Value ToCp936(const Json::Value& value) {
    switch (value.type()) {
        case Json::stringValue:
            return Json::Value(Cp936OrQuestionMarks(Utf8ToWideLenient(value.asString())));
        case Json::arrayValue: {
            Json::Value array(Json::arrayValue);
            for (const Json::Value& element : value) array.append(ToCp936(element));
            return array;
        }
        case Json::objectValue: {
            Json::Value object(Json::objectValue);
            for (auto it = value.begin(); it != value.end(); ++it) {
                object[Cp936OrQuestionMarks(Utf8ToWideLenient(it.name()))] = ToCp936(*it);
            }
            return object;
        }
        default:
            return value;
    }
}

}  // namespace

std::string Cp936OrQuestionMarks(const std::u16string& wide) {
    if (wide.empty()) return {};
    std::string narrow = text::WideToNarrow(wide);
    if (!narrow.empty()) return narrow;
    for (const char16_t unit : wide) {
        const std::string one = text::WideToNarrow(std::u16string(1, unit));
        // A surrogate pair gives two marks; the texts here hold none.
        narrow += one.empty() ? std::string("?") : one;
    }
    return narrow;
}

AnswerDocument AnswerDocument::Result(ResultCode code, std::string_view detail) {
    AnswerDocument answer;
    answer.m_root["resultCode"] = std::string(InfoOf(code).number);
    answer.m_root["resultMsg"] = ResultMessage(code, detail);
    return answer;
}

std::string AnswerDocument::narrowText() const { return request::ToStyledString(ToCp936(m_root)); }

std::u16string AnswerDocument::wideText() const {
    return Utf8ToWideLenient(request::ToStyledString(m_root));
}

}  // namespace tavo::simulator
