// Base64 encoding.
#include "Base64.h"

#include <algorithm>
#include <array>

namespace tavo::record {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string encoded;
    AppendBase64(encoded, bytes);
    return encoded;
}

// Grows out once by Base64Size and writes in place; for example 4 bytes become 8 characters: one
// whole group, then a one-byte rest padded with "==".
void AppendBase64(std::string& out, std::string_view bytes) {
    const std::size_t start = out.size();
    out.resize(start + Base64Size(bytes.size()));
    char* to = out.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form a 24-bit group, cut into four 6-bit alphabet indices, highest first.
        const unsigned group = static_cast<unsigned char>(bytes[i]) << 16 |
                               static_cast<unsigned char>(bytes[i + 1]) << 8 |
                               static_cast<unsigned char>(bytes[i + 2]);
        *to++ = kAlphabet[group >> 18 & 63];
        *to++ = kAlphabet[group >> 12 & 63];
        *to++ = kAlphabet[group >> 6 & 63];
        *to++ = kAlphabet[group & 63];
    }
    // A rest of one or two bytes is zero-filled on the right: one byte gives two characters and
    // "==", two give three and "=".
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        *to++ = kAlphabet[group >> 18 & 63];
        *to++ = kAlphabet[group >> 12 & 63];
        *to++ = rest == 2 ? kAlphabet[group >> 6 & 63] : '=';
        *to = '=';
    }
}

void Base64Appender::add(std::string_view bytes) {
    // Bytes held from the last call are topped up to a group of three first; still short, they are
    // held again and nothing is written.
    if (m_waitingCount > 0) {
        std::array<char, 3> group{};
        std::copy_n(m_waiting.begin(), m_waitingCount, group.begin());
        const std::size_t taken = std::min(bytes.size(), 3 - m_waitingCount);
        std::copy_n(bytes.begin(), taken,
                    group.begin() + static_cast<std::ptrdiff_t>(m_waitingCount));
        m_waitingCount += taken;
        bytes.remove_prefix(taken);
        if (m_waitingCount < 3) {
            std::copy_n(group.begin(), m_waitingCount, m_waiting.begin());
            return;
        }
        AppendBase64(m_out, std::string_view(group.data(), 3));
        m_waitingCount = 0;
    }
    // Whole groups go straight out and the 0 to 2 bytes left wait; with 1 waiting and 7 given, 2
    // complete a group, 3 are encoded and 2 wait.
    const std::size_t whole = bytes.size() / 3 * 3;
    AppendBase64(m_out, bytes.substr(0, whole));
    m_waitingCount = bytes.size() - whole;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(whole), m_waitingCount,
                m_waiting.begin());
}

void Base64Appender::addUtf16Le(std::u16string_view units) {
    constexpr std::size_t kPieceUnits = 4096;
    std::array<char, 2 * kPieceUnits> bytes{};
    while (!units.empty()) {
        const std::size_t count = std::min(kPieceUnits, units.size());
        for (std::size_t i = 0; i < count; ++i) {
            // Low byte first, for UTF-16LE; a unit split across two groups is joined by add.
            bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
        }
        add(std::string_view(bytes.data(), 2 * count));
        units.remove_prefix(count);
    }
}

void Base64Appender::finish() {
    // Encodes the held bytes with padding, and nothing when none wait; without this call they
    // never reach m_out.
    AppendBase64(m_out, std::string_view(m_waiting.data(), m_waitingCount));
    m_waitingCount = 0;
}

}  // namespace tavo::record
