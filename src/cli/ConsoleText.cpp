// Whole UTF-8 characters to UTF-16 for a console.
#include "ConsoleText.h"

#include <algorithm>

#include "TextConversion.h"

namespace tavo::cli {

namespace {

// How many bytes the character that this lead byte begins takes; 1 for a
// byte that begins none, which the conversion then replaces.
std::size_t CharacterLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

// Where the held bytes stop being whole characters: the last character may
// still wait for its continuation bytes.
std::size_t WholeEnd(std::string_view bytes) {
    const std::size_t back = bytes.size() < 3 ? bytes.size() : 3;
    for (std::size_t i = 1; i <= back; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - i]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        return CharacterLength(byte) > i ? bytes.size() - i : bytes.size();
    }
    return bytes.size();
}

}  // namespace

Utf16ConsoleBuffer::~Utf16ConsoleBuffer() {
    (void)flushWhole();
    // A character cut off at the end is shown as what it is: not one.
    if (!m_pending.empty() && !m_failed) (void)m_write(u"\uFFFD");
}

bool Utf16ConsoleBuffer::flushWhole() {
    if (m_failed) return false;
    const std::size_t end = WholeEnd(m_pending);
    if (end == 0) return true;
    std::u16string wide;
    if (!text::Utf8ToUtf16(std::string_view(m_pending).substr(0, end), wide)) {
        // Not UTF-8 throughout: one replacement a bad byte, the rest as it is.
        wide.clear();
        for (std::size_t at = 0; at < end;) {
            const std::size_t length =
                std::min(CharacterLength(static_cast<unsigned char>(m_pending[at])), end - at);
            std::u16string one;
            if (text::Utf8ToUtf16(std::string_view(m_pending).substr(at, length), one)) {
                wide += one;
                at += length;
            } else {
                wide += u'\uFFFD';
                at += 1;
            }
        }
    }
    m_pending.erase(0, end);
    m_failed = !m_write(wide);
    return !m_failed;
}

std::streamsize Utf16ConsoleBuffer::xsputn(const char* bytes, std::streamsize count) {
    m_pending.append(bytes, static_cast<std::size_t>(count));
    // A line at a time keeps the console's output in step with the run.
    if (m_pending.find('\n') != std::string::npos && !flushWhole()) return 0;
    return count;
}

Utf16ConsoleBuffer::int_type Utf16ConsoleBuffer::overflow(int_type byte) {
    if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
    const char c = traits_type::to_char_type(byte);
    return xsputn(&c, 1) == 1 ? byte : traits_type::eof();
}

int Utf16ConsoleBuffer::sync() { return flushWhole() ? 0 : -1; }

}  // namespace tavo::cli
