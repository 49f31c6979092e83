// Secret masking by substring replacement, longest pattern first.
#include "SecretMasker.h"

#include <algorithm>

#include "StyledWriter.h"
#include "TextConversion.h"

namespace tavo::cli {

namespace {

// Counts UTF-16 units but skips low surrogates, so a surrogate pair counts once: "a" followed by
// one pair is three units and two characters.
std::size_t CharacterCount(const std::u16string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char16_t unit) {
        return unit < 0xDC00 || unit > 0xDFFF;  // a low surrogate ends a character already counted
    }));
}

template <typename String>
String ReplaceAll(String text, const String& pattern, const String& mask) {
    // The search resumes after the mask just written, so a mask never gets scanned for the pattern
    // again.
    for (std::size_t at = text.find(pattern); at != String::npos;
         at = text.find(pattern, at + mask.size())) {
        text.replace(at, pattern.size(), mask);
    }
    return text;
}

// The text between the quotes of a quoted JSON string.
std::string QuotedInner(const std::string& narrow) {
    const std::string quoted = request::QuoteBytes(narrow);
    // Drops the first and last characters of the quoted form, leaving the escaped body as it
    // appears inside a request string.
    return quoted.substr(1, quoted.size() - 2);
}

}  // namespace

SecretMasker::SecretMasker(const std::vector<std::u16string>& secrets) {
    for (const std::u16string& secret : secrets) {
        // An empty secret is skipped.
        if (secret.empty()) continue;
        const std::size_t count = CharacterCount(secret);
        const std::string narrow = text::WideToNarrow(secret);
        // The mask has one star per character, not per unit.
        m_wide.push_back({secret, std::u16string(count, u'*')});
        // When the narrow conversion gives nothing, the secret is masked only in its raw wide
        // form.
        if (narrow.empty()) continue;
        const std::string inner = QuotedInner(narrow);
        m_narrow.push_back({narrow, std::string(count, '*')});
        m_narrow.push_back({inner, std::string(count, '*')});
        m_wide.push_back({text::NarrowToWide(inner), std::u16string(count, u'*')});
    }
    // Longest first, so a secret containing a shorter one is masked whole before the shorter's
    // stars can split it; the stable sort keeps equal lengths in the given order.
    const auto longestFirst = [](const auto& a, const auto& b) {
        return a.text.size() > b.text.size();
    };
    std::stable_sort(m_wide.begin(), m_wide.end(), longestFirst);
    std::stable_sort(m_narrow.begin(), m_narrow.end(), longestFirst);
}

std::u16string SecretMasker::maskWide(std::u16string text) const {
    for (const auto& pattern : m_wide) {
        if (!pattern.text.empty()) text = ReplaceAll(std::move(text), pattern.text, pattern.mask);
    }
    return text;
}

std::string SecretMasker::maskNarrow(std::string text) const {
    for (const auto& pattern : m_narrow) {
        if (!pattern.text.empty()) text = ReplaceAll(std::move(text), pattern.text, pattern.mask);
    }
    return text;
}

}  // namespace tavo::cli
