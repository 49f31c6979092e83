// Table-driven strict code page 936 conversions, for systems without the
// Windows C runtime. The tables are built once, at compile time, so a call
// allocates only its result and walks its input once.
#include "Cp936Tables.h"
#include "TextConversion.h"

namespace tavo::text {

namespace {

template <typename Char>
std::size_t LengthBeforeZero(const std::basic_string<Char>& text) {
    const auto zero = text.find(Char{0});
    return zero == std::basic_string<Char>::npos ? text.size() : zero;
}

}  // namespace

std::string WideToNarrow(const std::u16string& wide) {
    const std::size_t length = LengthBeforeZero(wide);
    std::string narrow(2 * length, '\0');
    char* out = narrow.data();
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint16_t bytes = cp936::kUnitToBytes[wide[i]];
        if (bytes == 0) return {};
        if (bytes < 0x100) {
            *out++ = static_cast<char>(bytes);
        } else {
            *out++ = static_cast<char>(bytes >> 8);
            *out++ = static_cast<char>(bytes & 0xFF);
        }
    }
    narrow.resize(static_cast<std::size_t>(out - narrow.data()));
    return narrow;
}

std::u16string NarrowToWide(const std::string& narrow) {
    const std::size_t length = LengthBeforeZero(narrow);
    std::u16string wide(length, u'\0');
    char16_t* out = wide.data();
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(narrow[i]);
        if (byte < 0x80) {
            *out++ = byte;
        } else if (byte == 0x80) {
            *out++ = u'\u20AC';  // EURO SIGN, the one single-byte code above ASCII
        } else if (cp936::IsLeadByte(byte) && i + 1 < length &&
                   cp936::IsTrailByte(static_cast<unsigned char>(narrow[i + 1]))) {
            *out++ = cp936::DecodeDoubleByte(byte, static_cast<unsigned char>(narrow[++i]));
        } else {
            return {};
        }
    }
    wide.resize(static_cast<std::size_t>(out - wide.data()));
    return wide;
}

}  // namespace tavo::text
