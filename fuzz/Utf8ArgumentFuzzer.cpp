// The runner's UTF-8 arguments: the strict decoder accepts exactly the
// well-formed UTF-8 of the standard's table (told here by a decoder of its
// own), and what it accepts comes back byte for byte.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "TextConversion.h"

namespace {

// Well-formed byte sequences, after the Unicode standard's table 3-7.
bool WellFormed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // at(k) is the byte k past the lead, or 0x100 past the end, which no range below admits,
        // so a cut-off sequence fails: a lone "\xC3" gets at(1) = 0x100 and length 0.
        const auto at = [&](std::size_t k) {
            return i + k < bytes.size() ? static_cast<unsigned char>(bytes[i + k]) : 0x100u;
        };
        const unsigned lead = at(0);
        const auto inRange = [](unsigned b, unsigned low, unsigned high) {
            return b >= low && b <= high;
        };
        std::size_t length = 0;
        // Leads 0x80 to 0xC1 and 0xF5 to 0xFF match no branch, so length stays 0 and the input is
        // refused.
        if (lead <= 0x7F) {
            length = 1;
        } else if (inRange(lead, 0xC2, 0xDF)) {
            length = inRange(at(1), 0x80, 0xBF) ? 2 : 0;
        } else if (lead == 0xE0) {
            // After E0 the second byte must be A0 to BF, which refuses three-byte forms of code
            // points below U+0800.
            length = inRange(at(1), 0xA0, 0xBF) && inRange(at(2), 0x80, 0xBF) ? 3 : 0;
        } else if (inRange(lead, 0xE1, 0xEC) || inRange(lead, 0xEE, 0xEF)) {
            length = inRange(at(1), 0x80, 0xBF) && inRange(at(2), 0x80, 0xBF) ? 3 : 0;
        } else if (lead == 0xED) {
            // After ED the second byte stops at 9F, which keeps out the surrogates U+D800 to
            // U+DFFF.
            length = inRange(at(1), 0x80, 0x9F) && inRange(at(2), 0x80, 0xBF) ? 3 : 0;
        } else if (lead == 0xF0) {
            length = inRange(at(1), 0x90, 0xBF) && inRange(at(2), 0x80, 0xBF) &&
                             inRange(at(3), 0x80, 0xBF)
                         ? 4
                         : 0;
        } else if (inRange(lead, 0xF1, 0xF3)) {
            length = inRange(at(1), 0x80, 0xBF) && inRange(at(2), 0x80, 0xBF) &&
                             inRange(at(3), 0x80, 0xBF)
                         ? 4
                         : 0;
        } else if (lead == 0xF4) {
            // After F4 the second byte stops at 8F, so nothing above U+10FFFF passes.
            length = inRange(at(1), 0x80, 0x8F) && inRange(at(2), 0x80, 0xBF) &&
                             inRange(at(3), 0x80, 0xBF)
                         ? 4
                         : 0;
        }
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto wide = tavo::text::Utf8ToUtf16(bytes);
    // The two verdicts must agree; empty input passes WellFormed, so the decoder must accept it
    // too.
    if (wide.has_value() != WellFormed(bytes)) std::abort();
    // Accepted input must come back from UTF-16 with the very bytes it went in with.
    if (wide && tavo::text::Utf16ToUtf8(*wide) != bytes) std::abort();
    return 0;
}
