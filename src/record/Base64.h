// Base64 (RFC 4648, with padding) for the transcript's byte members.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavo::record {

std::string EncodeBase64(std::string_view bytes);

// Appends the encoding to out, so that a long member is encoded straight
// into the line that holds it rather than into a string of its own.
void AppendBase64(std::string& out, std::string_view bytes);

// Base64 of bytes given a piece at a time, for a member whose bytes are made
// as the line is written: up to two bytes wait for the next piece, so that
// the pieces' encodings join into the encoding of the whole.
class Base64Appender {
  public:
    explicit Base64Appender(std::string& out) : m_out(out) {}
    void add(std::string_view bytes);
    void addUtf16Le(std::u16string_view units);
    // The last group, with its padding.
    void finish();

  private:
    std::string& m_out;
    std::array<char, 2> m_waiting{};
    std::size_t m_waitingCount = 0;
};

// The length of the encoding of that many bytes.
constexpr std::size_t Base64Size(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

}  // namespace tavo::record
