// The walk that both code page 936 decoders share: ASCII runs copied whole,
// each byte above ASCII handed to the decoder's own rule.
#pragma once

#include <cstddef>
#include <string_view>

#include "AsciiRuns.h"

namespace tavo::text::detail {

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
    while (i < n) {
        const std::size_t run = WidenAsciiRun<K, Zero::Ends>(in + i, n - i, out);
        i += run;
        out += run;
        while (i < n) {
            const unsigned char lead = in[i];
            if (lead < 0x80) {
                if (lead == 0) return static_cast<std::size_t>(out - start);
                break;  // back to the ASCII run
            }
            if (lead == 0x80) {
                *out++ = u'\u20AC';  // EURO SIGN, the one single byte above ASCII
                ++i;
                continue;
            }
            const unsigned char trail = i + 1 < n ? in[i + 1] : 0;
            const std::size_t used = step(lead, trail, out);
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
