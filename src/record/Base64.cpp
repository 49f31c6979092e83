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

void AppendBase64(std::string& out, std::string_view bytes) {
    const std::size_t start = out.size();
    out.resize(start + Base64Size(bytes.size()));
    char* to = out.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned group = static_cast<unsigned char>(bytes[i]) << 16 |
                               static_cast<unsigned char>(bytes[i + 1]) << 8 |
                               static_cast<unsigned char>(bytes[i + 2]);
        *to++ = kAlphabet[group >> 18 & 63];
        *to++ = kAlphabet[group >> 12 & 63];
        *to++ = kAlphabet[group >> 6 & 63];
        *to++ = kAlphabet[group & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        *to++ = kAlphabet[group >> 18 & 63];
        *to++ = kAlphabet[group >> 12 & 63];
        *to++ = rest == 2 ? kAlphabet[group >> 6 & 63] : '=';
        *to = '=';
    }
}

void AppendBase64OfUtf16Le(std::string& out, std::u16string_view units) {
    // Pieces of a multiple of three units are a multiple of three bytes, so
    // that only the last piece can end in padding and the pieces' encodings
    // join into the encoding of the whole.
    constexpr std::size_t kPieceUnits = 3 * 4096;
    std::array<char, 2 * kPieceUnits> bytes{};
    while (!units.empty()) {
        const std::size_t count = std::min(kPieceUnits, units.size());
        for (std::size_t i = 0; i < count; ++i) {
            bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
        }
        AppendBase64(out, std::string_view(bytes.data(), 2 * count));
        units.remove_prefix(count);
    }
}

}  // namespace tavo::record
