// Table-driven strict code page 936 conversions, for systems without the
// Windows C runtime. The tables are built once, at compile time, so a call
// allocates only its result and walks its input once: ASCII runs are copied
// whole, every other unit costs one table look-up.
#include <bit>
#include <cstring>

#include "AsciiRuns.h"
#include "Cp936Decoding.h"
#include "Cp936Tables.h"
#include "ResultBuffer.h"
#include "TextConversion.h"

namespace tavo::text {

namespace {

using detail::Kernel;
using detail::kInvalid;
using detail::Zero;

// Writes the code page 936 form of in[0, n), up to its first zero unit, to
// out, which holds 2 * n bytes; gives its length, or kInvalid.
template <Kernel K>
std::size_t Encode(const char16_t* in, std::size_t n, char* out) {
    char* const start = out;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t run = detail::NarrowAsciiRun<K, Zero::Ends>(in + i, n - i, out);
        i += run;
        out += run;
        for (; i < n; ++i) {
            const char16_t unit = in[i];
            if (unit < 0x80 && unit != 0) break;  // back to the ASCII run
            const std::uint16_t bytes = cp936::kUnitToBytes[unit];
            if (bytes == 0) return unit == 0 ? static_cast<std::size_t>(out - start) : kInvalid;
            const bool twoBytes = bytes > 0xFF;
            if constexpr (std::endian::native == std::endian::little) {
                // Both bytes are stored either way, lead byte first; a single
                // byte's neighbour is overwritten next or lies past the
                // result. Out never runs past 2 * n: each unit adds at most 2.
                const auto stored =
                    static_cast<std::uint16_t>(twoBytes ? (bytes >> 8 | bytes << 8) : bytes);
                std::memcpy(out, &stored, 2);
                out += twoBytes ? 2 : 1;
            } else if (twoBytes) {
                *out++ = static_cast<char>(bytes >> 8);
                *out++ = static_cast<char>(bytes & 0xFF);
            } else {
                *out++ = static_cast<char>(bytes);
            }
        }
    }
    return static_cast<std::size_t>(out - start);
}

// Strictly: a lead byte needs a trail byte, and only 0x80 stands alone.
// A lambda, so that its type is its own and the walk inlines it.
constexpr auto StrictDoubleByte = [](unsigned char lead, unsigned char trail,
                                     char16_t* unit) -> std::size_t {
    // A missing trail (0) wraps around to a large offset.
    const unsigned trailOffset = trail - static_cast<unsigned>(cp936::kFirstTrail);
    if (lead > cp936::kLastLead || trailOffset >= cp936::kTrailSpan) return 0;
    *unit = cp936::kDoubleByteToUnit[(lead - cp936::kFirstLead) * cp936::kTrailSpan + trailOffset];
    return *unit == 0 ? 0 : 2;  // 0 for the 0x7F trail byte
};

// Every unit from 0x80 up takes two bytes but for the euro sign and U+F8F5.
std::size_t EncodedBound(std::u16string_view wide) {
    return wide.size() + detail::WithKernel([&](auto kernel) {
               return detail::CountAboveAscii<decltype(kernel)::value>(wide.data(), wide.size());
           });
}

std::size_t EncodeWith(std::u16string_view wide, char* out) {
    return detail::WithKernel([&](auto kernel) {
        return Encode<decltype(kernel)::value>(wide.data(), wide.size(), out);
    });
}

std::size_t DecodeWith(std::string_view narrow, char16_t* out) {
    return detail::DecodeCp936(narrow, out, StrictDoubleByte);
}

}  // namespace

std::string WideToNarrow(const std::u16string& wide) {
    // A short text is written on the stack, where the coarse bound costs nothing.
    const std::size_t bound =
        2 * wide.size() <= detail::kStackBytes ? 2 * wide.size() : EncodedBound(wide);
    return detail::MakeResult<std::string>(bound, [&](char* out) { return EncodeWith(wide, out); });
}

void WideToNarrow(std::u16string_view wide, std::string& narrow) {
    static_cast<void>(detail::WriteInto(narrow, 2 * wide.size(),
                                        [&](char* out) { return EncodeWith(wide, out); }));
}

std::u16string NarrowToWide(const std::string& narrow) {
    return detail::MakeResult<std::u16string>(
        narrow.size(), [&](char16_t* out) { return DecodeWith(narrow, out); });
}

void NarrowToWide(std::string_view narrow, std::u16string& wide) {
    static_cast<void>(detail::WriteInto(wide, narrow.size(),
                                        [&](char16_t* out) { return DecodeWith(narrow, out); }));
}

}  // namespace tavo::text
