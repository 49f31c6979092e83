// Hides the device key and the payment code in everything the runner prints
// or writes: each occurrence, raw or as it stands quoted in a request, becomes
// one "*" per character.
#pragma once

#include <string>
#include <vector>

namespace tavo::cli {

class SecretMasker {
  public:
    // With no secrets (or --show-secrets) the masker changes nothing.
    explicit SecretMasker(const std::vector<std::u16string>& secrets);

    [[nodiscard]] std::u16string maskWide(std::u16string text) const;
    // Narrow text in code page 936.
    [[nodiscard]] std::string maskNarrow(std::string text) const;

  private:
    template <typename String>
    struct Pattern {
        String text;
        String mask;
    };
    std::vector<Pattern<std::u16string>> m_wide;
    std::vector<Pattern<std::string>> m_narrow;
};

}  // namespace tavo::cli
