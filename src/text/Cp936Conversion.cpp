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

#if TAVO_TEXT_HAS_SSE2
// Encodes in blocks from in[i] on while at least 32 units are left, and moves
// i and out past what they took. A block takes the ASCII units (1 to 0x7F)
// at its start, up to 16, then up to eight units from 0x80 up that have a
// two-byte form, the hanzi of ordinary text; it stops at any other unit (a
// zero, one without a form, the euro sign or U+F8F5, which take one byte)
// and leaves it to the caller. Its stores stay within the bytes that the 32
// units left can take at least, and so within out's room.
void EncodeBlocks(const char16_t* in, std::size_t n, std::size_t& at, char*& to) {
    // Kept in registers: the stores through out might otherwise alias them.
    std::size_t i = at;
    char* out = to;
    const __m128i zero = _mm_setzero_si128();
    while (i + 32 <= n) {
        const auto* units = reinterpret_cast<const __m128i*>(in + i);
        const __m128i first0 = _mm_loadu_si128(units);
        const __m128i first1 = _mm_loadu_si128(units + 1);
        const __m128i second0 = _mm_loadu_si128(units + 2);
        const __m128i second1 = _mm_loadu_si128(units + 3);
        // As in the ASCII runs: unsigned saturation keeps ASCII and takes any
        // other unit to a byte from 0x80 up or to 0; signed saturation takes
        // 0x8000 up to 0x80, so that the two have the high bit of each unit
        // from 0x80 up between them.
        const __m128i firstBytes = _mm_packus_epi16(first0, first1);
        const __m128i secondBytes = _mm_packus_epi16(second0, second1);
        const auto ascii =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(firstBytes, zero))) |
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(secondBytes, zero))) << 16;
        if (ascii == 0xFFFFFFFF) {  // long ASCII runs go on at full speed
            const std::size_t run =
                detail::NarrowAsciiRun<Kernel::Vector, Zero::Ends>(in + i, n - i, out);
            i += run;
            out += run;
            continue;
        }
        const auto above =
            static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(firstBytes, _mm_packs_epi16(first0, first1)))) |
            static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(secondBytes, _mm_packs_epi16(second0, second1))))
                << 16;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), firstBytes);
        // Both counts stop where the bit above ends the search.
        const auto asciiUnits = static_cast<unsigned>(__builtin_ctz(~ascii | 0x10000));
        const auto aboveUnits =
            static_cast<unsigned>(__builtin_ctz(~(above >> asciiUnits) | 0x100));

        // Every unit has an entry, so the eight after the ASCII ones are
        // looked up whatever they are.
        const __m128i wide = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + asciiUnits));
        const std::uint16_t* const table = cp936::kUnitToBytes;
        __m128i codes = zero;
        codes = _mm_insert_epi16(codes, table[_mm_extract_epi16(wide, 0)], 0);
        codes = _mm_insert_epi16(codes, table[_mm_extract_epi16(wide, 1)], 1);
        codes = _mm_insert_epi16(codes, table[_mm_extract_epi16(wide, 2)], 2);
        codes = _mm_insert_epi16(codes, table[_mm_extract_epi16(wide, 3)], 3);
        codes = _mm_insert_epi16(codes, table[_mm_extract_epi16(wide, 4)], 4);
        codes = _mm_insert_epi16(codes, table[_mm_extract_epi16(wide, 5)], 5);
        codes = _mm_insert_epi16(codes, table[_mm_extract_epi16(wide, 6)], 6);
        codes = _mm_insert_epi16(codes, table[_mm_extract_epi16(wide, 7)], 7);
        // A code below 0x100 is one byte or none: the caller takes it.
        const auto oneOrNone = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_srli_epi16(codes, 8), zero)));
        if ((oneOrNone & ((1U << 2 * aboveUnits) - 1)) != 0) {
            i += asciiUnits;
            out += asciiUnits;
            break;
        }
        // Lead byte first.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + asciiUnits),
                         _mm_or_si128(_mm_slli_epi16(codes, 8), _mm_srli_epi16(codes, 8)));
        if (asciiUnits + aboveUnits == 0) break;
        i += asciiUnits + aboveUnits;
        out += asciiUnits + 2 * aboveUnits;
    }
    at = i;
    to = out;
}
#endif

// Writes the code page 936 form of in[0, n), up to its first zero unit, to
// out, which holds 2 * n bytes; gives its length, or kInvalid.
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
