// Table-driven strict code page 936 conversions, for systems without the
// Windows C runtime. The tables are built once, at compile time, so a call
// allocates only its result and walks its input once: ASCII runs are copied
// whole, every other unit costs one table look-up, eight at a time in a run
// of hanzi.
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

#if TAVO_TEXT_HAS_SSE2
// The blocks of the vector encoder. A block takes the ASCII units (1 to 0x7F)
// at its start, up to 16, then up to eight units from 0x80 up that have a
// two-byte form, the hanzi of ordinary text; it stops at any other unit (a
// zero, one without a form, the euro sign or U+F8F5, which take one byte)
// and leaves it to the caller.
namespace blocks {

// The bytes of in[0, 16) where they are ASCII, and a bit for each unit that
// is ASCII other than zero and for each from 0x80 up. As in the ASCII runs:
// unsigned saturation keeps ASCII and takes any other unit to a byte from
// 0x80 up or to 0; signed saturation takes 0x8000 up to 0x80, so that the
// two have the high bit of each unit from 0x80 up between them.
inline __m128i Sixteen(const char16_t* in, std::uint64_t& ascii, std::uint64_t& above) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
    const __m128i bytes = _mm_packus_epi16(low, high);
    ascii = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(bytes, _mm_setzero_si128())));
    above =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(bytes, _mm_packs_epi16(low, high))));
    return bytes;
}

// Encodes the block at in, of which ascii and above have a bit for each
// unit, 24 of them at least; gives the units it took and sets bytes to the
// bytes it wrote. It stores 16 bytes, and 16 after its ASCII bytes.
inline unsigned EncodeBlock(const char16_t* in, __m128i asciiBytes, std::uint64_t ascii,
                            std::uint64_t above, char* out, unsigned& bytes) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), asciiBytes);
    // Both counts stop where the bit above ends the search.
    const auto asciiUnits = static_cast<unsigned>(__builtin_ctzll(~ascii | 0x10000));
    auto aboveUnits = static_cast<unsigned>(__builtin_ctzll(~(above >> asciiUnits) | 0x100));
    // Every unit has an entry, so the eight after the ASCII ones are looked
    // up whatever they are.
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + asciiUnits));
    const __m128i codes = detail::LookUpEight(cp936::kUnitToBytes, units);
    // A code below 0x100 is one byte or none, and ends the block. Rare, so a
    // branch, which keeps the look-ups out of the next block's wait.
    const auto oneOrNone = static_cast<unsigned>(_mm_movemask_epi8(
                               _mm_cmpeq_epi16(_mm_srli_epi16(codes, 8), _mm_setzero_si128()))) &
                           ((1U << 2 * aboveUnits) - 1);
    if (__builtin_expect(oneOrNone != 0, 0))
        aboveUnits = static_cast<unsigned>(__builtin_ctz(oneOrNone)) / 2;
    // Lead byte first.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + asciiUnits),
                     _mm_or_si128(_mm_slli_epi16(codes, 8), _mm_srli_epi16(codes, 8)));
    bytes = asciiUnits + 2 * aboveUnits;
    return asciiUnits + aboveUnits;
}

}  // namespace blocks

// Encodes blocks from in[i] on while at least 32 units are left, and moves
// i and out past what they took. Two blocks at a time where 64 units are
// left, from one set of masks over 48 of them. The stores stay within the
// bytes that the units left take at least, and so within out's room: 64
// units leave room for the second block's, which may start 24 units in.
void EncodeBlocks(const char16_t* in, std::size_t n, std::size_t& at, char*& to) {
    // Kept in registers: the stores through out might otherwise alias them.
    std::size_t i = at;
    char* out = to;
    while (i + 64 <= n) {
        std::uint64_t ascii[3];
        std::uint64_t above[3];
        const __m128i firstBytes = blocks::Sixteen(in + i, ascii[0], above[0]);
        static_cast<void>(blocks::Sixteen(in + i + 16, ascii[1], above[1]));
        if ((ascii[0] & ascii[1]) == 0xFFFF) {  // long ASCII runs go on at full speed
            const std::size_t run =
                detail::NarrowAsciiRun<Kernel::Vector, Zero::Ends>(in + i, n - i, out);
            i += run;
            out += run;
            continue;
        }
        static_cast<void>(blocks::Sixteen(in + i + 32, ascii[2], above[2]));
        const std::uint64_t asciiMask = ascii[0] | ascii[1] << 16 | ascii[2] << 32;
        const std::uint64_t aboveMask = above[0] | above[1] << 16 | above[2] << 32;
        unsigned firstBytesWritten = 0;
        const unsigned first =
            blocks::EncodeBlock(in + i, firstBytes, asciiMask, aboveMask, out, firstBytesWritten);
        std::uint64_t unused = 0;  // the second block's masks are the first's, shifted
        const __m128i secondBytes = blocks::Sixteen(in + i + first, unused, unused);
        unsigned secondBytesWritten = 0;
        const unsigned second =
            blocks::EncodeBlock(in + i + first, secondBytes, asciiMask >> first, aboveMask >> first,
                                out + firstBytesWritten, secondBytesWritten);
        if (first == 0) break;
        i += first + second;
        out += firstBytesWritten + secondBytesWritten;
    }
    while (i + 32 <= n) {
        std::uint64_t ascii[2];
        std::uint64_t above[2];
        const __m128i bytes = blocks::Sixteen(in + i, ascii[0], above[0]);
        static_cast<void>(blocks::Sixteen(in + i + 16, ascii[1], above[1]));
        unsigned written = 0;
        const unsigned taken = blocks::EncodeBlock(in + i, bytes, ascii[0] | ascii[1] << 16,
                                                   above[0] | above[1] << 16, out, written);
        if (taken == 0) break;
        i += taken;
        out += written;
    }
    at = i;
    to = out;
}
#endif

// Writes the code page 936 form of in[0, n), up to its first zero unit, to
// out, which has room for two bytes for each unit from 0x80 up and one for
// each other unit at least; gives its length, or kInvalid.
template <Kernel K>
std::size_t Encode(const char16_t* in, std::size_t n, char* out) {
    char* const start = out;
    std::size_t i = 0;
#if TAVO_TEXT_HAS_SSE2
    if constexpr (K == Kernel::Vector) {
        for (;;) {
            EncodeBlocks(in, n, i, out);
            if (i + 32 > n) break;  // the last units go the way below
            // The unit at which the blocks stopped.
            const char16_t unit = in[i];
            const std::uint16_t bytes = cp936::kUnitToBytes[unit];
            if (bytes == 0) return unit == 0 ? static_cast<std::size_t>(out - start) : kInvalid;
            if (bytes > 0xFF) *out++ = static_cast<char>(bytes >> 8);
            *out++ = static_cast<char>(bytes & 0xFF);
            ++i;
        }
    }
#endif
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
