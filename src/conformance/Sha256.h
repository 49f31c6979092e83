// SHA-256 (FIPS 180-4) of a file's bytes, for naming the library that was
// checked beyond doubt.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavo::conformance {

class Sha256 {
  public:
    Sha256();
    void add(std::string_view bytes);
    // The digest as 64 lower-case hexadecimal digits; the object is spent.
    [[nodiscard]] std::string hexDigest();

  private:
    void block(const unsigned char* data);

    std::array<std::uint32_t, 8> m_state;
    std::array<unsigned char, 64> m_pending{};
    std::size_t m_pendingBytes = 0;
    std::uint64_t m_totalBytes = 0;
};

}  // namespace tavo::conformance
