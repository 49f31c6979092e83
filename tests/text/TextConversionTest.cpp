// The conversion corners: where each conversion stops, what makes it fail as
// a whole, how a window shows invalid narrow text, and UTF-8 at the edges.
#include <gtest/gtest.h>

#include "TextConversion.h"

namespace {

using namespace tavo::text;

// Strict decoding gives the empty text when any byte is invalid. Display decoding keeps the valid
// part and puts one '?' in place of a lead byte together with its bad trail byte, or a lead byte
// with nothing after it.
struct NarrowCase {
    const char* name;
    std::string narrow;
    std::u16string strict;   // NarrowToWide
    std::u16string display;  // DecodeNarrowForDisplay
};

// The zero-byte row checks that decoding ends at the zero, so the 0xFF after it never makes the
// strict decode fail.
const NarrowCase kNarrowCases[] = {
    {"ascii", "abc 123", u"abc 123", u"abc 123"},
    {"two-byte characters", "\xB6\xA9\xB5\xA5", u"订单", u"订单"},
    {"euro sign", "\x80", u"€", u"€"},
    {"a 0x5C trail byte", "\x81\x5C", u"\u4E57", u"\u4E57"},
    {"user-defined area", "\xAA\xA1", u"\uE000", u"\uE000"},
    {"stops at the first zero byte", std::string("ab\0\xFF", 4), u"ab", u"ab"},
    {"lead byte at the end", "ab\xB6", u"", u"ab?"},
    {"lead byte before an invalid trail", "\xB6\x30x", u"", u"?x"},
    {"lead byte before 0x7F", "\xB6\x7Fx", u"", u"?x"},
    {"lone 0xFF", "a\xFF", u"", u"a\uF8F5"},
    {"lead byte before 0xFF", "\xB6\xFF", u"", u"?"},
    {"empty", "", u"", u""},
};

TEST(NarrowToWide, EachCornerDecodesStrictlyAndForDisplay) {
    // All rows share one test, so SCOPED_TRACE names the failing row in the message.
    for (const auto& c : kNarrowCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NarrowToWide(c.narrow), c.strict);
        EXPECT_EQ(DecodeNarrowForDisplay(c.narrow), c.display);
    }
}

struct WideCase {
    const char* name;
    std::u16string wide;
    std::string narrow;
};

// One unit without a code page 936 form empties the whole result instead of being skipped or
// replaced. U+F8F5 is written as 0xFF, yet a lone 0xFF above gives nothing when decoded strictly.
const WideCase kWideCases[] = {
    {"ascii and Chinese", u"null订单\\", "null\xB6\xA9\xB5\xA5\\"},
    {"stops at the first zero unit", std::u16string(u"ab\0订", 4), "ab"},
    {"a character without a form empties all", u"abc\u00B2", ""},
    {"a best-fit look-alike is no form either", u"x\u00C5", ""},
    {"paired surrogates", u"a\U0001F600", ""},
    {"lone high surrogate", u"a\xD800", ""},
    {"lone low surrogate", u"\xDC00z", ""},
    {"a default-ignorable character", u"a\u200Bb", ""},
    {"byte order mark", u"\uFEFFa", ""},
    {"U+F8F5 is written as 0xFF", u"\uF8F5", "\xFF"},
    {"euro sign", u"€", "\x80"},
    {"user-defined area", u"\uE000", "\xAA\xA1"},
    {"empty", u"", ""},
};

TEST(WideToNarrow, EachCornerEncodesOrEmptiesTheWholeText) {
    for (const auto& c : kWideCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WideToNarrow(c.wide), c.narrow);
    }
}

TEST(WideToNarrow, LongTextsConvertWhole) {
    // 100000 two-byte characters plus one ASCII byte make 200001 bytes, and the round trip checks
    // that the whole text comes back.
    const std::u16string wide = std::u16string(100000, u'订') + u"x";
    const std::string narrow = WideToNarrow(wide);
    ASSERT_EQ(narrow.size(), 200001u);
    EXPECT_EQ(NarrowToWide(narrow), wide);
}

TEST(Utf8ToUtf16, AcceptsWellFormedText) {
    EXPECT_EQ(Utf8ToUtf16("a\xC3\xA9\xE8\xAE\xA2\xF0\x9F\x98\x80"),
              std::u16string(u"aé订\U0001F600"));
    // A leading byte order mark and an embedded zero are kept as units here, unlike the code page
    // conversions, which end at the first zero.
    EXPECT_EQ(Utf8ToUtf16(std::string("\xEF\xBB\xBFx\0y", 6)), std::u16string(u"\uFEFFx\0y", 4));
}

TEST(Utf8ToUtf16, RejectsMalformedText) {
    const char* const kMalformed[] = {
        "\x80",              // a continuation byte alone
        "\xC3",              // cut short
        "\xC0\xAF",          // overlong slash
        "\xE0\x80\xAF",      // overlong, three bytes
        "\xED\xA0\x80",      // an encoded surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xFF",
        "\xE8\xAE",  // cut short inside a character
    };
    for (const char* bytes : kMalformed) {
        SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
        // Each input must give no value at all, not a partial text.
        EXPECT_FALSE(Utf8ToUtf16(bytes).has_value());
    }
}

TEST(Utf16ToUtf8, ReplacesUnpairedSurrogates) {
    // A proper pair becomes one four-byte character, while each unpaired half becomes U+FFFD's
    // three bytes EF BF BD.
    EXPECT_EQ(Utf16ToUtf8(u"订\U0001F600"), "\xE8\xAE\xA2\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a\xD800"
                                         "b")),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
}

// A long text made UTF-8 a piece at a time is the whole text's UTF-8, wherever
// a pair or a lone half falls against a piece's end.
TEST(Utf16ToUtf8, PiecesJoinIntoTheWholeText) {
    constexpr std::size_t kPiece = 64 * 1024;
    // hanzi is one unit short of kPiece, so in the pair case the high half sits at index 65535 and
    // the low half at 65536.
    const std::u16string hanzi(kPiece - 1, u'订');
    const struct {
        const char* name;
        std::u16string text;
    } cases[] = {
        {"empty", u""},
        {"one piece exactly", std::u16string(kPiece, u'a')},
        {"a pair across the first piece's end", hanzi + u"😀" + hanzi},
        {"a lone high half at the first piece's end", hanzi + u"Ø00" + u"b" + hanzi},
        {"a lone low half at the second piece's start", hanzi + u"aÜ00" + hanzi},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::string joined;
        std::string piece;
        // piece is storage reused for every piece, so each call must append what it gets before
        // returning.
        ForEachUtf8Piece(test.text, piece, [&](std::string_view utf8) { joined += utf8; });
        // EXPECT_TRUE on == keeps a failure from printing two strings of hundreds of thousands of
        // bytes.
        EXPECT_TRUE(joined == Utf16ToUtf8(test.text));
    }
}

}  // namespace
