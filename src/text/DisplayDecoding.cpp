// How a window shows narrow text: code page 936 decoded leniently, the same
// on every platform (the in-memory form on Windows decodes as Linux does).
#include "Cp936Tables.h"
#include "TextConversion.h"

namespace tavo::text {

std::u16string DecodeNarrowForDisplay(std::string_view narrow) {
    const std::size_t zero = narrow.find('\0');
    if (zero != std::string_view::npos) narrow = narrow.substr(0, zero);
    std::u16string wide;
    wide.reserve(narrow.size());
    for (std::size_t i = 0; i < narrow.size(); ++i) {
        const auto byte = static_cast<unsigned char>(narrow[i]);
        if (byte < 0x80) {
            wide += static_cast<char16_t>(byte);
        } else if (byte == 0x80) {
            wide += u'\u20AC';
        } else if (byte == 0xFF) {
            wide += u'\uF8F5';
        } else if (i + 1 == narrow.size()) {
            wide += u'?';  // a lead byte with nothing after it
        } else {
            const auto trail = static_cast<unsigned char>(narrow[++i]);
            wide += cp936::IsTrailByte(trail) ? cp936::DecodeDoubleByte(byte, trail) : u'?';
        }
    }
    return wide;
}

}  // namespace tavo::text
