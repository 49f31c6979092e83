// Quoting for each target, with the characters that break each one.
#include <gtest/gtest.h>

#include <cstdio>

#include "JsonText.h"
#include "Quoting.h"

namespace {

using namespace tavo::support;

struct Case {
    const char* name;
    std::string text;
    std::string expected;
};

// The parameter is a reference to exactly nine cases, so each table below must keep nine entries
// or the call will not compile.
void Check(const Case (&cases)[9], std::string (*quote)(std::string_view)) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quote(c.text), c.expected);
    }
}

// The same hostile texts for every target: the quotes, markup, the end of a
// CDATA section, control bytes, non-ASCII and a byte that is no UTF-8.
const char* const kApostrophe = "it's";
const char* const kQuote = "say \"hi\"";
const char* const kMarkup = "<a href=x>&amp;</a>";
const char* const kCdataEnd = "]]>";
const std::string kControls("\x01\t\n\r\x1F", 5);
// The length is given because a plain literal would end at the NUL and leave only "a".
const std::string kNul("a\0b", 3);
const char* const kNonAscii = "\xE6\x94\xAF\xE4\xBB\x98 \xC3\xA4";  // 支付 ä
// Neither byte starts a valid UTF-8 sequence here, so the XML and HTML tables below replace each
// one separately.
const char* const kNotUtf8 = "\xFF\xC3";

TEST(Quoting, JsonStringsReadBackAsTheirText) {
    const Case cases[] = {
        {"an apostrophe", kApostrophe, "\"it's\""},
        {"quotes", kQuote, "\"say \\\"hi\\\"\""},
        {"markup", kMarkup, "\"<a href=x>&amp;</a>\""},
        {"the end of a CDATA section", kCdataEnd, "\"]]>\""},
        {"control bytes", kControls, "\"\\u0001\\t\\n\\r\\u001f\""},
        {"a NUL", kNul, "\"a\\u0000b\""},
        {"non-ASCII", kNonAscii, std::string("\"") + kNonAscii + "\""},
        {"a backslash", "a\\b", "\"a\\\\b\""},
        {"empty", "", "\"\""},
    };
    Check(cases, QuoteJson);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonReading reading = ReadJson(QuoteJson(c.text), kTolerantJson);
        ASSERT_TRUE(reading.value);
        EXPECT_EQ(reading.value->asString(), c.text);
    }
}

// In XML text, <, > and & are escaped and both quotes are kept. A carriage return becomes &#13;
// while tab and line feed stay. Other control bytes, the NUL and each byte that is not UTF-8
// become the replacement bytes, one replacement for each bad byte.
TEST(Quoting, XmlTextEscapesMarkupAndReplacesWhatXmlCannotHold) {
    const Case cases[] = {
        {"an apostrophe", kApostrophe, "it's"},
        {"quotes", kQuote, "say \"hi\""},
        {"markup", kMarkup, "&lt;a href=x&gt;&amp;amp;&lt;/a&gt;"},
        {"the end of a CDATA section", kCdataEnd, "]]&gt;"},
        {"control bytes", kControls, "\xEF\xBF\xBD\t\n&#13;\xEF\xBF\xBD"},
        {"a NUL", kNul,
         "a\xEF\xBF\xBD"
         "b"},
        {"non-ASCII", kNonAscii, kNonAscii},
        {"bytes that are no UTF-8", kNotUtf8, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a character XML does not allow", "\xEF\xBF\xBE", "\xEF\xBF\xBD"},  // U+FFFE
    };
    Check(cases, EscapeXmlText);
}

// Unlike XML text, tab and line feed become character references here, and the double quote
// becomes &quot;, while the apostrophe stays.
TEST(Quoting, XmlAttributesAlsoKeepQuotesAndControlCharacters) {
    const Case cases[] = {
        {"an apostrophe", kApostrophe, "it's"},
        {"quotes", kQuote, "say &quot;hi&quot;"},
        {"markup", kMarkup, "&lt;a href=x&gt;&amp;amp;&lt;/a&gt;"},
        {"the end of a CDATA section", kCdataEnd, "]]&gt;"},
        {"control bytes", kControls, "\xEF\xBF\xBD&#9;&#10;&#13;\xEF\xBF\xBD"},
        {"a NUL", kNul,
         "a\xEF\xBF\xBD"
         "b"},
        {"non-ASCII", kNonAscii, kNonAscii},
        {"bytes that are no UTF-8", kNotUtf8, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a character XML does not allow", "\xEF\xBF\xBE", "\xEF\xBF\xBD"},
    };
    Check(cases, EscapeXmlAttribute);
}

// HTML also escapes the apostrophe as &#39;, keeps the carriage return as is, and replaces DEL.
TEST(Quoting, HtmlTextEscapesBothQuotesAndMarkup) {
    const Case cases[] = {
        {"an apostrophe", kApostrophe, "it&#39;s"},
        {"quotes", kQuote, "say &quot;hi&quot;"},
        {"markup", kMarkup, "&lt;a href=x&gt;&amp;amp;&lt;/a&gt;"},
        {"the end of a CDATA section", kCdataEnd, "]]&gt;"},
        {"control bytes", kControls, "\xEF\xBF\xBD\t\n\r\xEF\xBF\xBD"},
        {"a NUL", kNul,
         "a\xEF\xBF\xBD"
         "b"},
        {"non-ASCII", kNonAscii, kNonAscii},
        {"bytes that are no UTF-8", kNotUtf8, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"DEL", "a\x7F", "a\xEF\xBF\xBD"},
    };
    Check(cases, EscapeHtmlText);
}

// The word is wrapped in single quotes. Each apostrophe closes the quotes, adds a
// backslash-escaped apostrophe and reopens them, so "''" becomes ' then '\'' twice then '.
// Everything else, including $, backticks and control bytes, stays literal.
TEST(Quoting, ShellWordsKeepEveryByteButTheirOwnQuote) {
    const Case cases[] = {
        {"an apostrophe", kApostrophe, "'it'\\''s'"},
        {"quotes", kQuote, "'say \"hi\"'"},
        {"markup", kMarkup, "'<a href=x>&amp;</a>'"},
        {"the end of a CDATA section", kCdataEnd, "']]>'"},
        {"control bytes", kControls, "'" + kControls + "'"},
        {"only quotes", "''", "''\\'''\\'''"},
        {"non-ASCII", kNonAscii, std::string("'") + kNonAscii + "'"},
        {"what a shell expands", "$HOME `id` $(id) * \\", "'$HOME `id` $(id) * \\'"},
        {"empty", "", "''"},
    };
    Check(cases, QuoteForShell);
}

#if !defined(_WIN32)
// The shell itself reads each word back as the text it was made of.
TEST(Quoting, TheShellReadsEachWordBackAsItsText) {
    const std::string texts[] = {kApostrophe,       kQuote,    kMarkup, "''",
                                 "$HOME `id` * \\", kNonAscii, "a\nb"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::string command = "printf %s " + QuoteForShell(text);
        FILE* shell = popen(command.c_str(), "r");
        ASSERT_NE(shell, nullptr);
        std::string output;
        char chunk[256];
        // fread returns 0 only at the end or on an error, so the loop gathers all of printf's
        // output before pclose.
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, shell)) > 0;)
            output.append(chunk, n);
        // pclose returning 0 means the shell ran printf and exited with success.
        EXPECT_EQ(pclose(shell), 0);
        EXPECT_EQ(output, text);
    }
}
#endif

}  // namespace
