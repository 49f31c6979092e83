// Finding the field members a styled request carries as empty texts, in
// either width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PressWarnings.h"
#include "TextConversion.h"

namespace {

using tavo::record::EmptyFieldMembers;
using tavo::record::HoldsUnrepresentable;
using tavo::record::IsCodePage936Text;

std::vector<std::string> Named(const std::vector<const char*>& members) {
    return {members.begin(), members.end()};
}

TEST(EmptyFieldMembers, FindsEveryEmptyMemberInBothWidthsAndNothingInsideValues) {
    struct Case {
        const char* name;
        std::u16string request;
        std::vector<std::string> empty;
    };
    const Case kCases[] = {
        {"none empty", u"{\n   \"orderTitle\" : \"x\",\n   \"devKey\" : \"k\"\n}\n", {}},
        {"two empty, in the order of the fields",
         u"{\n   \"orderTitle\" : \"\",\n   \"devKey\" : \"\",\n   \"amount\" : \"1\"\n}\n",
         {"devKey", "orderTitle"}},
        // U+4E0A and U+6C0A hold the byte of a line feed in the low half of their unit.
        {"line feed bytes inside hanzi",
         u"{\n   \"attachment\" : \"\u4E0A\u6C0A\",\n   \"orderTitle\" : \"\"\n}\n",
         {"orderTitle"}},
        {"an escaped line feed inside a value is no member",
         u"{\n   \"attachment\" : \"\\n   \\\"devKey\\\" : \\\"\\\"\"\n}\n",
         {}},
        {"a key that only starts like one", u"{\n   \"devKeys\" : \"\"\n}\n", {}},
        {"cut short at the end", u"{\n   \"devKey\" : \"", {}},
        {"empty", u"", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Named(EmptyFieldMembers(std::u16string_view(c.request))), c.empty);
        const std::string narrow = tavo::text::WideToNarrow(c.request);
        ASSERT_EQ(narrow.empty(), c.request.empty());
        EXPECT_EQ(Named(EmptyFieldMembers(std::string_view(narrow))), c.empty);
    }
}

TEST(HoldsUnrepresentable, FindsACharacterWithoutACodePage936FormWhereverItStands) {
    // The text is looked at in pieces of 16384 units; these cases straddle them.
    const std::u16string longHanzi(40000, u'\u4E2D');
    struct Case {
        const char* name;
        std::u16string text;
        bool holds;
    };
    const Case kCases[] = {
        {"empty", u"", false},
        {"ASCII and hanzi", u"abc \u4E2D\u6587 \u20AC", false},
        {"a byte order mark", u"\uFEFFabc", true},
        {"a pair", u"ab\U0001F600", true},
        {"a lone high surrogate at the end", u"ab\xD83D", true},
        {"a zero unit", std::u16string(u"ab\0c", 4), true},
        {"long and representable", longHanzi, false},
        {"long, lost in the last piece", longHanzi + u"\uFEFF", true},
        {"a pair across pieces", longHanzi.substr(0, 16383) + u"\U0001F600" + longHanzi, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HoldsUnrepresentable(c.text), c.holds);
    }
}

TEST(IsCodePage936Text, AgreesWithTheWholeTextsStrictDecodingWhereverPiecesEnd) {
    // Looked at in pieces of about 16 KiB that end after a byte below 0x40;
    // these cases put a pair, a bad byte or no such byte at the pieces' ends.
    const std::string hanzi = "\xD6\xD0";  // two bytes, neither below 0x40
    std::string longHanzi;
    for (int i = 0; i < 20000; ++i) longHanzi += hanzi;
    const std::string spaced = std::string(16383, ' ');
    struct Case {
        const char* name;
        std::string text;
    };
    const Case kCases[] = {
        {"empty", ""},
        {"ASCII and hanzi", "abc \xD6\xD0\xCE\xC4 \x80"},
        {"a lead byte at the end", "abc\x81"},
        {"a lead byte before a byte below 0x40", "ab\x81 c"},
        {"a trail byte that is ASCII", "\x81\x40"},
        {"0xFF", "a\xFF"},
        {"long hanzi with no byte below 0x40", longHanzi},
        {"long hanzi, broken at the end", longHanzi + "\x81"},
        {"a pair across the first piece's end", spaced + hanzi + spaced},
        {"a lead byte as the first piece's last", spaced + "\x81" + spaced},
        {"a trail-range ASCII byte after the piece's end", spaced + "\x81" + "A" + spaced},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsCodePage936Text(c.text),
                  c.text.empty() || !tavo::text::NarrowToWide(c.text).empty());
    }
}

}  // namespace
