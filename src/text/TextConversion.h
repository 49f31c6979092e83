// Conversions between the form's UTF-16 text and the code page 936 narrow
// text in which request documents are composed, plus the UTF-8 conversions
// that the runner and the settings need at the edges.
#pragma once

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

// UTF-16 code units as little-endian bytes, and back; an odd last byte is
// no code unit and is dropped.
std::string ToUtf16LeBytes(std::u16string_view utf16);
std::u16string FromUtf16LeBytes(std::string_view bytes);

}  // namespace tavo::text
