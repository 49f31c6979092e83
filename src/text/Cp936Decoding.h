// The walk that both code page 936 decoders share: ASCII runs copied whole,
// each byte above ASCII handed to the decoder's own rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "AsciiRuns.h"
#include "Cp936Tables.h"

namespace tavo::text::detail {

#if TAVO_TEXT_HAS_SSE2
// The blocks of the vector walk. A block takes the ASCII bytes (1 to 0x7F)
// at its start, up to 16, and then up to eight two-byte codes whose lead and
// trail bytes both lie in 0x81..0xFE, the hanzi of ordinary text. Such a
// code is valid and has a unit in both readings, so a block needs no check
// of its own; it stops at the first byte it cannot take that way (a zero
// byte, 0x80, 0xFF, a trail byte below 0x81, a lead byte before the end) and
// leaves it to the decoder's rule.
namespace blocks {

// A bit for each byte of the 16 that is ASCII other than zero.
inline std::uint64_t AsciiMask(const unsigned char* in) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(bytes, _mm_setzero_si128())));
}

// All ones in each byte from 0x81 to 0xFE: b - 1 as a signed byte is below
// -2 then and only then.
inline __m128i Pairable(__m128i bytes) {
    return _mm_cmpgt_epi8(_mm_set1_epi8(-2), _mm_sub_epi8(bytes, _mm_set1_epi8(1)));
}
inline std::uint64_t PairableMask(const unsigned char* in) {
    return static_cast<unsigned>(
        _mm_movemask_epi8(Pairable(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)))));
}

// The units of the eight two-byte codes at in[0, 16); a lane whose bytes are
// not both pairable looks up entry 0 in place of reading past the table.
inline __m128i EightPairs(const unsigned char* in) {
    const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i both = _mm_cmpeq_epi16(Pairable(pairs), _mm_set1_epi16(-1));
    const __m128i leads = _mm_and_si128(pairs, _mm_set1_epi16(0xFF));
    const __m128i index = _mm_and_si128(
        _mm_sub_epi16(_mm_add_epi16(_mm_mullo_epi16(leads, _mm_set1_epi16(cp936::kTrailSpan)),
                                    _mm_srli_epi16(pairs, 8)),
                      _mm_set1_epi16(cp936::kFirstLead * cp936::kTrailSpan + cp936::kFirstTrail)),
        both);
    return LookUpEight(cp936::kDoubleByteToUnit, index);
}

// Decodes the block at in, of which ascii and pairable have a bit for each
// byte, 32 of them at least; gives the bytes it took and sets units to the
// units it wrote. It stores 16 units, and 8 after its ASCII bytes.
inline unsigned DecodeBlock(const unsigned char* in, std::uint64_t ascii, std::uint64_t pairable,
                            char16_t* out, unsigned& units) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8),
                     _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
    // Both counts stop at 16 bytes, where the bit above ends the search.
    constexpr std::uint64_t kSixteen = std::uint64_t{1} << 16;
    const auto asciiBytes = static_cast<unsigned>(__builtin_ctzll(~ascii | kSixteen));
    const auto pairBytes =
        static_cast<unsigned>(__builtin_ctzll(~(pairable >> asciiBytes) | kSixteen)) & ~1U;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + asciiBytes), EightPairs(in + asciiBytes));
    units = asciiBytes + pairBytes / 2;
    return asciiBytes + pairBytes;
}

}  // namespace blocks

// Decodes blocks from in[i] on while at least 32 bytes are left, and moves i
// and out past what they took. Two blocks at a time where 64 bytes are left,
// from one set of masks: the next block's start waits on the masks of the
// bytes and not on another read. The stores stay within the bytes read, and
// so within the n units that out holds.
inline void DecodeCp936Blocks(const unsigned char* in, std::size_t n, std::size_t& at,
                              char16_t*& to) {
    // Kept in registers: the stores through out might otherwise alias them.
    std::size_t i = at;
    char16_t* out = to;
    while (i + 64 <= n) {
        const std::uint64_t ascii =
            blocks::AsciiMask(in + i) | blocks::AsciiMask(in + i + 16) << 16 |
            blocks::AsciiMask(in + i + 32) << 32 | blocks::AsciiMask(in + i + 48) << 48;
        if ((ascii & 0xFFFFFFFF) == 0xFFFFFFFF) {  // long ASCII runs go on at full speed
            const std::size_t run = WidenAsciiRun<Kernel::Vector, Zero::Ends>(in + i, n - i, out);
            i += run;
            out += run;
            continue;
        }
        const std::uint64_t pairable =
            blocks::PairableMask(in + i) | blocks::PairableMask(in + i + 16) << 16 |
            blocks::PairableMask(in + i + 32) << 32 | blocks::PairableMask(in + i + 48) << 48;
        unsigned firstUnits = 0;
        const unsigned first = blocks::DecodeBlock(in + i, ascii, pairable, out, firstUnits);
        unsigned secondUnits = 0;
        const unsigned second = blocks::DecodeBlock(
            in + i + first, ascii >> first, pairable >> first, out + firstUnits, secondUnits);
        if (first == 0) break;
        i += first + second;
        out += firstUnits + secondUnits;
    }
    while (i + 32 <= n) {
        const std::uint64_t ascii = blocks::AsciiMask(in + i) | blocks::AsciiMask(in + i + 16)
                                                                    << 16;
        const std::uint64_t pairable =
            blocks::PairableMask(in + i) | blocks::PairableMask(in + i + 16) << 16;
        unsigned units = 0;
        const unsigned taken = blocks::DecodeBlock(in + i, ascii, pairable, out, units);
        if (taken == 0) break;
        i += taken;
        out += units;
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
