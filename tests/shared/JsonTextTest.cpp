// Reading JSON by rules, with the first error's words and place, and the
// layouts written.
#include <gtest/gtest.h>

#include "FileLine.h"
#include "JsonText.h"

namespace {

using namespace tavo::support;

// Comments are skipped, trailing commas refused, and the root must be an object or an array. The
// last of a repeated key is kept, text after the value is ignored, and a byte order mark is
// refused. The cases below use these rules where kStrictJson and kTolerantJson differ.
constexpr JsonRules kWithComments{JsonComments::Skipped,   JsonTrailingCommas::Refused,
                                  JsonRoot::ObjectOrArray, JsonDuplicateKeys::LastOneKept,
                                  JsonAfterValue::Ignored, JsonByteOrderMark::Refused};

struct Refused {
    const char* name;
    std::string text;
    JsonRules rules;
    const char* message;
    // This is a byte offset into the given text. With "{\n  \"a\": 1,\n}", the '}' at byte 12 is
    // where the member name was missing.
    std::size_t offset;  // of the first error
};

// Each offset counts bytes of the text as given. After a skipped byte order mark, the ']' in
// "\xEF\xBB\xBF{\n]" is at 5, not 2. With carriage returns, the '2' lacking its colon is at 13,
// and at 15 once each break is two bytes.
TEST(JsonReading, RefusesWhatItsRulesRefuseAndSaysWhere) {
    const Refused cases[] = {
        {"a trailing comma in an object", "{\n  \"a\": 1,\n}", kStrictJson,
         "Missing '}' or object member name", 12},
        {"a trailing comma in an array", "[1,\n2,\n]", kStrictJson,
         "Syntax error: value, object or array expected.", 7},
        {"a key given twice", "{\"a\": 1,\n\"a\": 2}", kStrictJson, "Duplicate key: 'a'", 9},
        {"a comment before a value", "{\"a\":\n// why\n1}", kStrictJson,
         "Syntax error: value, object or array expected.", 6},
        {"a comment before the document", "/* head */ {}", kStrictJson,
         "Syntax error: value, object or array expected.", 0},
        {"a value that is no object or array", "\"lone\"", kStrictJson,
         "A valid JSON document must be either an array or an object value.", 0},
        {"text after the value", "{}\n{}", kStrictJson, "Extra non-whitespace after JSON value.",
         3},
        {"a byte order mark, where refused", "\xEF\xBB\xBF{}", kWithComments,
         "Syntax error: value, object or array expected.", 0},
        {"an error after a skipped byte order mark", "\xEF\xBB\xBF{\n]", kStrictJson,
         "Missing '}' or object member name", 5},
        // A carriage return alone breaks a line for JsonCpp, which names the
        // line and column; the offset is the byte they name all the same.
        {"lines broken by carriage returns", "{\r\"a\":1,\r\"b\" 2}", kStrictJson,
         "Missing ':' after object member name", 13},
        {"lines broken by both", "{\r\n\"a\":1,\r\n\"b\" 2}", kStrictJson,
         "Missing ':' after object member name", 15},
        // A message followed by a line that points at its detail.
        {"half a surrogate pair", "[\"\\ud800\"]", kStrictJson,
         "additional six characters expected to parse unicode surrogate pair.", 1},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonReading reading = ReadJson(c.text, c.rules);
        // A refused text leaves value empty, so the error fields below are all there is.
        ASSERT_FALSE(reading.value);
        EXPECT_EQ(reading.error.failure, JsonFailure::Syntax);
        EXPECT_EQ(reading.error.message, c.message);
        EXPECT_EQ(reading.error.offset, c.offset);
        // The report is the reader's full formatted text, always starting "* Line ", while message
        // keeps only the words.
        EXPECT_EQ(reading.error.report.rfind("* Line ", 0), 0u) << reading.error.report;
    }
}

TEST(JsonReading, TheMessageEndsWhereJsonCppPointsAtItsDetail) {
    const JsonReading reading = ReadJson("{\"a\": \"\\ud800\",\n \"b\": [1 2]}", kStrictJson);
    ASSERT_FALSE(reading.value);
    EXPECT_NE(reading.error.report.find("See Line 1"), std::string::npos) << reading.error.report;
    EXPECT_EQ(reading.error.message,
              "additional six characters expected to parse unicode surrogate pair.");
}

TEST(JsonReading, TheOffsetGivesTheLineOfAFileLineMessage) {
    const std::string text = "{\n  \"a\": 1,\n  \"b\": [1, 2,\n}\n";
    const JsonReading reading = ReadJson(text, kStrictJson);
    ASSERT_FALSE(reading.value);
    EXPECT_EQ(
        FileLineMessage("x.json", LineOfOffset(text, reading.error.offset), reading.error.message),
        "x.json:4: Syntax error: value, object or array expected.");
}

// JsonCpp's quirk, in its strict mode too: a comment where an object's
// member name or its comma may stand passes whatever the rules say, as it
// always has for the settings.
TEST(JsonReading, ACommentBetweenMembersPassesEvenWhereCommentsAreRefused) {
    // The strict rules refuse comments elsewhere, yet both comments here, around the comma, pass.
    const JsonReading reading = ReadJson("{\"a\": 1 // one\n, /* two */ \"b\": 2}", kStrictJson);
    ASSERT_TRUE(reading.value) << reading.error.report;
    EXPECT_EQ((*reading.value)["b"].asInt(), 2);
}

// A byte order mark is skipped even under kStrictJson. The ignored tail passes because
// kWithComments leaves text after the value to the caller.
TEST(JsonReading, TakesWhatItsRulesAllow) {
    struct Case {
        const char* name;
        std::string text;
        JsonRules rules;
        const char* member;
        int value;
    };
    const Case cases[] = {
        {"strict JSON", "{\"a\": 1}", kStrictJson, "a", 1},
        {"a trailing comma, tolerated", "{\"a\": 1,}", kTolerantJson, "a", 1},
        {"a key twice keeps the last", "{\"a\": 1, \"a\": 2}", kTolerantJson, "a", 2},
        {"comments, where allowed", "/* head */ {\"a\": // one\n 1}", kWithComments, "a", 1},
        {"text after the value, left to the caller", "{\"a\": 3} tail", kWithComments, "a", 3},
        {"a skipped byte order mark", "\xEF\xBB\xBF{\"a\": 4}", kStrictJson, "a", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonReading reading = ReadJson(c.text, c.rules);
        ASSERT_TRUE(reading.value) << reading.error.report;
        EXPECT_EQ((*reading.value)[c.member].asInt(), c.value);
    }
    // The tolerant rules take any value as the root, so a lone string is a whole document.
    const JsonReading lone = ReadJson("\"lone\"", kTolerantJson);
    ASSERT_TRUE(lone.value);
    EXPECT_EQ(lone.value->asString(), "lone");
}

// Five thousand nested arrays pass the reader's limit under both rule sets. This is told as GaveUp
// rather than Syntax, with no exception leaving ReadJson.
TEST(JsonReading, GivesUpOnNestingPastItsLimitWithoutThrowing) {
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    for (const JsonRules& rules : {kStrictJson, kTolerantJson}) {
        const JsonReading reading = ReadJson(deep, rules);
        ASSERT_FALSE(reading.value);
        EXPECT_EQ(reading.error.failure, JsonFailure::GaveUp);
        EXPECT_EQ(reading.error.message, "Exceeded stackLimit in readValue().");
    }
}

// The input's non-ASCII bytes are written unchanged in both layouts, and the quote and line feed
// are escaped. Members come out ordered by name ("list" before "name"), and the indented layout
// puts a nested array on its own lines after "key" : .
TEST(JsonWriting, WritesOneLineOrTwoSpaceIndentationWithUtf8AsItStands) {
    Json::Value value(Json::objectValue);
    value["name"] = "\xE6\x94\xAF\xE4\xBB\x98 \"x\"\n";
    value["list"] = Json::Value(Json::arrayValue);
    value["list"].append(1);
    value["list"].append(Json::Value::null);
    EXPECT_EQ(CompactJson(value),
              "{\"list\":[1,null],\"name\":\"\xE6\x94\xAF\xE4\xBB\x98 \\\"x\\\"\\n\"}");
    EXPECT_EQ(
        IndentedJson(value),
        "{\n  \"list\" : \n  [\n    1,\n    null\n  ],\n  \"name\" : \"\xE6\x94\xAF\xE4\xBB\x98 "
        "\\\"x\\\"\\n\"\n}");
}

}  // namespace

namespace {

// The result is the first name repeated within one object, compared after unescaping. Its two
// offsets point at the opening quote of each occurrence. Repeats across objects, strings that only
// look like names, and names inside comments do not count.
TEST(JsonText, FindsANameGivenTwiceInOneObjectAndNoOther) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> twice;  // the name, when one is given twice
    };
    const Case cases[] = {
        {"one object", R"({"a": 1, "b": 2, "a": 3})", "a"},
        {"the same name in two objects", R"({"a": {"a": 1}, "b": [{"a": 1}, {"a": 2}]})", {}},
        {"an object in an array", R"([{"x": 1, "x": 2}])", "x"},
        {"after a nested object closes", R"({"a": {"b": 1}, "a": 2})", "a"},
        {"a value that looks like a name", R"({"a": "b", "c": "a"})", {}},
        {"quotes and colons in strings", R"({"a\":": 1, "b": "\":", "a\":": 2})", "a\":"},
        {"an escaped name", R"({"press": 1, "\u0070ress": 2})", "press"},
        {"a name beyond ASCII, then escaped", "{\"\xE6\x94\xAF\": 1, \"\\u652f\": 2}",
         "\xE6\x94\xAF"},
        {"a name with a control character", "{\"a\tb\": 1, \"a\\tb\": 2}", "a\tb"},
        {"comments with quotes", "{\"a\": 1, // \"a\": 2\n /* \"a\": 3 */ \"b\": 2}", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = tavo::support::FirstDuplicateName(c.text);
        // A case with no expected name must find none, and one with a name must find it.
        ASSERT_EQ(found.has_value(), c.twice.has_value());
        if (!found) continue;
        EXPECT_EQ(found->name, *c.twice);
        EXPECT_LT(found->first, found->second);
        // Both offsets index the text itself, landing on the quote that opens each occurrence of
        // the name.
        EXPECT_EQ(c.text[found->first], '"');
        EXPECT_EQ(c.text[found->second], '"');
    }
}

}  // namespace
