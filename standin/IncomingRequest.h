// A request as it arrives at an entry: checked for size and text encoding,
// parsed as a JSON object, and its string members converted to UTF-8.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::simulator {

class IncomingRequest {
  public:
    // Each throws Refusal when the text is too long, not code page 936, not
    // JSON or not an object. maxLength counts bytes or UTF-16 code units.
    static IncomingRequest FromNarrow(const char* text, std::size_t maxLength);
    static IncomingRequest FromWide(const char16_t* text, std::size_t maxLength);

    // The member's value in UTF-8. Refusal when it is missing or not a string.
    [[nodiscard]] const std::string& text(std::string_view member) const;
    // As text, and refused when empty or longer than maxBytes.
    [[nodiscard]] const std::string& identifier(std::string_view member,
                                                std::size_t maxBytes = 64) const;

  private:
    static IncomingRequest FromCp936(const std::string& bytes);

    // By member name; nothing when the member is not a string.
    std::map<std::string, std::optional<std::string>, std::less<>> m_members;
};

}  // namespace tavo::simulator
