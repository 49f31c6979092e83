// How a window shows narrow text: code page 936 decoded leniently, the same
// on every platform (the in-memory form on Windows decodes as Linux does).
#include "AsciiRuns.h"
#include "Cp936Decoding.h"
#include "Cp936Tables.h"
#include "ResultBuffer.h"
#include "TextConversion.h"

namespace tavo::text {

namespace {

// Leniently: nothing fails, a byte that cannot be read shows as "?".
// A lambda, so that its type is its own and the walk inlines it.
constexpr auto DisplayDoubleByte = [](unsigned char lead, unsigned char trail,
                                      char16_t* unit) -> std::size_t {
    if (lead == 0xFF) {
        *unit = u'\uF8F5';
        return 1;
    }
    if (trail == 0) {
        *unit = u'?';  // a lead byte with nothing after it
        return 1;
    }
    *unit = cp936::IsTrailByte(trail) ? cp936::DecodeDoubleByte(lead, trail) : u'?';
    return 2;
};

}  // namespace

std::u16string DecodeNarrowForDisplay(std::string_view narrow) {
    return detail::MakeResult<std::u16string>(narrow.size(), [&](char16_t* out) {
        return detail::DecodeCp936(narrow, out, DisplayDoubleByte);
    });
}

void DecodeNarrowForDisplay(std::string_view narrow, std::u16string& wide) {
    static_cast<void>(detail::WriteInto(wide, narrow.size(), [&](char16_t* out) {
        return detail::DecodeCp936(narrow, out, DisplayDoubleByte);
    }));
}

}  // namespace tavo::text
