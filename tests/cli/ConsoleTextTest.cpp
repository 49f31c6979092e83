// The runner's output to a Windows console: UTF-8 written in any pieces
// reaches the console as the same text in UTF-16, a character never split.
#include <gtest/gtest.h>

#include <ostream>

#include "ConsoleText.h"

namespace {

using tavo::cli::Utf16ConsoleBuffer;

// Each case writes its pieces through an ostream into a Utf16ConsoleBuffer whose sink appends what
// it is handed. The pieces cut multi-byte UTF-8 characters at every byte, and a four-byte
// character must arrive as one UTF-16 surrogate pair. A byte that is no UTF-8, or a character
// still unfinished when output stops, must show as U+FFFD.
TEST(ConsoleText, UnicodeReachesTheConsoleWholeHoweverTheBytesAreCut) {
    const struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::u16string shown;
    } kCases[] = {
        {"ASCII", {"getVersion\n"}, u"getVersion\n"},
        {"Chinese in one piece", {"\"orderTitle\" : \"订单\"\n"}, u"\"orderTitle\" : \"订单\"\n"},
        {"a character cut after its first byte", {"订", "\xE5\x8D\x95\n"}, u"订单\n"},
        {"a character cut byte by byte", {"\xE5", "\x8D", "\x95", "\n"}, u"单\n"},
        {"outside the basic plane", {"\xF0\x9F", "\x98\x80\n"}, u"\U0001F600\n"},
        {"a byte that is no UTF-8",
         {"a\xFF"
          "b\n"},
         u"a\uFFFDb\n"},
        {"a character cut off at the end", {"ok\n\xE5\x8D"}, u"ok\n\uFFFD"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::u16string console;
        {
            // The inner scope ends the buffer before console is compared, so anything it writes on
            // flush or on destruction is counted, such as the U+FFFD of a character cut off at the
            // end.
            Utf16ConsoleBuffer buffer([&console](std::u16string_view text) {
                console += text;
                return true;
            });
            std::ostream out(&buffer);
            for (const std::string& piece : c.pieces) out << piece;
            out.flush();
        }
        EXPECT_EQ(console, c.shown);
    }
}

// A sink that returns false is a console that took nothing; the buffer's write must then fail, and
// the ostream records that as badbit once the flush reaches the buffer.
TEST(ConsoleText, AConsoleThatTakesNothingFailsTheStream) {
    Utf16ConsoleBuffer buffer([](std::u16string_view) { return false; });
    std::ostream out(&buffer);
    out << "lost\n" << std::flush;
    EXPECT_TRUE(out.bad());
}

}  // namespace
