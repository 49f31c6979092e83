// Quoting text for JSON, XML, HTML and a shell.
#include "Quoting.h"

#include "JsonText.h"

namespace tavo::support {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The code point at `at`, moving past it; kNotUtf8 for a byte that starts no
// sequence or one cut short, which is then passed over alone. The forms that
// need the most bytes are not checked further: an overlong form or a
// surrogate decodes to what its bits say, and the targets' rules then keep
// or replace it as they would the character.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const int length = lead < 0x80         ? 1
                       : (lead >> 5) == 6  ? 2
                       : (lead >> 4) == 14 ? 3
                       : (lead >> 3) == 30 ? 4
                                           : 0;
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return kNotUtf8;
    }
    char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) {
            ++at;
            return kNotUtf8;
        }
        codePoint = codePoint << 6 | (next & 0x3F);
    }
    at += static_cast<std::size_t>(length);
    return codePoint;
}

bool XmlAllows(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

enum class XmlPlace { Attribute, Content };

std::string EscapedXml(std::string_view text, XmlPlace place) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t c = NextCodePoint(text, at);
        if (!XmlAllows(c)) {
            out += kReplacement;
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"' && place == XmlPlace::Attribute) {
            out += "&quot;";
        } else if (c == '\r' || (c < 0x20 && place == XmlPlace::Attribute)) {
            // Kept as they are, where a parser would turn them into spaces or line feeds.
            out += "&#" + std::to_string(static_cast<unsigned>(c)) + ";";
        } else {
            out.append(text, start, at - start);
        }
    }
    return out;
}

}  // namespace

std::string QuoteJson(std::string_view utf8) { return CompactJson(Json::Value(std::string(utf8))); }

std::string EscapeXmlText(std::string_view utf8) { return EscapedXml(utf8, XmlPlace::Content); }

std::string EscapeXmlAttribute(std::string_view utf8) {
    return EscapedXml(utf8, XmlPlace::Attribute);
}

std::string EscapeHtmlText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t start = at;
        const char32_t c = NextCodePoint(utf8, at);
        if (!XmlAllows(c) || c == 0x7F) {
            out += kReplacement;
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (c == '\'') {
            out += "&#39;";
        } else {
            out.append(utf8, start, at - start);
        }
    }
    return out;
}

std::string QuoteForShell(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

}  // namespace tavo::support
