// The walk that both code page 936 decoders share: ASCII runs copied whole,
// each byte above ASCII handed to the decoder's own rule.
#pragma once

#include <cstddef>
#include <string_view>

#include "AsciiRuns.h"
#include "Cp936Tables.h"

namespace tavo::text::detail {

#if TAVO_TEXT_HAS_SSE2
// Decodes in 16-byte blocks from in[i] on while at least 32 bytes are left,
// and moves i and out past what it wrote. Each block takes its leading ASCII
// bytes (1 to 0x7F) and then up to eight two-byte codes whose lead and trail
// bytes both lie in 0x81..0xFE, the hanzi of ordinary text. Such a code is
// valid and has a unit in both readings, so the block needs no check of its
// own; it stops at the first byte it cannot take that way (a zero byte, 0x80,
// 0xFF, a trail byte below 0x81, a lead byte at the end) and leaves it to the
// decoder's rule. The stores may run up to 24 units past out, which stays
// within the n units that out holds since the 32 bytes left are read first.
inline void DecodeCp936Blocks(const unsigned char* in, std::size_t n, std::size_t& at,
                              char16_t*& to) {
    // Kept in registers: the stores through out might otherwise alias them.
    std::size_t i = at;
    char16_t* out = to;
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    // b - 1 as a signed byte is below -2 for b in 0x81..0xFE and only then.
    const __m128i minusTwo = _mm_set1_epi8(-2);
    const __m128i lowBytes = _mm_set1_epi16(0xFF);
    const __m128i trailSpan = _mm_set1_epi16(cp936::kTrailSpan);
    const __m128i firstIndex = _mm_set1_epi16(
        static_cast<short>(cp936::kFirstLead * cp936::kTrailSpan + cp936::kFirstTrail));
    while (i + 32 <= n) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const auto ascii = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(low, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(low, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(low, zero));
        if (ascii == 0xFFFF) {  // long ASCII runs go on at full speed
            i += 16;
            out += 16;
            continue;
        }
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 16));
        const auto lowPairable = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpgt_epi8(minusTwo, _mm_sub_epi8(low, one))));
        const auto highPairable = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpgt_epi8(minusTwo, _mm_sub_epi8(high, one))));
        // Both counts stop at 16 bytes, where the bit above ends the search.
        const auto asciiBytes = static_cast<unsigned>(__builtin_ctz(~ascii));
        const unsigned pairable = (lowPairable | highPairable << 16) >> asciiBytes;
        const unsigned pairBytes = static_cast<unsigned>(__builtin_ctz(~pairable | 0x10000)) & ~1U;

        // The eight pairs after the ASCII bytes; a lane past the codes taken
        // looks up entry 0, whatever its bytes.
        const __m128i pairs =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + asciiBytes));
        const __m128i bothPairable = _mm_cmpeq_epi16(
            _mm_cmpgt_epi8(minusTwo, _mm_sub_epi8(pairs, one)), _mm_cmpeq_epi16(zero, zero));
        const __m128i index = _mm_and_si128(
            _mm_sub_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(pairs, lowBytes), trailSpan),
                                        _mm_srli_epi16(pairs, 8)),
                          firstIndex),
            bothPairable);
        __m128i units = zero;
        units = _mm_insert_epi16(units, cp936::kDoubleByteToUnit[_mm_extract_epi16(index, 0)], 0);
        units = _mm_insert_epi16(units, cp936::kDoubleByteToUnit[_mm_extract_epi16(index, 1)], 1);
        units = _mm_insert_epi16(units, cp936::kDoubleByteToUnit[_mm_extract_epi16(index, 2)], 2);
        units = _mm_insert_epi16(units, cp936::kDoubleByteToUnit[_mm_extract_epi16(index, 3)], 3);
        units = _mm_insert_epi16(units, cp936::kDoubleByteToUnit[_mm_extract_epi16(index, 4)], 4);
        units = _mm_insert_epi16(units, cp936::kDoubleByteToUnit[_mm_extract_epi16(index, 5)], 5);
        units = _mm_insert_epi16(units, cp936::kDoubleByteToUnit[_mm_extract_epi16(index, 6)], 6);
        units = _mm_insert_epi16(units, cp936::kDoubleByteToUnit[_mm_extract_epi16(index, 7)], 7);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + asciiBytes), units);

        if (asciiBytes + pairBytes == 0) break;
        i += asciiBytes + pairBytes;
        out += asciiBytes + pairBytes / 2;
    }
    at = i;
    to = out;
}
#endif

// Decodes the code at in[i], a byte from 0x80 up, to *out and gives how many
// bytes it read, or 0 when it is invalid (see DecodeCp936Runs).
template <typename Step>
std::size_t DecodeAboveAscii(const unsigned char* in, std::size_t n, std::size_t i, char16_t* out,
                             Step step) {
    const unsigned char lead = in[i];
    if (lead == 0x80) {
        *out = u'\u20AC';  // EURO SIGN, the one single byte above ASCII
        return 1;
    }
    const unsigned char trail = i + 1 < n ? in[i + 1] : 0;
    return step(lead, trail, out);
}

// Writes the UTF-16 form of in[0, n), up to its first zero byte, to out,
// which holds n units; gives its length, or kInvalid. 0x80 is the euro sign
// in both readings; for each byte from 0x81 up, step(lead, trail, out)
// writes one unit at out and gives how many bytes it read (1 or 2), or 0 to
// make the whole text invalid; trail is 0 where the lead byte has nothing
// after it, the end or a zero byte.
template <Kernel K, typename Step>
std::size_t DecodeCp936Runs(const unsigned char* in, std::size_t n, char16_t* out, Step step) {
    char16_t* const start = out;
    std::size_t i = 0;
#if TAVO_TEXT_HAS_SSE2
    if constexpr (K == Kernel::Vector) {
        for (;;) {
            DecodeCp936Blocks(in, n, i, out);
            if (i + 32 > n) break;
            // The blocks stopped at a zero byte or at a code they do not take.
            if (in[i] == 0) return static_cast<std::size_t>(out - start);
            const std::size_t used = DecodeAboveAscii(in, n, i, out, step);
            if (used == 0) return kInvalid;
            ++out;
            i += used;
        }
        // The last bytes, too few for a block, one at a time: copying them to
        // a padded block costs a short text more than it saves.
        const std::size_t last = DecodeCp936Runs<Kernel::Plain>(in + i, n - i, out, step);
        return last == kInvalid ? kInvalid : static_cast<std::size_t>(out - start) + last;
    }
#endif
    while (i < n) {
        const std::size_t run = WidenAsciiRun<K, Zero::Ends>(in + i, n - i, out);
        i += run;
        out += run;
        while (i < n) {
            if (in[i] < 0x80) {
                if (in[i] == 0) return static_cast<std::size_t>(out - start);
                break;  // back to the ASCII run
            }
            const std::size_t used = DecodeAboveAscii(in, n, i, out, step);
            if (used == 0) return kInvalid;
            ++out;
            i += used;
        }
    }
    return static_cast<std::size_t>(out - start);
}

// The same over a whole text, on the kernel this machine runs best.
template <typename Step>
std::size_t DecodeCp936(std::string_view narrow, char16_t* out, Step step) {
    return WithKernel([&](auto kernel) {
        return DecodeCp936Runs<decltype(kernel)::value>(
            reinterpret_cast<const unsigned char*>(narrow.data()), narrow.size(), out, step);
    });
}

}  // namespace tavo::text::detail
