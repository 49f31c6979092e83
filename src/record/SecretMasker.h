// Hides the device key and the payment code. In a request, the values of
// the members that carry them become one "*" per byte or code unit, so the
// masked request keeps the real one's length and layout. Everywhere else an
// occurrence of a secret's value is masked only when the secret is long
// enough not to stand for ordinary text as well (a payment code "1" would
// star every digit 1).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavo::record {

enum class SecretDisplay { Masked, Shown };

// Secrets shorter than this are masked in their own request members only.
inline constexpr std::size_t kShortestSecretMaskedEverywhere = 6;

struct SecretTexts {
    std::u16string devKey;
    std::u16string paymentCode;
};

class SecretMasker {
  public:
    // With SecretDisplay::Shown the masker changes nothing.
    SecretMasker(const SecretTexts& secrets, SecretDisplay display);

    // A styled request document: narrow (code page 936) or UTF-16.
    [[nodiscard]] std::string maskRequest(std::string narrow) const;
    [[nodiscard]] std::u16string maskRequest(std::u16string wide) const;

    // Any other text.
    [[nodiscard]] std::u16string maskWide(std::u16string text) const;
    // Whether maskWide would change the text: it spares a caller the copy of
    // a long text in which no secret occurs.
    [[nodiscard]] bool occursInWide(std::u16string_view text) const;
    [[nodiscard]] std::string maskNarrow(std::string text) const;  // code page 936
    [[nodiscard]] bool occursInNarrow(std::string_view text) const;
    // Whether a secret's UTF-16 form may occur in UTF-16LE bytes: a match at
    // an odd byte counts too, so that a false answer is always true.
    [[nodiscard]] bool mayOccurInUtf16LeBytes(std::string_view bytes) const;
    [[nodiscard]] std::string maskUtf8(const std::string& text) const;

    // The names of the secrets that are set but too short to be masked
    // outside their request members ("device key", "payment code").
    [[nodiscard]] const std::vector<std::string>& tooShort() const { return m_tooShort; }

  private:
    template <typename String>
    struct Pattern {
        String text;
        String mask;
    };
    bool m_maskMembers = false;
    std::vector<Pattern<std::u16string>> m_wide;
    std::vector<Pattern<std::string>> m_narrow;
    std::vector<std::string> m_tooShort;
};

}  // namespace tavo::record
