// Secret masking: request members located by key, other text by substring
// replacement, longest pattern first.
#include "SecretMasker.h"

#include <algorithm>
#include <array>
#include <functional>

#include "RequestDocument.h"
#include "StyledWriter.h"
#include "TextConversion.h"

namespace tavo::record {

namespace {

// The members that carry a secret, as the styled writer lays out a
// top-level member: a line of its own, three spaces in, key, " : ", value.
constexpr std::array kSecretMembers{request::key::kDevKey, request::key::kPaymentCode};

template <typename String>
String MemberOpening(const char* key) {
    const std::string opening = std::string("\n   \"") + key + "\" : \"";
    return String(opening.begin(), opening.end());
}

// Stars the quoted value after each opening, up to its closing quote; an
// escaped character is starred with its backslash. A code page 936 trail
// byte is never a quote, and one that is a backslash is doubled, so walking
// the units one at a time finds the right closing quote.
template <typename String>
String MaskMembers(String text) {
    using Unit = typename String::value_type;
    for (const char* key : kSecretMembers) {
        const String opening = MemberOpening<String>(key);
        for (std::size_t at = text.find(opening); at != String::npos; at = text.find(opening, at)) {
            at += opening.size();
            while (at < text.size() && text[at] != Unit('"')) {
                if (text[at] == Unit('\\') && at + 1 < text.size()) text[at++] = Unit('*');
                text[at++] = Unit('*');
            }
        }
    }
    return text;
}

std::size_t CharacterCount(const std::u16string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char16_t unit) {
        return unit < 0xDC00 || unit > 0xDFFF;  // a low surrogate ends a character already counted
    }));
}

// Boyer-Moore-Horspool skips most of a long text without comparing every
// unit, so a text that holds no secret, the common case, costs little.
template <typename String>
String ReplaceAll(String text, const String& pattern, const String& mask) {
    const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
    auto found = std::search(text.begin(), text.end(), searcher);
    if (found == text.end()) return text;
    if (mask.size() == pattern.size()) {
        // One star per unit: masked where it stands, with no copy of the text.
        while (found != text.end()) {
            found = std::copy(mask.begin(), mask.end(), found);
            found = std::search(found, text.end(), searcher);
        }
        return text;
    }
    String masked;
    masked.reserve(text.size());
    auto from = text.begin();
    while (found != text.end()) {
        masked.append(from, found);
        masked += mask;
        from = found + static_cast<std::ptrdiff_t>(pattern.size());
        found = std::search(from, text.end(), searcher);
    }
    masked.append(from, text.end());
    return masked;
}

template <typename View>
bool Occurs(View text, View pattern) {
    if (pattern.empty()) return false;
    const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
    return std::search(text.begin(), text.end(), searcher) != text.end();
}

// The text between the quotes of a quoted JSON string.
std::string QuotedInner(const std::string& narrow) {
    const std::string quoted = request::QuoteBytes(narrow);
    return quoted.substr(1, quoted.size() - 2);
}

}  // namespace

SecretMasker::SecretMasker(const SecretTexts& secrets, SecretDisplay display) {
    if (display == SecretDisplay::Shown) return;
    m_maskMembers = true;
    const std::pair<const std::u16string*, const char*> named[] = {
        {&secrets.devKey, "device key"}, {&secrets.paymentCode, "payment code"}};
    for (const auto& [secret, name] : named) {
        if (secret->empty()) continue;
        const std::size_t count = CharacterCount(*secret);
        if (count < kShortestSecretMaskedEverywhere) {
            m_tooShort.emplace_back(name);
            continue;
        }
        const std::string narrow = text::WideToNarrow(*secret);
        m_wide.push_back({*secret, std::u16string(count, u'*')});
        if (narrow.empty()) continue;
        const std::string inner = QuotedInner(narrow);
        m_narrow.push_back({narrow, std::string(count, '*')});
        m_narrow.push_back({inner, std::string(count, '*')});
        m_wide.push_back({text::NarrowToWide(inner), std::u16string(count, u'*')});
    }
    const auto longestFirst = [](const auto& a, const auto& b) {
        return a.text.size() > b.text.size();
    };
    const auto same = [](const auto& a, const auto& b) { return a.text == b.text; };
    std::stable_sort(m_wide.begin(), m_wide.end(), longestFirst);
    std::stable_sort(m_narrow.begin(), m_narrow.end(), longestFirst);
    // A secret with nothing to escape is its own quoted form: one pass for both.
    m_wide.erase(std::unique(m_wide.begin(), m_wide.end(), same), m_wide.end());
    m_narrow.erase(std::unique(m_narrow.begin(), m_narrow.end(), same), m_narrow.end());
}

std::string SecretMasker::maskRequest(std::string narrow) const {
    return m_maskMembers ? MaskMembers(std::move(narrow)) : narrow;
}

std::u16string SecretMasker::maskRequest(std::u16string wide) const {
    if (!m_maskMembers) return wide;
    // A UTF-16 request is its narrow text widened, character for character.
    // The members are found in the narrow text, where the writer laid them
    // out: read as UTF-16, a character whose trail byte is a backslash would
    // swallow the escape after it and move the value's end.
    const std::string narrow = text::WideToNarrow(wide);
    if (narrow.empty()) return MaskMembers(std::move(wide));
    const std::string masked = MaskMembers(narrow);
    std::size_t unit = 0;
    for (std::size_t at = 0; at < narrow.size() && unit < wide.size(); ++unit) {
        const auto lead = static_cast<unsigned char>(narrow[at]);
        const std::size_t length = lead >= 0x81 && lead <= 0xFE && at + 1 < narrow.size() ? 2 : 1;
        if (masked.compare(at, length, narrow, at, length) != 0) wide[unit] = u'*';
        at += length;
    }
    return wide;
}

std::u16string SecretMasker::maskWide(std::u16string text) const {
    for (const auto& pattern : m_wide) {
        if (!pattern.text.empty()) text = ReplaceAll(std::move(text), pattern.text, pattern.mask);
    }
    return text;
}

bool SecretMasker::occursInWide(std::u16string_view text) const {
    return std::any_of(m_wide.begin(), m_wide.end(), [text](const auto& pattern) {
        return Occurs(text, decltype(text)(pattern.text));
    });
}

bool SecretMasker::occursInNarrow(std::string_view text) const {
    return std::any_of(m_narrow.begin(), m_narrow.end(), [text](const auto& pattern) {
        return Occurs(text, decltype(text)(pattern.text));
    });
}

bool SecretMasker::mayOccurInUtf16LeBytes(std::string_view bytes) const {
    return std::any_of(m_wide.begin(), m_wide.end(), [bytes](const auto& pattern) {
        const std::string patternBytes = text::ToUtf16LeBytes(pattern.text);
        return Occurs(bytes, std::string_view(patternBytes));
    });
}

std::string SecretMasker::maskNarrow(std::string text) const {
    for (const auto& pattern : m_narrow) {
        if (!pattern.text.empty()) text = ReplaceAll(std::move(text), pattern.text, pattern.mask);
    }
    return text;
}

std::string SecretMasker::maskUtf8(const std::string& text) const {
    if (m_wide.empty()) return text;
    const auto wide = text::Utf8ToUtf16(text);
    return wide ? text::Utf16ToUtf8(maskWide(*wide)) : text;
}

}  // namespace tavo::record
