// getVersion and getVersionA: the answer parsed with the classic reader and
// shown re-written, or the failure text.
#include <gtest/gtest.h>

#include "Clock.h"
#include "ControlIds.h"
#include "FakePaymentLibrary.h"
#include "FormInitialisation.h"
#include "MemoryForm.h"
#include "TesterCommands.h"
#include "TextConversion.h"

namespace {

using namespace tavo;
using paylib::Entry;

// The text the output box holds whenever the answer cannot be parsed; the cases compare the whole
// box against it.
constexpr const char16_t* kFailed = u"parse ret json failed.\n";

// Builds `levels` opening brackets followed by as many closing ones, e.g. Nested(2) gives "[[]]";
// the cases use it to show that 1000 levels parse and 1001 are refused.
std::string Nested(int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']');
}

// One answer, given to both entries, and the box text expected for it; an empty `shown` marks the
// one case checked only by how the output begins.
struct VersionCase {
    const char* name;
    std::string answer;  // narrow; the UTF-16 entry answers it widened
    std::u16string shown;
};

// The expected texts show the rewritten form: members sorted by key, three spaces of indent, " : "
// between key and value, arrays on one line, and a final newline.
const VersionCase kCases[] = {
    {"empty", "", kFailed},
    {"white space and a comment only", "  // nothing\n", kFailed},
    {"malformed", "{\"a\":}", kFailed},
    {"an empty object", "{}", u"{}\n"},
    {"members in key order", "{\"b\":\"2\",\"a\":\"1\"}",
     u"{\n   \"a\" : \"1\",\n   \"b\" : \"2\"\n}\n"},
    {"a lone string", "\"1.0.3\"", u"\"1.0.3\"\n"},
    {"a lone number", "42", u"42\n"},
    {"a real number", "1.5", u"1.5\n"},
    {"trailing text ignored", "{\"v\":\"1\"} and more words", u"{\n   \"v\" : \"1\"\n}\n"},
    {"a final carriage return", "{\"v\":\"1\"}\r", u"{\n   \"v\" : \"1\"\n}\n"},
    {"comments kept", "// version\n{\"v\":\"1\" /* same line */}",
     u"\n// version\n{\n   \"v\" : \"1\" /* same line */\n}\n"},
    {"code page 936 passes through", "{\"name\":\"\xB6\xA9\xB5\xA5\"}",
     u"{\n   \"name\" : \"订单\"\n}\n"},
    {"a 0x5C trail byte begins an escape", "{\"name\":\"\x81\x5C\"}", kFailed},
    {"a \\u escape becomes UTF-8 bytes", "\"\\u00e9\"", u"\"\u8305\"\n"},
    {"an escaped zero stays visible", "\"a\\u0000b\"", u"\"a\\u0000b\"\n"},
    {"control characters re-escaped", "\"\\u001f\\t\"", u"\"\\u001F\\t\"\n"},
    {"numbers and arrays as JsonCpp writes them", "{\"n\":[1,2.5,-3,true,null]}",
     u"{\n   \"n\" : [ 1, 2.5, -3, true, null ]\n}\n"},
    {"1000 levels", Nested(1000), u""},  // checked below: parses
    {"1001 levels", Nested(1001), kFailed},
};

// Each test gets a form initialised with no settings, a fresh fake library, and a clock fixed at
// {0, 0}.
class VersionQuery : public ::testing::Test {
  protected:
    VersionQuery() { form::InitialiseForm(m_form, {}); }

    // Builds a TesterCommands over the fixture's form, library and clock, runs the command for the
    // chosen entry, and reads back the output box; a later call's text replaces the earlier one's
    // rather than adding to it.
    std::u16string show(Entry entry) {
        operations::TesterCommands commands(m_form, m_library, m_clock);
        entry == Entry::getVersion ? commands.getVersion() : commands.getVersionA();
        return m_form.GetDlgItemText(form::id::kOutput);
    }

    form::MemoryForm m_form;
    test_support::FakePaymentLibrary m_library;
    request::FixedClock m_clock{{0, 0}};
};

// Each case is run through both entries in turn, and the fake's answers are reset for every case.
TEST_F(VersionQuery, ShowsTheAnswerRewrittenOrTheFailureText) {
    for (const VersionCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The narrow entry gets the bytes as they are, and the wide entry gets their NarrowToWide
        // conversion.
        m_library.answerNarrow(Entry::getVersionA, c.answer);
        m_library.answerWide(Entry::getVersion, text::NarrowToWide(c.answer));
        for (const Entry entry : {Entry::getVersion, Entry::getVersionA}) {
            // The wide answer of bytes that are not code page 936 is empty.
            const std::u16string shown = show(entry);
            // The 1000-level case: it must not fail, and the rewrite of nested arrays begins with
            // "[", a newline, three spaces and the next "[".
            if (c.shown.empty()) {
                EXPECT_NE(shown, kFailed);
                EXPECT_EQ(shown.substr(0, 6), u"[\n   [");
            } else if (entry == Entry::getVersion && text::NarrowToWide(c.answer).empty() &&
                       !c.answer.empty()) {
                // Bytes that NarrowToWide cannot convert leave the wide entry with an empty
                // answer, so that entry shows the failure text even where the narrow entry parses.
                EXPECT_EQ(shown, kFailed);
            } else {
                EXPECT_EQ(shown, c.shown);
            }
        }
        // The version entries take no argument, so the last recorded call must carry no request.
        EXPECT_EQ(m_library.calls().back().hadRequest, false);
    }
}

// The wide answer is narrowed before parsing: a character outside code page 936 fails the parse,
// while one inside it comes back unchanged.
TEST_F(VersionQuery, AWideAnswerOutsideCodePage936FailsOnlyThere) {
    m_library.answerWide(Entry::getVersion, u"{\"v\":\"\u00B2\"}");
    EXPECT_EQ(show(Entry::getVersion), kFailed);
    m_library.answerWide(Entry::getVersion, u"{\"v\":\"订\"}");
    EXPECT_EQ(show(Entry::getVersion), u"{\n   \"v\" : \"订\"\n}\n");
}

// The second answer alone fills the output box, and the order number box keeps the text it was
// given.
TEST_F(VersionQuery, TouchesNoFieldButTheOutputBox) {
    m_form.SetDlgItemText(form::id::kMerchantOrderNo, u"kept");
    m_library.answerNarrow(Entry::getVersionA, "{}");
    show(Entry::getVersionA);
    m_library.answerNarrow(Entry::getVersionA, "\"second\"");
    EXPECT_EQ(show(Entry::getVersionA), u"\"second\"\n");
    EXPECT_EQ(m_form.GetDlgItemText(form::id::kMerchantOrderNo), u"kept");
}

// A null answer is shown as a fixed sentence, and an unavailable entry's text is shown exactly as
// the library gave it.
TEST_F(VersionQuery, NoAnswerAndAMissingEntryAreShownInWords) {
    m_library.answerNull(Entry::getVersion);
    EXPECT_EQ(show(Entry::getVersion), u"the payment library returned no text.\n");
    m_library.makeUnavailable(Entry::getVersionA,
                              "getVersionA (ordinal 22) cannot be called: gone\n");
    EXPECT_EQ(show(Entry::getVersionA), u"getVersionA (ordinal 22) cannot be called: gone\n");
}

}  // namespace
