// The compression function and the padding, as FIPS 180-4 gives them.
#include "Sha256.h"

#include <cstdio>

namespace tavo::conformance {

namespace {

// The round constants, one for each of block's 64 rounds and indexed by round number.
constexpr std::array<std::uint32_t, 64> kRound{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Right rotation. Every call in block passes a count from 2 to 25, so neither shift is ever by 32.
constexpr std::uint32_t Rotate(std::uint32_t value, int by) {
    return value >> by | value << (32 - by);
}

}  // namespace

// The hash state every digest starts from; block adds each block's result onto it.
Sha256::Sha256()
    : m_state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

// Compresses one 64-byte block into m_state. The block's sixteen words are first expanded to 64;
// then 64 rounds mix them into copies of the state, which are added back at the end.
void Sha256::block(const unsigned char* data) {
    std::array<std::uint32_t, 64> w{};
    for (int i = 0; i < 16; ++i) {
        // Each word is read big-endian, so bytes 0 to 3 give the most significant byte first.
        w[i] = std::uint32_t{data[4 * i]} << 24 | std::uint32_t{data[4 * i + 1]} << 16 |
               std::uint32_t{data[4 * i + 2]} << 8 | std::uint32_t{data[4 * i + 3]};
    }
    // Every word from 16 on is built from four earlier words, two of them rotated and shifted.
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ w[i - 15] >> 3;
        const std::uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ w[i - 2] >> 10;
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // The rounds work on copies, so m_state changes only in the final additions.
    auto [a, b, c, d, e, f, g, h] = m_state;
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25);
        const std::uint32_t choice = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + choice + kRound[i] + w[i];
        const std::uint32_t s0 = Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + s0 + majority;
    }
    const std::array<std::uint32_t, 8> add{a, b, c, d, e, f, g, h};
    for (std::size_t i = 0; i < 8; ++i) m_state[i] += add[i];
}

// A block is compressed as soon as 64 bytes gather, so between calls m_pendingBytes stays in 0 to
// 63 and is never used as an index past the buffer's end.
void Sha256::add(std::string_view bytes) {
    m_totalBytes += bytes.size();
    for (const char byte : bytes) {
        m_pending[m_pendingBytes++] = static_cast<unsigned char>(byte);
        if (m_pendingBytes == m_pending.size()) {
            block(m_pending.data());
            m_pendingBytes = 0;
        }
    }
}

std::string Sha256::hexDigest() {
    // The message length is taken before padding, because add below also counts the padding bytes.
    const std::uint64_t bits = m_totalBytes * 8;
    std::string padding(1, '\x80');
    // Padding fills the last block or two exactly. With 3 bytes pending, 3+1+52 zeros+8 length
    // bytes make 64; with 60 pending, 60+1+59+8 make 128, two blocks.
    padding.append((m_pendingBytes < 56 ? 55 : 119) - m_pendingBytes, '\0');
    // The bit length is appended big-endian, its highest byte first.
    for (int shift = 56; shift >= 0; shift -= 8) padding += static_cast<char>(bits >> shift & 0xFF);
    // After this add nothing is left pending, so m_state holds the final digest.
    add(padding);
    std::string hex;
    for (const std::uint32_t word : m_state) {
        char text[9];
        // Eight words at eight lower-case hex digits each give the 64 digits.
        std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(word));
        hex += text;
    }
    return hex;
}

}  // namespace tavo::conformance
