// The transcript line is written straight into one string; it must be the
// very line that JsonCpp's compact writer makes of the same members, which
// is what every reader of the transcript was written against.
#include <gtest/gtest.h>

#include <json/value.h>

#include <chrono>
#include <string>

#include "Base64.h"
#include "CommandInfo.h"
#include "JsonText.h"
#include "TextConversion.h"
#include "Transcript.h"

namespace {

using tavo::record::PressRecord;
using tavo::record::SecretDisplay;
using tavo::record::SecretMasker;
using tavo::record::StepNames;
namespace text = tavo::text;

// The narrow entry masks the request bytes directly. The wide entry decodes the UTF-16LE bytes,
// masks them and re-encodes them, so the result keeps the entry's own byte form.
std::string MaskedRequest(const SecretMasker& masker, const std::string& bytes,
                          tavo::paylib::TextWidth width) {
    if (width == tavo::paylib::TextWidth::Narrow) return masker.maskRequest(bytes);
    return text::ToUtf16LeBytes(masker.maskRequest(text::FromUtf16LeBytes(bytes)));
}

// Answers are masked as free text with maskNarrow or maskWide, not member by member like the
// styled request.
std::string MaskedAnswer(const SecretMasker& masker, const std::string& bytes,
                         tavo::paylib::TextWidth width) {
    if (width == tavo::paylib::TextWidth::Narrow) return masker.maskNarrow(bytes);
    return text::ToUtf16LeBytes(masker.maskWide(text::FromUtf16LeBytes(bytes)));
}

// The run id holds a quote, a backslash, a slash and a control byte, so escaping of the run member
// is checked too.
constexpr const char* kRun = "2026-12-31T23:59:59.001Z-\"\\/\x01";

// The line as a Json::Value written by JsonCpp: the form the writer replaced.
std::string JsonCppLine(const PressRecord& press, const std::optional<StepNames>& names) {
    // JsonCpp keeps an object's members in a sorted map, so CompactJson writes them in key order.
    // The order of assignment below therefore does not matter, but TranscriptLine must emit
    // members in that sorted order.
    const tavo::paylib::EntryInfo& entry = tavo::paylib::InfoOf(press.command->entry);
    const SecretMasker& masker = press.masker;
    const bool wide = entry.width == tavo::paylib::TextWidth::Utf16;
    Json::Value line(Json::objectValue);
    line["command"] = std::string(press.command->caption);
    line["ordinal"] = entry.ordinal;
    line["called"] = press.call.called;
    // This is null for an entry that takes no request argument; otherwise it names the request's
    // byte form by the entry's width.
    line["requestEncoding"] = entry.argument == tavo::paylib::Argument::Request
                                  ? Json::Value(wide ? "utf-16le" : "cp936")
                                  : Json::Value::null;
    line["request"] = Json::Value::null;
    line["requestText"] = Json::Value::null;
    // Without recorded request bytes, both request members stay null. Narrow text is decoded with
    // DecodeNarrowForDisplay, which lets a request that is not valid code page 936 text still be
    // shown.
    if (press.call.requestBytes) {
        const std::string masked = MaskedRequest(masker, *press.call.requestBytes, entry.width);
        line["request"] = tavo::record::EncodeBase64(masked);
        line["requestText"] = text::Utf16ToUtf8(wide ? text::FromUtf16LeBytes(masked)
                                                     : text::DecodeNarrowForDisplay(masked));
    }
    // The answer member is the Base64 of the masked answer text in UTF-16LE. answerBytes is masked
    // separately in the entry's width and is null when no bytes were recorded.
    const std::u16string answer = masker.maskWide(press.answerText);
    line["answer"] = tavo::record::EncodeBase64(text::ToUtf16LeBytes(answer));
    line["answerText"] = text::Utf16ToUtf8(answer);
    line["answerBytes"] = press.call.answerBytes
                              ? Json::Value(tavo::record::EncodeBase64(
                                    MaskedAnswer(masker, *press.call.answerBytes, entry.width)))
                              : Json::Value::null;
    // In the tests the order number embeds the device key, so this member is also where a secret
    // can leak.
    line["merchantOrderNo"] = text::Utf16ToUtf8(masker.maskWide(press.merchantOrderNo));
    Json::Value& boxes = line["messageBoxes"] = Json::Value(Json::arrayValue);
    for (const std::u16string& box : press.messageBoxes)
        boxes.append(text::Utf16ToUtf8(masker.maskWide(box)));
    Json::Value& warnings = line["warnings"] = Json::Value(Json::arrayValue);
    for (const std::string& warning : press.warnings) warnings.append(warning);
    // The test sets a negative duration far beyond 32 bits, which needs the Int64 cast to
    // round-trip.
    line["micros"] = static_cast<Json::Int64>(press.call.timeInLibrary.count());
    line["fault"] = press.call.fault ? Json::Value(*press.call.fault) : Json::Value::null;
    line["time"] = tavo::record::TranscriptTime(press.began);
    line["run"] = kRun;
    // Without names, the scenario and step members are left out entirely rather than written as
    // null.
    if (names) {
        line["scenario"] = names->scenario;
        line["step"] = names->step;
    }
    // Each transcript line ends with a newline.
    return tavo::support::CompactJson(line) + "\n";
}

// Every byte below 0x20, the two that JSON escapes, and the two it may but
// JsonCpp does not.
std::string AwkwardUtf8() {
    std::string bytes;
    for (int c = 0; c < 0x20; ++c) bytes += static_cast<char>(c);
    return bytes + "\"\\/\x7F" + "end";
}

std::u16string AwkwardWide() {
    std::u16string units;
    // Every byte is below 0x80, so widening each one gives the same text in UTF-16.
    for (const char c : AwkwardUtf8()) units += static_cast<char16_t>(c);
    return units;
}

// A text longer than the writer's pieces, with a pair split across the
// first piece's end and unpaired halves on either side of it.
std::u16string LongWide() {
    // With 65535 'a' units first, the pair's high half is unit 65535 and its low half unit 65536.
    // The string ends with a line feed, quote and backslash, all of which need escapes.
    std::u16string text(64 * 1024 - 1, u'a');
    text += u"\xD83D\xDE00";   // a pair straddling the piece boundary
    text += u"\xDC00 \xD800";  // unpaired halves
    text.append(3 * 4096 + 7, u'\x4E2D');
    text += u"\n\"\\";
    return text;
}

// This fixed instant carries 7 ms, distinct from the 001 ms written in kRun, so the time and run
// members cannot pass for each other.
constexpr auto kBegan = std::chrono::sys_days(std::chrono::year(2026) / 12 / 31) +
                        std::chrono::hours(23) + std::chrono::minutes(59) +
                        std::chrono::seconds(59) + std::chrono::milliseconds(7);

// These fields follow the PressRecord and call fields that the test fills in. Cases that list ten
// values keep called as true.
struct Case {
    const char* name;
    const char* command;
    std::u16string answerText;
    std::optional<std::string> answerBytes;
    std::optional<std::string> requestBytes;
    std::u16string devKey;
    std::optional<std::string> fault;
    std::vector<std::u16string> messageBoxes;
    std::vector<std::string> warnings;
    std::optional<StepNames> names;
    bool called = true;
};

std::vector<Case> NarrowCases() {
    // The devKey member holds a ten-character secret, long enough to be masked in free text as
    // well. The note holds a hanzi pair, an escaped quote, and a lead byte 0x81 followed by 0x7F.
    const std::string narrowRequest =
        "{\n   \"devKey\" : \"KEY-123456\",\n   \"note\" : \"\xD6\xD0\\\"\x81\x7F\"\n}\n";
    return {
        {"PlainNarrowAnswer",
         "merchantScanPaySyncA",
         u"{\"code\" : \"0000\"}",
         "{\"code\" : \"0000\"}",
         narrowRequest,
         u"",
         {},
         {},
         {},
         {}},
        {"EveryControlCharacterEverywhere",
         "merchantScanPaySyncA",
         AwkwardWide(),
         AwkwardUtf8(),
         AwkwardUtf8(),
         u"",
         AwkwardUtf8(),
         {AwkwardWide(), u""},
         {AwkwardUtf8(), ""},
         StepNames{AwkwardUtf8(), AwkwardUtf8()}},
        {"SecretInEveryMember",
         "merchantScanPaySyncA",
         u"key KEY-123456 and KEY-123456.",
         "key KEY-123456 and \xD6\xD0 KEY-123456",
         narrowRequest,
         u"KEY-123456",
         {},
         {u"box KEY-123456"},
         {"holds no secret"},
         StepNames{"s", "t"}},
    };
}

std::vector<Case> OtherCases() {
    // These bytes, per the case that uses them, are no code page 936 text, so requestText goes
    // through the display decoding.
    const std::string invalidRequest = "{\n   \"note\" : \"\x81\x20\xFF\x81\"\n}\n";
    const std::u16string wideRequest =
        u"{\n   \"devKey\" : \"KEY-123456\",\n   \"x\" : \"\x4E2D\"\n}\n";
    return {
        {"SecretInAWideAnswer",
         "merchantScanPay",
         u"KEY-123456\x4E2D",
         text::ToUtf16LeBytes(u"KEY-123456\x4E2D"),
         text::ToUtf16LeBytes(wideRequest),
         u"KEY-123456",
         {},
         {},
         {},
         {}},
        {"WideAnswerWithoutASecret",
         "merchantScanPay",
         u"\x4E2D\xD83D\xDE00 ok",
         text::ToUtf16LeBytes(u"\x4E2D\xD83D\xDE00 ok"),
         text::ToUtf16LeBytes(wideRequest),
         u"ABSENT-SECRET",
         {},
         {},
         {},
         {}},
        {"LongTextsAcrossThePieces",
         "merchantScanPay",
         LongWide(),
         text::ToUtf16LeBytes(LongWide()),
         text::ToUtf16LeBytes(LongWide()),
         u"",
         {},
         {LongWide()},
         {},
         {}},
        {"RequestThatIsNoCodePage936Text",
         "merchantScanPaySyncA",
         u"",
         "",
         invalidRequest,
         u"",
         {},
         {},
         {},
         {}},
        {"NoAnswerNoRequestAFault",
         "merchantScanPaySyncA",
         u"",
         std::nullopt,
         std::nullopt,
         u"",
         "the library crashed: segmentation fault",
         {},
         {},
         {},
         false},
        {"EntryWithoutRequest",
         "getVersionA",
         u"{\"version\" : \"1.0\"}",
         "{\"version\" : \"1.0\"}",
         std::nullopt,
         u"",
         {},
         {u"one", u"two"},
         {"w1", "w2"},
         StepNames{"", ""}},
        {"EmptyEverything",
         "getVersion",
         u"",
         std::nullopt,
         std::nullopt,
         u"",
         {},
         {},
         {},
         {},
         false},
    };
}

TEST(TranscriptLine, IsByteForByteTheLineJsonCppWrites) {
    std::vector<Case> cases = NarrowCases();
    for (Case& other : OtherCases()) cases.push_back(std::move(other));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tavo::operations::CommandInfo* command =
            tavo::operations::FindCommandByCaption(c.command);
        ASSERT_NE(command, nullptr);
        PressRecord press{
            command,
            {},
            c.answerText,
            u"order-" + c.devKey,
            c.messageBoxes,
            c.warnings,
            SecretMasker({c.devKey, u""}, SecretDisplay::Masked),
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(kBegan)};
        press.call.called = c.called;
        press.call.requestBytes = c.requestBytes;
        press.call.answerBytes = c.answerBytes;
        press.call.fault = c.fault;
        // A negative count of more than 32 bits checks the sign and the width of the micros
        // member.
        press.call.timeInLibrary = std::chrono::microseconds(-12345678901234);
        const std::string line =
            tavo::record::TranscriptLine(press, press.answerText, c.names, kRun);
        EXPECT_EQ(line, JsonCppLine(press, c.names));
        // The secret must be gone from every member, including the answer bytes and the order
        // number "order-KEY-123456".
        EXPECT_EQ(line.find("KEY-123456"), std::string::npos);
    }
}

// A long answer's line can be made from its bytes alone, made into text a
// piece at a time; it must be the line of the box they make, whatever the
// pieces' sizes, however far apart the bytes a narrow piece may end after,
// and with a pair's halves on either side of where a UTF-16 piece ends.
TEST(TranscriptLine, MadeFromANarrowAnswersBytesIsTheLineOfItsBox) {
    const std::string hanzi = "\xD6\xD0";  // 中, no byte below 0x40
    std::string longRuns;
    // That makes 140000 bytes with no byte below 0x40, ended by '!', so a piece cannot end
    // anywhere before the last byte.
    for (int i = 0; i < 70000; ++i) longRuns += hanzi;
    longRuns += "!";
    std::string manyPieces;
    // Each round adds the escapable bytes, then 0 to 4 'x's and 0 to 10 hanzi pairs, so pieces of
    // many lengths appear until the text reaches 300 KiB.
    for (int i = 0; manyPieces.size() < 300 * 1024; ++i) {
        manyPieces += "\"a\\\n\x7F/\", " + std::string(static_cast<std::size_t>(i % 5), 'x');
        for (int j = 0; j < i % 11; ++j) manyPieces += hanzi;
    }
    // A pair whose halves lie either side of where a piece of UTF-16 ends.
    std::u16string pairAtTheEnd(64 * 1024 - 1, u'a');
    pairAtTheEnd += u"\xD83D\xDE00\xD800 unpaired";
    const struct {
        const char* name;
        const char* command;
        std::string bytes;
    } cases[] = {
        {"empty", "orderQueryA", ""},
        {"short", "orderQueryA", "{\"resultCode\" : \"0000\"}"},
        {"pieces of every length", "orderQueryA", manyPieces},
        {"no byte to end a piece after for 140 KB", "orderQueryA", longRuns + manyPieces},
        {"none at all", "orderQueryA", longRuns.substr(0, longRuns.size() - 1)},
        {"UTF-16, a pair across the pieces", "orderQuery", text::ToUtf16LeBytes(pairAtTheEnd)},
        {"UTF-16, many pieces", "orderQuery", text::ToUtf16LeBytes(LongWide() + LongWide())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* command = tavo::operations::FindCommandByCaption(c.command);
        ASSERT_NE(command, nullptr);
        const bool narrow =
            tavo::paylib::InfoOf(command->entry).width == tavo::paylib::TextWidth::Narrow;
        PressRecord press{
            command,
            {},
            narrow ? text::NarrowToWide(c.bytes) : text::FromUtf16LeBytes(c.bytes),
            u"order",
            {},
            {},
            SecretMasker({u"KEY-123456", u""}, SecretDisplay::Masked),
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(kBegan)};
        // Non-empty bytes that decode to an empty text would mean strict decoding failed, so this
        // checks every case decodes.
        ASSERT_EQ(press.answerText.empty(), c.bytes.empty());
        press.call.called = true;
        press.call.answerBytes = c.bytes;
        const std::string line = tavo::record::TranscriptLineOfAnswerBytes(press, {}, kRun);
        // EXPECT_TRUE is used because EXPECT_EQ would print both lines of hundreds of kilobytes on
        // a failure.
        EXPECT_TRUE(line == tavo::record::TranscriptLine(press, press.answerText, {}, kRun));
        EXPECT_TRUE(line == JsonCppLine(press, {}));
    }
}

TEST(TranscriptLine, RunIdsAreTheTimeAndRandomBitsAndDiffer) {
    const std::string a = tavo::record::NewTranscriptRunId();
    const std::string b = tavo::record::NewTranscriptRunId();
    EXPECT_NE(a, b);
    // The layout is a 24-character time with 'T' at index 10 and "Z-" at index 23, followed by 16
    // lowercase hex digits.
    ASSERT_EQ(a.size(), 24U + 1U + 16U) << a;
    EXPECT_EQ(a[10], 'T');
    EXPECT_EQ(a.substr(23, 2), "Z-");
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef", 25), std::string::npos) << a;
}

// The time is written in UTC, with the 7 ms shown as three digits.
TEST(TranscriptLine, TimeIsUtcToTheMillisecond) {
    EXPECT_EQ(tavo::record::TranscriptTime(
                  std::chrono::time_point_cast<std::chrono::system_clock::duration>(kBegan)),
              "2026-12-31T23:59:59.007Z");
}

}  // namespace
