// How a window shows narrow text: code page 936 decoded leniently, the same
// on every platform (the in-memory form on Windows decodes as Linux does).
#include "AsciiRuns.h"
#include "Cp936Tables.h"
#include "ResultBuffer.h"
#include "TextConversion.h"

namespace tavo::text {

namespace {

using detail::Kernel;
using detail::Zero;

template <Kernel K>
std::size_t DecodeForDisplay(const unsigned char* in, std::size_t n, char16_t* out) {
    char16_t* const start = out;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t run = detail::WidenAsciiRun<K, Zero::Ends>(in + i, n - i, out);
        i += run;
        out += run;
        while (i < n) {
            const unsigned byte = in[i];
            if (byte < 0x80) {
                if (byte == 0) return static_cast<std::size_t>(out - start);
                break;  // back to the ASCII run
            }
            ++i;
            if (byte == 0x80) {
                *out++ = u'\u20AC';
            } else if (byte == 0xFF) {
                *out++ = u'\uF8F5';
            } else if (i == n || in[i] == 0) {
                *out++ = u'?';  // a lead byte with nothing after it
            } else {
                const unsigned char trail = in[i++];
                *out++ = cp936::IsTrailByte(trail)
                             ? cp936::DecodeDoubleByte(static_cast<unsigned char>(byte), trail)
                             : u'?';
            }
        }
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t DecodeForDisplayWith(std::string_view narrow, char16_t* out) {
    return detail::WithKernel([&](auto kernel) {
        return DecodeForDisplay<decltype(kernel)::value>(
            reinterpret_cast<const unsigned char*>(narrow.data()), narrow.size(), out);
    });
}

}  // namespace

std::u16string DecodeNarrowForDisplay(std::string_view narrow) {
    return detail::MakeResult<std::u16string>(
        narrow.size(), [&](char16_t* out) { return DecodeForDisplayWith(narrow, out); });
}

void DecodeNarrowForDisplay(std::string_view narrow, std::u16string& wide) {
    static_cast<void>(detail::WriteInto(
        wide, narrow.size(), [&](char16_t* out) { return DecodeForDisplayWith(narrow, out); }));
}

}  // namespace tavo::text
