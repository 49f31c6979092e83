// The ASCII runs that every conversion copies whole: 16 or 32 code units at a
// time with SSE2 where the compiler targets it (every x86-64), one at a time
// elsewhere. Both kernels stop at exactly the same unit, so a conversion gives
// the same result whichever one it runs on.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TAVO_TEXT_HAS_SSE2 1
#else
#define TAVO_TEXT_HAS_SSE2 0
#endif

namespace tavo::text::detail {

enum class Kernel { Plain, Vector };

// Whether a zero unit ends the run (the code page 936 conversions stop at it)
// or is copied like any other ASCII unit (the UTF conversions keep it).
enum class Zero { Ends, Passes };

// The kernel that the conversions use: Vector where SSE2 exists. Tests switch
// to Plain to run every conversion test on both.
[[nodiscard]] Kernel ActiveKernel();
void UseKernel(Kernel kernel);
[[nodiscard]] constexpr bool HasVectorKernel() { return TAVO_TEXT_HAS_SSE2 != 0; }

// Results up to this size are written on the stack first.
inline constexpr std::size_t kStackBytes = 2048;

// In a text of this many units on, an ASCII run that has gone on for
// kStreamedAfter units has the rest of its bytes written past the cache. A
// text this long, 4 MiB as bytes, fills more than its share of the cache.
inline constexpr std::size_t kStreamedUnits = std::size_t{4} << 20;
inline constexpr std::size_t kStreamedAfter = 1024;

// A result length that stands for invalid input.
inline constexpr std::size_t kInvalid = static_cast<std::size_t>(-1);

#if TAVO_TEXT_HAS_SSE2
// The bytes of sixteen units, ASCII where a unit is, and the mask of the
// units that end a run. Saturating to unsigned bytes keeps ASCII as it is,
// takes 0x80..0x7FFF to a byte from 0x80 up and 0x8000 up, negative as
// signed units, to 0; saturating to signed bytes takes 0x8000 up to 0x80.
template <Zero Z>
inline int NarrowSixteen(const char16_t* in, __m128i& bytes) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
    bytes = _mm_packus_epi16(low, high);
    if constexpr (Z == Zero::Ends) {
        // Only ASCII other than zero is above 0 as a signed byte.
        return ~_mm_movemask_epi8(_mm_cmpgt_epi8(bytes, _mm_setzero_si128())) & 0xFFFF;
    } else {
        return _mm_movemask_epi8(_mm_or_si128(bytes, _mm_packs_epi16(low, high)));
    }
}
#endif

#if TAVO_TEXT_HAS_SSE2
// Narrows 16 units from in[i] where 16 are left. Gives true with i where the
// run ends within them, or false with i past them or where fewer are left.
template <Zero Z>
inline bool NarrowSixteenStep(const char16_t* in, std::size_t& i, std::size_t n, char* out) {
    if (i + 16 > n) return false;
    __m128i bytes;
    const int ends = NarrowSixteen<Z>(in + i, bytes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
    if (ends != 0) {
        i += static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(ends)));
        return true;
    }
    i += 16;
    return false;
}

// Narrows 32 units a turn from in[i] while 32 are left before end, with one
// test of both halves' ends. Gives true with i where the run ends, or false
// with i where fewer than 32 are left.
template <Zero Z>
inline bool NarrowThirtyTwos(const char16_t* in, std::size_t& i, std::size_t end, char* out) {
    for (; i + 32 <= end; i += 32) {
        __m128i first;
        __m128i second;
        const int firstEnds = NarrowSixteen<Z>(in + i, first);
        const int secondEnds = NarrowSixteen<Z>(in + i + 16, second);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 16), second);
        const auto ends = static_cast<unsigned>(firstEnds | secondEnds << 16);
        if (ends != 0) {
            i += static_cast<std::size_t>(__builtin_ctz(ends));
            return true;
        }
    }
    return false;
}

// The same with streamed stores, which go round the cache: a long run's
// bytes would only flush it, and writing them costs no read of what they
// replace. Stops short of the run's end, or where fewer than 32 are left.
template <Zero Z>
inline void NarrowStreamed(const char16_t* in, std::size_t& i, std::size_t n, char* out) {
    // Streamed stores need an address that is a multiple of 16.
    for (; (reinterpret_cast<std::uintptr_t>(out + i) & 15) != 0; ++i) {
        const char16_t unit = in[i];
        if (unit >= 0x80 || (Z == Zero::Ends && unit == 0)) return;
        out[i] = static_cast<char>(unit);
    }
    for (; i + 32 <= n; i += 32) {
        __m128i first;
        __m128i second;
        const int firstEnds = NarrowSixteen<Z>(in + i, first);
        const int secondEnds = NarrowSixteen<Z>(in + i + 16, second);
        if ((firstEnds | secondEnds) != 0) break;
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), first);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i + 16), second);
    }
    _mm_sfence();  // in order with the plain stores that follow
}
#endif

#if TAVO_TEXT_HAS_SSE2
// table[index] for each of the eight 16-bit lanes of indices, which the
// caller keeps within the table: both code page 936 block conversions look
// their codes up this way.
inline __m128i LookUpEight(const std::uint16_t* table, __m128i indices) {
    __m128i found = _mm_setzero_si128();
    found = _mm_insert_epi16(found, table[_mm_extract_epi16(indices, 0)], 0);
    found = _mm_insert_epi16(found, table[_mm_extract_epi16(indices, 1)], 1);
    found = _mm_insert_epi16(found, table[_mm_extract_epi16(indices, 2)], 2);
    found = _mm_insert_epi16(found, table[_mm_extract_epi16(indices, 3)], 3);
    found = _mm_insert_epi16(found, table[_mm_extract_epi16(indices, 4)], 4);
    found = _mm_insert_epi16(found, table[_mm_extract_epi16(indices, 5)], 5);
    found = _mm_insert_epi16(found, table[_mm_extract_epi16(indices, 6)], 6);
    found = _mm_insert_epi16(found, table[_mm_extract_epi16(indices, 7)], 7);
    return found;
}
#endif

// Copies the leading units below 0x80 of in[0, n) to out as bytes and returns
// how many it copied. The vector kernel may also write up to 31 bytes past
// them, where out has room for one byte per remaining input unit: the caller
// writes over them next.
template <Kernel K, Zero Z>
inline std::size_t NarrowAsciiRun(const char16_t* in, std::size_t n, char* out) {
    std::size_t i = 0;
#if TAVO_TEXT_HAS_SSE2
    if constexpr (K == Kernel::Vector) {
        // Most runs in mixed text end within their first 16 units.
        if (NarrowSixteenStep<Z>(in, i, n, out)) return i;
        if (n >= kStreamedUnits) {
            // Only a run that has lasted a while is streamed: the fence after
            // the streamed stores would cost each short run more than it saves.
            if (NarrowThirtyTwos<Z>(in, i, kStreamedAfter, out)) return i;
            NarrowStreamed<Z>(in, i, n, out);
        }
        if (NarrowThirtyTwos<Z>(in, i, n, out)) return i;
        if (NarrowSixteenStep<Z>(in, i, n, out)) return i;
    }
#endif
    for (; i < n; ++i) {
        const char16_t unit = in[i];
        if (unit >= 0x80 || (Z == Zero::Ends && unit == 0)) break;
        out[i] = static_cast<char>(unit);
    }
    return i;
}

// Copies the leading bytes below 0x80 of in[0, n) to out as code units and
// returns how many it copied. The vector kernel may also write up to 15 units
// past them, where out has room for one unit per remaining input byte: the
// caller writes over them next.
template <Kernel K, Zero Z>
inline std::size_t WidenAsciiRun(const unsigned char* in, std::size_t n, char16_t* out) {
    std::size_t i = 0;
#if TAVO_TEXT_HAS_SSE2
    if constexpr (K == Kernel::Vector) {
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8),
                             _mm_unpackhi_epi8(bytes, zero));
            int ends = _mm_movemask_epi8(bytes);
            if constexpr (Z == Zero::Ends) ends |= _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero));
            if (ends != 0)
                return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(ends)));
        }
    }
#endif
    for (; i < n; ++i) {
        const unsigned char byte = in[i];
        if (byte >= 0x80 || (Z == Zero::Ends && byte == 0)) break;
        out[i] = byte;
    }
    return i;
}

// The number of units from 0x80 up in in[0, n), which with n bounds the
// length of the code page 936 form.
template <Kernel K>
inline std::size_t CountAboveAscii(const char16_t* in, std::size_t n) {
    std::size_t count = 0;
    std::size_t i = 0;
#if TAVO_TEXT_HAS_SSE2
    if constexpr (K == Kernel::Vector) {
        const __m128i aboveAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
        const __m128i zero = _mm_setzero_si128();
        while (i + 8 <= n) {
            // Eight 16-bit counters, emptied before they can overflow.
            __m128i counters = zero;
            const std::size_t end = i + 8 * std::min<std::size_t>((n - i) / 8, 0x7FFF);
            for (; i < end; i += 8) {
                const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
                const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, aboveAscii), zero);
                counters = _mm_add_epi16(counters, _mm_add_epi16(ascii, _mm_set1_epi16(1)));
            }
            alignas(16) std::uint16_t lanes[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), counters);
            for (const std::uint16_t lane : lanes) count += lane;
        }
    }
#endif
    for (; i < n; ++i) count += in[i] >= 0x80 ? 1 : 0;
    return count;
}

// Runs body with the active kernel as a compile-time constant, so that each
// conversion is built once per kernel and chooses between them once per call.
template <typename Body>
inline auto WithKernel(Body&& body) {
    if (HasVectorKernel() && ActiveKernel() == Kernel::Vector) {
        return body(std::integral_constant<Kernel, Kernel::Vector>{});
    }
    return body(std::integral_constant<Kernel, Kernel::Plain>{});
}

}  // namespace tavo::text::detail
