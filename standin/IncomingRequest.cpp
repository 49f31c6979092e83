// Reading a request. Both widths end as code page 936 bytes that are parsed
// byte by byte: the console's styled writer doubles every 0x5C byte, also
// the second byte of a two-byte character, so only a byte-wise reader gets
// such a character back. A UTF-16 request is therefore narrowed first.
#include "IncomingRequest.h"

#include <json/value.h>

#include <cstring>
#include <sstream>

#include "JsonText.h"
#include "Refusal.h"
#include "ResultCodes.h"
#include "TextConversion.h"

namespace tavo::simulator {

namespace {

std::string TooLarge(std::size_t maxLength, const char* unit) {
    return "more than " + std::to_string(maxLength) + " " + unit;
}

std::string FirstLine(std::string text) {
    // The reader's messages begin "* Line 1, Column 2\n  Missing ...".
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Code page 936 bytes to UTF-8, or nothing when they are not valid.
std::optional<std::string> Cp936ToUtf8(const std::string& bytes) {
    if (bytes.empty()) return std::string();
    const std::u16string wide = text::NarrowToWide(bytes);
    if (wide.empty()) return std::nullopt;
    return text::Utf16ToUtf8(wide);
}

// A member name or reader message for an answer: the text when it is valid
// code page 936, else its ASCII bytes only.
std::string Readable(const std::string& bytes) {
    if (auto utf8 = Cp936ToUtf8(bytes)) return *std::move(utf8);
    std::string ascii;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80) ascii += c;
    }
    return ascii;
}

}  // namespace

IncomingRequest IncomingRequest::FromNarrow(const char* text, std::size_t maxLength) {
    if (text == nullptr) throw Refusal(ResultCode::NotJson, "no request text");
    const std::size_t length = strnlen(text, maxLength + 1);
    if (length > maxLength)
        throw Refusal(ResultCode::RequestTooLarge, TooLarge(maxLength, "bytes"));
    std::string bytes(text, length);
    if (!bytes.empty() && text::NarrowToWide(bytes).empty()) {
        throw Refusal(ResultCode::BadEncoding, "invalid byte sequence");
    }
    return FromCp936(bytes);
}

IncomingRequest IncomingRequest::FromWide(const char16_t* text, std::size_t maxLength) {
    if (text == nullptr) throw Refusal(ResultCode::NotJson, "no request text");
    std::size_t length = 0;
    while (length <= maxLength && text[length] != u'\0') ++length;
    if (length > maxLength) {
        throw Refusal(ResultCode::RequestTooLarge, TooLarge(maxLength, "UTF-16 code units"));
    }
    const std::u16string wide(text, length);
    std::string bytes = text::WideToNarrow(wide);
    if (!wide.empty() && bytes.empty()) {
        throw Refusal(ResultCode::BadEncoding,
                      "a character has no code page 936 form, or a surrogate is unpaired");
    }
    return FromCp936(bytes);
}

IncomingRequest IncomingRequest::FromCp936(const std::string& bytes) {
    // Any value may be the document, so that a lone string is told apart
    // from broken JSON; duplicate keys stay refused, as they are ambiguous.
    support::JsonRules rules = support::kStrictJson;
    rules.root = support::JsonRoot::AnyValue;
    support::JsonReading reading = support::ReadJson(bytes, rules);
    // The reader gives up when the nesting passes its stack limit.
    const std::string errors = reading.error.failure == support::JsonFailure::GaveUp
                                   ? reading.error.message
                                   : reading.error.report;
    if (!reading.value) throw Refusal(ResultCode::NotJson, FirstLine(Readable(errors)));
    const Json::Value root = *std::move(reading.value);
    if (!root.isObject()) throw Refusal(ResultCode::NotObject, "");

    IncomingRequest request;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string name = it.name();
        if (!it->isString()) {
            request.m_members[name] = std::nullopt;
            continue;
        }
        const std::string value = it->asString();
        if (value.find('\0') != std::string::npos) {
            throw Refusal(ResultCode::InvalidMember, Readable(name) + " holds a zero character");
        }
        auto utf8 = Cp936ToUtf8(value);
        if (!utf8) throw Refusal(ResultCode::BadEncoding, "the value of " + Readable(name));
        request.m_members[name] = std::move(*utf8);
    }
    return request;
}

const std::string& IncomingRequest::text(std::string_view member) const {
    const auto found = m_members.find(member);
    if (found == m_members.end()) throw Refusal(ResultCode::MissingMember, std::string(member));
    if (!found->second) throw Refusal(ResultCode::MemberNotString, std::string(member));
    return *found->second;
}

const std::string& IncomingRequest::identifier(std::string_view member,
                                               std::size_t maxBytes) const {
    const std::string& value = text(member);
    if (value.empty()) throw Refusal(ResultCode::InvalidMember, std::string(member) + " is empty");
    if (value.size() > maxBytes) {
        throw Refusal(ResultCode::InvalidMember, std::string(member) + " is longer than " +
                                                     std::to_string(maxBytes) + " bytes");
    }
    return value;
}

}  // namespace tavo::simulator
