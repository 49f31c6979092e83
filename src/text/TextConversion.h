// Conversions between the form's UTF-16 text and the code page 936 narrow
// text in which request documents are composed, plus the UTF-8 conversions
// that the runner and the settings need at the edges.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::text {

// UTF-16 to code page 936, as the C runtime converts in the "chs" locale.
// Only the text before the first zero code unit counts. A code unit without a
// code page 936 form, a surrogate included, makes the whole result empty.
std::string WideToNarrow(const std::u16string& wide);

// Code page 936 to UTF-16, strictly. Only the bytes before the first zero
// byte count. Any invalid byte sequence makes the whole result empty.
std::u16string NarrowToWide(const std::string& narrow);

// Code page 936 to UTF-16 the way a window shows narrow text: never fails.
// A lead byte before a byte that cannot follow it reads as one "?" for both,
// a lead byte at the end as "?", and 0xFF as U+F8F5.
std::u16string DecodeNarrowForDisplay(std::string_view narrow);

// Strict UTF-8 to UTF-16: no overlong forms, no encoded surrogates, nothing
// above U+10FFFF. Gives nothing for invalid input.
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// The same conversions into a caller's string, which they replace: its
// storage is reused, so a result that fits costs no allocation, and it is
// never filled before being written.
void WideToNarrow(std::u16string_view wide, std::string& narrow);
void NarrowToWide(std::string_view narrow, std::u16string& wide);
void DecodeNarrowForDisplay(std::string_view narrow, std::u16string& wide);
[[nodiscard]] bool Utf8ToUtf16(std::string_view utf8, std::u16string& utf16);
void Utf16ToUtf8(std::u16string_view utf16, std::string& utf8);

// How many bytes of narrow text make its first piece for ForEachNarrowPiece:
// about kNarrowPieceBytes, up to and with a byte below 0x40.
inline constexpr std::size_t kNarrowPieceBytes = 64 * 1024;
inline std::size_t NarrowPieceSize(std::string_view narrow) {
    if (narrow.size() <= kNarrowPieceBytes) return narrow.size();
    for (std::size_t at = kNarrowPieceBytes; at > 0; --at) {
        if (static_cast<unsigned char>(narrow[at - 1]) < 0x40) return at;
    }
    for (std::size_t at = kNarrowPieceBytes; at < narrow.size(); ++at) {
        if (static_cast<unsigned char>(narrow[at]) < 0x40) return at + 1;
    }
    return narrow.size();
}

// Narrow text converted by NarrowToWide a piece at a time, so that a long
// text need not be held whole as UTF-16 beside what is made of it. Every
// piece but the last ends just after a byte below 0x40, which in code page
// 936 is neither a lead nor a trail byte: in valid text it is a character of
// its own, and the pieces join into the conversion of the whole. Invalid
// text converts to nothing whole but piece by piece to its valid pieces, so
// a caller that needs the conversion of the whole compares the two.
template <typename Use>
void ForEachNarrowPiece(std::string_view narrow, std::u16string& piece, Use&& use) {
    while (!narrow.empty()) {
        const std::size_t size = NarrowPieceSize(narrow);
        NarrowToWide(narrow.substr(0, size), piece);
        use(std::u16string_view(piece));
        narrow.remove_prefix(size);
    }
}

// UTF-16 text as UTF-8 a piece at a time, so that a long text is never held
// whole in the other form as well: no piece ends between the two halves of
// a pair, so the pieces join into the conversion of the whole.
template <typename Use>
void ForEachUtf8Piece(std::u16string_view text, std::string& piece, Use&& use) {
    constexpr std::size_t kPieceUnits = 64 * 1024;
    while (!text.empty()) {
        std::size_t units = std::min(kPieceUnits, text.size());
        if (units < text.size() && text[units - 1] >= 0xD800 && text[units - 1] <= 0xDBFF) ++units;
        Utf16ToUtf8(text.substr(0, units), piece);
        use(std::string_view(piece));
        text.remove_prefix(units);
    }
}

// UTF-16 code units as little-endian bytes, and back; an odd last byte is
// no code unit and is dropped.
std::string ToUtf16LeBytes(std::u16string_view utf16);
std::u16string FromUtf16LeBytes(std::string_view bytes);
void FromUtf16LeBytes(std::string_view bytes, std::u16string& utf16);

// UTF-16 little-endian bytes as code units a piece at a time, as
// ForEachNarrowPiece gives narrow text: no piece ends between the two halves
// of a pair, so each piece can be converted on its own.
template <typename Use>
void ForEachUtf16LePiece(std::string_view bytes, std::u16string& piece, Use&& use) {
    constexpr std::size_t kPieceBytes = 128 * 1024;
    bytes = bytes.substr(0, bytes.size() / 2 * 2);
    while (!bytes.empty()) {
        std::size_t size = std::min(kPieceBytes, bytes.size());
        // The high byte of the last unit: 0xD8 to 0xDB is a pair's first half.
        const auto high = static_cast<unsigned char>(bytes[size - 1]);
        if (size < bytes.size() && high >= 0xD8 && high <= 0xDB) size += 2;
        FromUtf16LeBytes(bytes.substr(0, size), piece);
        use(std::u16string_view(piece));
        bytes.remove_prefix(size);
    }
}

}  // namespace tavo::text
