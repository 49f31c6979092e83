// UTF-8 and UTF-16LE conversions for the program's edges: command lines,
// files, terminals, transcripts. ASCII runs are copied whole; the results are
// written in place, never grown a character at a time.
#include <bit>
#include <cstring>

#include "AsciiRuns.h"
#include "ResultBuffer.h"
#include "TextConversion.h"

namespace tavo::text {

namespace {

using detail::Kernel;
using detail::kInvalid;
using detail::Zero;

// Writes the UTF-16 form of in[0, n) to out, which holds n units; gives its
// length, or kInvalid.
template <Kernel K>
std::size_t DecodeUtf8(const unsigned char* in, std::size_t n, char16_t* out) {
    char16_t* const start = out;
    std::size_t i = 0;
    while (i < n) {
        // The kernel copies a leading ASCII run and gives its length; the inner loop then decodes
        // multi-byte sequences until it meets an ASCII lead byte and breaks back here to copy the
        // next run.
        const std::size_t run = detail::WidenAsciiRun<K, Zero::Passes>(in + i, n - i, out);
        i += run;
        out += run;
        while (i < n) {
            const unsigned lead = in[i];
            if (lead < 0x80) break;  // back to the ASCII run
            int length = 0;
            char32_t codePoint = 0;
            char32_t smallest = 0;
            // Leads 0xC0 and 0xC1 are left out because they could only give overlong forms of code
            // points below 0x80. Continuation bytes (0x80 to 0xBF) used as leads, and bytes 0xF5
            // and above, fall through to kInvalid.
            if (lead >= 0xC2 && lead <= 0xDF) {
                length = 2;
                codePoint = lead & 0x1F;
                smallest = 0x80;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                length = 3;
                codePoint = lead & 0x0F;
                smallest = 0x800;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                length = 4;
                codePoint = lead & 0x07;
                smallest = 0x10000;
            } else {
                return kInvalid;
            }
            // A sequence cut short by the end of the input fails the whole conversion before any
            // continuation byte past n is read.
            if (n - i < static_cast<std::size_t>(length)) return kInvalid;
            for (int k = 1; k < length; ++k) {
                const unsigned next = in[i + static_cast<std::size_t>(k)];
                if ((next & 0xC0) != 0x80) return kInvalid;
                // Each continuation byte adds six bits. For E2 82 AC: the lead gives 2, then (2 <<
                // 6 | 0x02) = 0x82, then (0x82 << 6 | 0x2C) = 0x20AC.
                codePoint = codePoint << 6 | (next & 0x3F);
            }
            // smallest rejects overlong forms; for example, E0 80 80 decodes to 0, which is below
            // 0x800. The surrogate range is rejected because UTF-8 may not encode it.
            if (codePoint < smallest || codePoint > 0x10FFFF ||
                (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
                return kInvalid;
            }
            if (codePoint >= 0x10000) {
                // U+1F600 becomes 0xF600 here, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 =
                // 0xDE00. Only four-byte sequences take this path, so output never exceeds the n
                // units of input.
                codePoint -= 0x10000;
                *out++ = static_cast<char16_t>(0xD800 + (codePoint >> 10));
                *out++ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
            } else {
                *out++ = static_cast<char16_t>(codePoint);
            }
            i += static_cast<std::size_t>(length);
        }
    }
    return static_cast<std::size_t>(out - start);
}

// Writes the UTF-8 form of in[0, n) to out, which holds 3 * n bytes (no unit
// takes more than three, a pair of them four); gives its length.
template <Kernel K>
std::size_t EncodeUtf8(const char16_t* in, std::size_t n, char* out) {
    char* const start = out;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t run = detail::NarrowAsciiRun<K, Zero::Passes>(in + i, n - i, out);
        i += run;
        out += run;
        for (; i < n; ++i) {
            char32_t codePoint = in[i];
            if (codePoint < 0x80) break;  // back to the ASCII run
            // A high surrogate followed by a low one is combined into one code point. in[++i]
            // steps onto the low unit, so the loop's ++i moves past the whole pair.
            if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 &&
                in[i + 1] <= 0xDFFF) {
                codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (in[++i] - 0xDC00);
            } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
                // The replacement takes three bytes, so the three-bytes-per-unit bound still
                // holds.
                codePoint = 0xFFFD;  // REPLACEMENT CHARACTER for an unpaired surrogate
            }
            // Here codePoint is at least 0x80, so the shortest form has two bytes. For U+00E9:
            // 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            if (codePoint < 0x800) {
                *out++ = static_cast<char>(0xC0 | codePoint >> 6);
                *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
            } else if (codePoint < 0x10000) {
                *out++ = static_cast<char>(0xE0 | codePoint >> 12);
                *out++ = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
                *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
            } else {
                *out++ = static_cast<char>(0xF0 | codePoint >> 18);
                *out++ = static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
                *out++ = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
                *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
            }
        }
    }
    return static_cast<std::size_t>(out - start);
}

// DecodeUtf8 is instantiated for each kernel type that WithKernel may pass in, selected through
// that type's static value.
std::size_t DecodeUtf8With(std::string_view utf8, char16_t* out) {
    return detail::WithKernel([&](auto kernel) {
        return DecodeUtf8<decltype(kernel)::value>(
            reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), out);
    });
}

std::size_t EncodeUtf8With(std::u16string_view utf16, char* out) {
    return detail::WithKernel([&](auto kernel) {
        return EncodeUtf8<decltype(kernel)::value>(utf16.data(), utf16.size(), out);
    });
}

}  // namespace

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
    bool valid = true;
    // One unit per input byte is always enough, since no UTF-8 sequence yields more UTF-16 units
    // than it has bytes. The flag carries the failure out, because the lambda's return value goes
    // to MakeResult.
    std::u16string utf16 = detail::MakeResult<std::u16string>(utf8.size(), [&](char16_t* out) {
        const std::size_t length = DecodeUtf8With(utf8, out);
        valid = length != kInvalid;
        return length;
    });
    if (!valid) return std::nullopt;
    return utf16;
}

bool Utf8ToUtf16(std::string_view utf8, std::u16string& utf16) {
    return detail::WriteInto(utf16, utf8.size(),
                             [&](char16_t* out) { return DecodeUtf8With(utf8, out); });
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    // Three bytes per unit covers the worst case: a BMP unit takes at most three bytes, and a
    // surrogate pair takes four for its two units.
    return detail::MakeResult<std::string>(3 * utf16.size(),
                                           [&](char* out) { return EncodeUtf8With(utf16, out); });
}

void Utf16ToUtf8(std::u16string_view utf16, std::string& utf8) {
    static_cast<void>(detail::WriteInto(utf8, 3 * utf16.size(),
                                        [&](char* out) { return EncodeUtf8With(utf16, out); }));
}

std::string ToUtf16LeBytes(std::u16string_view utf16) {
    std::string bytes;
    static_cast<void>(detail::WriteInto(bytes, 2 * utf16.size(), [&](char* out) {
        // On a little-endian machine char16_t already has the byte layout wanted, so one copy does
        // the work. The empty check keeps memcpy away from the data pointer of an empty view.
        if constexpr (std::endian::native == std::endian::little) {
            if (!utf16.empty()) std::memcpy(out, utf16.data(), 2 * utf16.size());
        } else {
            for (const char16_t unit : utf16) {
                *out++ = static_cast<char>(unit & 0xFF);
                *out++ = static_cast<char>(unit >> 8);
            }
        }
        return 2 * utf16.size();
    }));
    return bytes;
}

std::u16string FromUtf16LeBytes(std::string_view bytes) {
    std::u16string utf16;
    FromUtf16LeBytes(bytes, utf16);
    return utf16;
}

void FromUtf16LeBytes(std::string_view bytes, std::u16string& utf16) {
    // An odd trailing byte is dropped; five bytes give two units.
    const std::size_t units = bytes.size() / 2;
    static_cast<void>(detail::WriteInto(utf16, units, [&](char16_t* out) {
        if constexpr (std::endian::native == std::endian::little) {
            if (units != 0) std::memcpy(out, bytes.data(), 2 * units);
        } else {
            for (std::size_t i = 0; i < units; ++i) {
                // The low byte comes first; 0x41 0x00 gives u'A'. Each byte goes through unsigned
                // char so that bytes from 0x80 up do not sign-extend into the high bits.
                out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                               static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
            }
        }
        return units;
    }));
}

}  // namespace tavo::text
