// The styled writer: the same layout as JsonCpp's StyledWriter wherever the
// two agree on quoting, and byte-wise quoting where JsonCpp's does not.
#include <gtest/gtest.h>
#include <json/writer.h>

#include "JsonText.h"
#include "StyledWriter.h"

namespace {

using tavo::request::QuoteBytes;
using tavo::request::ToStyledString;

// Uses the tolerant reader so the corpus can carry comments. A failed parse is reported and an
// empty value is returned, so the loop goes on.
Json::Value Parse(const std::string& text) {
    const tavo::support::JsonReading reading =
        tavo::support::ReadJson(text, tavo::support::kTolerantJson);
    EXPECT_TRUE(reading.value) << text;
    return reading.value.value_or(Json::Value());
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// JsonCpp's StyledWriter is deprecated, hence the warning suppression around this reference
// writer.
std::string JsonCppStyled(const Json::Value& value) { return Json::StyledWriter().write(value); }
#pragma GCC diagnostic pop

// Builds a one-line JSON array of count copies; Elements(2, "1") gives "[1,1]".
std::string Elements(int count, const std::string& element) {
    std::string list;
    for (int i = 0; i < count; ++i) list += (i ? "," : "") + element;
    return "[" + list + "]";
}

// Documents whose strings need no quoting that JsonCpp does differently, so
// that every byte must agree with JsonCpp's own layout.
const std::string kLayoutCorpus[] = {
    "{}",
    "[]",
    "null",
    "\"lone\"",
    "-12",
    "18446744073709551615",
    "0.1",
    "1e300",
    "-0.0",
    "true",
    R"({"b":"2","a":"1","A":"0","":"empty key","a b":"/slash/","q":"\"\\"})",
    R"({"nested":{"deeper":{"x":[1,2,3]},"empty":{},"list":[]},"z":null})",
    R"([1,"two",true,null,{},[]])",
    R"([[1],[2]])",
    R"([{"a":1}])",
    Elements(24, "1"),
    Elements(25, "1"),
    // One-line length 4 + 2 per separator + the elements: just below, at and above 74.
    Elements(2, "\"" + std::string(32, 'x') + "\""),
    Elements(2, "\"" + std::string(33, 'x') + "\""),
    Elements(2, "\"" + std::string(34, 'x') + "\""),
    R"({"arr":[1,2,[3,4]],"obj":{"k":[{"m":"n"}]}})",
    "// before the root\n{\"a\":1}",
    "{\"a\":1, // after a on its line\n\"b\":2}",
    "{\n// before b\n\"b\":2,\n/* c-style\n   comment */\n\"c\":3}",
    "[1, // one\n2]",
    "[\n// first\n1,2]",
    "{\"a\":[1,2]} // after the root",
    "{\"a\":{\"b\":{}}}\n// trailing\n",
};

// Every corpus document must come out byte-identical to JsonCpp's output, including where arrays
// wrap and where comments land.
TEST(StyledWriter, LaysOutLikeJsonCpp) {
    for (const std::string& text : kLayoutCorpus) {
        SCOPED_TRACE(text);
        const Json::Value value = Parse(text);
        EXPECT_EQ(ToStyledString(value), JsonCppStyled(value));
    }
}

TEST(StyledWriter, QuotesBytesNotCharacters) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string quoted;
    };
    const Case kCases[] = {
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"slash unchanged", "//", "\"//\""},
        {"letter escapes", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {"CR LF of a multi-line field", "a\r\nb", "\"a\\r\\nb\""},
        {"other control bytes in upper-case hexadecimal", "\x01\x1F\x1B",
         "\"\\u0001\\u001F\\u001B\""},
        {"a zero byte", std::string("a\0b", 3), "\"a\\u0000b\""},
        {"0x7F copied", "\x7F", "\"\x7F\""},
        {"code page 936 copied", "\xB6\xA9\xB5\xA5", "\"\xB6\xA9\xB5\xA5\""},
        {"a 0x5C trail byte doubled", "\x81\x5C", "\"\x81\x5C\x5C\""},
        {"0x80 and 0xFF copied", "\x80\xFF", "\"\x80\xFF\""},
        {"empty", "", "\"\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuoteBytes(c.bytes), c.quoted);
        Json::Value document(Json::objectValue);
        document["k"] = Json::Value(c.bytes);
        EXPECT_EQ(ToStyledString(document), "{\n   \"k\" : " + c.quoted + "\n}\n");
        // The same bytes at every place of a longer text, so that they fall at
        // each position of a 16-byte block and across two blocks.
        const std::string inner = c.quoted.substr(1, c.quoted.size() - 2);
        // Offsets 0 to 40, with 40 padding bytes in total, put the bytes at every position of a
        // 16-byte block and across two blocks.
        for (std::size_t before = 0; before <= 40; ++before) {
            const std::string head(before, 'x');
            const std::string tail(40 - before, 'y');
            ASSERT_EQ(QuoteBytes(head + c.bytes + tail), "\"" + head + inner + tail + "\"")
                << before << " bytes before";
        }
    }
}

// Keys sort by unsigned byte value. "Z" comes before the lower-case keys, "merchantTSN" before
// "merchantTradeSN" because 'S' is below 'r', and the key starting with byte 0xB6 comes last.
TEST(StyledWriter, SortsKeysBytewise) {
    Json::Value document(Json::objectValue);
    for (const char* key :
         {"userOrderNo", "payType", "paymentAmount", "merchantTradeSN", "merchantTSN", "merchantId",
          "\xB6\xA9", "Z", "devKey", "discountComment", "orderTitle", "organizationNo", "a"}) {
        document[key] = "";
    }
    EXPECT_EQ(ToStyledString(document),
              "{\n"
              "   \"Z\" : \"\",\n"
              "   \"a\" : \"\",\n"
              "   \"devKey\" : \"\",\n"
              "   \"discountComment\" : \"\",\n"
              "   \"merchantId\" : \"\",\n"
              "   \"merchantTSN\" : \"\",\n"
              "   \"merchantTradeSN\" : \"\",\n"
              "   \"orderTitle\" : \"\",\n"
              "   \"organizationNo\" : \"\",\n"
              "   \"payType\" : \"\",\n"
              "   \"paymentAmount\" : \"\",\n"
              "   \"userOrderNo\" : \"\",\n"
              "   \"\xB6\xA9\" : \"\"\n"
              "}\n");
}

// 100000 quotes double to 200000 bytes when escaped, and the 70 line breaks double too. The output
// must still match JsonCpp around the 3000000-byte member.
TEST(StyledWriter, WritesALongMemberAndTheRestWhole) {
    // Longer than the document's first estimate wherever escapes add up.
    Json::Value document(Json::objectValue);
    document["a"] = std::string(100000, '"');
    document["b"] = std::string(3000000, 'v');
    document["c"] = Json::Value(Json::arrayValue);
    document["c"].append(std::string(70, '\n'));
    const std::string styled = ToStyledString(document);
    EXPECT_EQ(styled, JsonCppStyled(document));
}

// Even a 500-byte value stays on its member's line.
TEST(StyledWriter, NeverWrapsLongValues) {
    Json::Value document(Json::objectValue);
    document["k"] = std::string(500, 'v');
    EXPECT_EQ(ToStyledString(document), "{\n   \"k\" : \"" + std::string(500, 'v') + "\"\n}\n");
}

}  // namespace
