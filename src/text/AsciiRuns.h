// The ASCII runs that every conversion copies whole: 16 code units at a time
// with SSE2 where the compiler targets it (every x86-64), one at a time
// elsewhere. Both kernels stop at exactly the same unit, so a conversion gives
// the same result whichever one it runs on.
#pragma once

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

// A result length that stands for invalid input.
inline constexpr std::size_t kInvalid = static_cast<std::size_t>(-1);

// Copies the leading units below 0x80 of in[0, n) to out as bytes and returns
// how many it copied.
template <Kernel K, Zero Z>
inline std::size_t NarrowAsciiRun(const char16_t* in, std::size_t n, char* out) {
    std::size_t i = 0;
#if TAVO_TEXT_HAS_SSE2
    if constexpr (K == Kernel::Vector) {
        const __m128i aboveAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
            const __m128i above = _mm_and_si128(_mm_or_si128(low, high), aboveAscii);
            __m128i stop = _mm_cmpeq_epi16(above, zero);  // all ones where ASCII
            if constexpr (Z == Zero::Ends) {
                const __m128i zeros =
                    _mm_or_si128(_mm_cmpeq_epi16(low, zero), _mm_cmpeq_epi16(high, zero));
                stop = _mm_andnot_si128(zeros, stop);
            }
            if (_mm_movemask_epi8(stop) != 0xFFFF) break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
        }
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
// returns how many it copied.
template <Kernel K, Zero Z>
inline std::size_t WidenAsciiRun(const unsigned char* in, std::size_t n, char16_t* out) {
    std::size_t i = 0;
#if TAVO_TEXT_HAS_SSE2
    if constexpr (K == Kernel::Vector) {
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            int stop = _mm_movemask_epi8(bytes);
            if constexpr (Z == Zero::Ends) stop |= _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero));
            if (stop != 0) break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8),
                             _mm_unpackhi_epi8(bytes, zero));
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
