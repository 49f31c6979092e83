// Quoting text for JSON, XML, HTML and a shell.
#include "Quoting.h"

#include <array>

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

// What a target does with each character: the references it writes for
// ASCII characters, and whether a character outside what XML 1.0 allows, or
// DEL, becomes U+FFFD. One table per target, one loop for all of them.
struct EscapeRules {
    std::array<std::string_view, 128> references{};  // empty: kept as it is
    bool replaceDelete = false;
};

constexpr EscapeRules MakeRules(bool attribute, bool html) {
    EscapeRules rules;
    rules.references['&'] = "&amp;";
    rules.references['<'] = "&lt;";
    rules.references['>'] = "&gt;";
    if (attribute || html) rules.references['"'] = "&quot;";
    if (html) {
        rules.references['\''] = "&#39;";
        rules.replaceDelete = true;
    } else {
        // Kept as they are, where a parser would turn them into line feeds,
        // or, in an attribute, into spaces.
        rules.references['\r'] = "&#13;";
        if (attribute) {
            rules.references['\t'] = "&#9;";
            rules.references['\n'] = "&#10;";
        }
    }
    return rules;
}

constexpr EscapeRules kXmlContent = MakeRules(false, false);
constexpr EscapeRules kXmlAttribute = MakeRules(true, false);
constexpr EscapeRules kHtml = MakeRules(false, true);

std::string Escaped(std::string_view text, const EscapeRules& rules) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t c = NextCodePoint(text, at);
        if (!XmlAllows(c) || (c == 0x7F && rules.replaceDelete)) {
            out += kReplacement;
        } else if (c < 0x80 && !rules.references[c].empty()) {
            out += rules.references[c];
        } else {
            out.append(text, start, at - start);
        }
    }
    return out;
}

}  // namespace

std::string QuoteJson(std::string_view utf8) { return CompactJson(Json::Value(std::string(utf8))); }

std::string EscapeXmlText(std::string_view utf8) { return Escaped(utf8, kXmlContent); }

std::string EscapeXmlAttribute(std::string_view utf8) { return Escaped(utf8, kXmlAttribute); }

std::string EscapeHtmlText(std::string_view utf8) { return Escaped(utf8, kHtml); }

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
