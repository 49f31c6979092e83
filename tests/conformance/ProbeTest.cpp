// What the check makes of one call: each answer held against the points the
// console relies on, one case per way an answer can be wrong or right.
#include <gtest/gtest.h>

#include <map>

#include "LibraryCheck.h"
#include "TextConversion.h"

namespace {

using namespace tavo;
using conformance::Check;
using conformance::Result;
using paylib::Entry;
using paylib::host::AnswerKind;
using paylib::host::AnswerStorage;

// Builds the reply of a call that came back with text: kind Text, the given storage (Own unless a
// case says the answer lies in the request), the bytes, an empty second member, and a run time of
// 7 microseconds that every row judged from it is expected to carry as its micros.
paylib::ProbeReply Answered(std::string bytes, AnswerStorage storage = AnswerStorage::Own) {
    return {{AnswerKind::Text, storage, std::move(bytes)}, {}, std::chrono::microseconds(7)};
}

// A wide entry's answer is the UTF-16 little-endian bytes of the text, so the checks see the
// answer as a wide entry hands it back.
paylib::ProbeReply AnsweredWide(const std::u16string& text) {
    return Answered(text::ToUtf16LeBytes(text));
}

// The bytes seen when the answer is read a second time, with an empty second member; Stable holds
// them against the first read.
paylib::RereadReply Again(std::string bytes) { return {std::move(bytes), {}}; }

// One way a call can turn out: the entry called, its first reply, its second read, and only the
// checks expected not to pass, each with the result and detail it should give.
struct Case {
    const char* name;
    Entry entry;
    paylib::ProbeReply call;
    paylib::RereadReply again;
    // Every check not named here passes.
    std::map<Check, std::pair<Result, std::string>> expected;
};

// Both forms hold the same 23 characters; the Stable case reads back kNarrowJson with its last "0"
// turned to "1", which stands at zero-based byte 20, hence "byte 20 of 23".
const std::string kNarrowJson = "{\"resultCode\" : \"0000\"}";
const std::u16string kWideJson = u"{\"resultCode\" : \"0000\"}";

std::string WideBytes(const std::u16string& text) { return text::ToUtf16LeBytes(text); }

// 1001 opening brackets then 1001 closing ones make one well-formed array nested 1001 deep, which
// the version-answer case expects the version command to refuse.
std::string TooDeep() { return std::string(1001, '[') + std::string(1001, ']'); }

// Offsets in the expected reasons are zero-based: in "{\"a\":\"\x81 \"}" the byte \x81 sits at
// index 6, and the lone 0xDC00 follows six code units. An unbound entry, a call that did not come
// back or a null answer turns the checks after it into Skip with one shared reason, and the Bound
// detail is only the tail of the loader's message, without its newline.
const Case kCases[] = {
    {"AGoodNarrowAnswerPassesEveryCheck",
     Entry::orderQueryA,
     Answered(kNarrowJson),
     Again(kNarrowJson),
     {}},
    {"AVersionEntryTakesNoRequest",
     Entry::getVersionA,
     Answered("{/* ok */ \"v\": 1}"),
     Again("{/* ok */ \"v\": 1}"),
     {{Check::OwnStorage, {Result::Skip, "the entry takes no request"}}}},
    {"AnAnswerInTheRequestFailsOwnStorage",
     Entry::merchantScanPay,
     Answered(WideBytes(kWideJson), AnswerStorage::InRequest),
     Again(WideBytes(kWideJson)),
     {{Check::OwnStorage,
       {Result::Fail, "the answer lies inside the request the console passed"}}}},
    {"AChangedAnswerFailsStableAndSaysWhere",
     Entry::orderQueryA,
     Answered(kNarrowJson),
     Again("{\"resultCode\" : \"0001\"}"),
     {{Check::Stable,
       {Result::Fail,
        "the answer changed before the next call: byte 20 of 23 differs (23 bytes when read "
        "again)"}}}},
    {"AnAnswerThatCrashesWhenReadAgainFailsStable",
     Entry::orderQueryA,
     Answered(kNarrowJson),
     paylib::RereadReply{std::nullopt, "segmentation fault"},
     {{Check::Stable,
       {Result::Fail, "reading the answer again ended the library: segmentation fault"}}}},
    {"ANullAnswerFailsAnswersAndSkipsWhatNeedsOne",
     Entry::Refund,
     paylib::ProbeReply{{AnswerKind::Null, AnswerStorage::Own, {}}, {}, {}},
     {},
     {{Check::Answers, {Result::Fail, "the entry returned a null pointer"}},
      {Check::OwnStorage, {Result::Skip, "there is no answer"}},
      {Check::Stable, {Result::Skip, "there is no answer"}},
      {Check::Text, {Result::Skip, "there is no answer"}},
      {Check::Json, {Result::Skip, "there is no answer"}}}},
    {"AnUnboundEntryFailsBoundWithTheLoadersReason",
     Entry::orderQueryA,
     paylib::ProbeReply{{AnswerKind::Unavailable, AnswerStorage::Own,
                         "orderQueryA (ordinal 25) cannot be called: the payment library /x.so "
                         "has no such entry: undefined symbol: orderQueryA\n"},
                        {},
                        {}},
     {},
     {{Check::Bound, {Result::Fail, "undefined symbol: orderQueryA"}},
      {Check::Answers, {Result::Skip, "the entry is not bound"}},
      {Check::OwnStorage, {Result::Skip, "the entry is not bound"}},
      {Check::Stable, {Result::Skip, "the entry is not bound"}},
      {Check::Text, {Result::Skip, "the entry is not bound"}},
      {Check::Json, {Result::Skip, "the entry is not bound"}},
      {Check::Survives, {Result::Skip, "the entry is not bound"}}}},
    {"ACallThatDidNotComeBackFailsSurvives",
     Entry::customerScanPayA,
     paylib::ProbeReply{{}, "segmentation fault", {}},
     {},
     {{Check::Survives, {Result::Fail, "segmentation fault"}},
      {Check::Answers, {Result::Skip, "the call did not come back"}},
      {Check::OwnStorage, {Result::Skip, "the call did not come back"}},
      {Check::Stable, {Result::Skip, "the call did not come back"}},
      {Check::Text, {Result::Skip, "the call did not come back"}},
      {Check::Json, {Result::Skip, "the call did not come back"}}}},
    {"NarrowBytesThatAreNotCodePage936FailText",
     Entry::revokeA,
     Answered("{\"a\":\"\x81 \"}"),
     Again("{\"a\":\"\x81 \"}"),
     {{Check::Text, {Result::Fail, "the answer is not valid code page 936 text at byte 6"}}}},
    {"APairedSurrogateIsText",
     Entry::orderQuery,
     AnsweredWide(u"{\"a\":\"\U0001F600\"}"),
     Again(WideBytes(u"{\"a\":\"\U0001F600\"}")),
     {}},
    {"AnUnpairedSurrogateFailsText",
     Entry::revoke,
     AnsweredWide(std::u16string(u"{\"a\":\"") + char16_t(0xDC00) + u"\"}"),
     Again(WideBytes(std::u16string(u"{\"a\":\"") + char16_t(0xDC00) + u"\"}")),
     {{Check::Text, {Result::Fail, "an unpaired surrogate U+DC00 at code unit 6"}}}},
    {"AUtf16AnswerShownAsItIsNeedsNoCodePage936Form",
     Entry::orderQuery,
     AnsweredWide(u"{\"a\":\"\u0E01\"}"),
     Again(WideBytes(u"{\"a\":\"\u0E01\"}")),
     {}},
    {"TheUtf16VersionAnswerMustConvertToCodePage936",
     Entry::getVersion,
     AnsweredWide(u"{\"a\":\"\u0E01\"}"),
     Again(WideBytes(u"{\"a\":\"\u0E01\"}")),
     {{Check::OwnStorage, {Result::Skip, "the entry takes no request"}},
      {Check::Text,
       {Result::Fail,
        "U+0E01 at code unit 6 has no code page 936 form, so the version command reads an empty "
        "text"}},
      {Check::Json, {Result::Fail, "the version command cannot parse it: "}}}},
    {"AVersionAnswerIsReadAsTheVersionCommandReadsIt",
     Entry::getVersionA,
     Answered("{\"v\": 1} and then some"),
     Again("{\"v\": 1} and then some"),
     {{Check::OwnStorage, {Result::Skip, "the entry takes no request"}}}},
    {"AVersionAnswerNestedTooDeepFailsJson",
     Entry::getVersionA,
     Answered(TooDeep()),
     Again(TooDeep()),
     {{Check::OwnStorage, {Result::Skip, "the entry takes no request"}},
      {Check::Json, {Result::Fail, "the version command cannot parse it: "}}}},
    {"AnOtherAnswerMustBeOneDocumentAlone",
     Entry::orderQueryA,
     Answered("{} {}"),
     Again("{} {}"),
     {{Check::Json, {Result::Fail, "not JSON: "}}}},
};

// Test names, not bytes, in the listings.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Each element of kCases becomes its own test, named by the case's name through the lambda given
// at instantiation.
class JudgeEntry : public ::testing::TestWithParam<Case> {};

TEST_P(JudgeEntry, GivesEachCheckItsResultAndReason) {
    const Case& c = GetParam();
    // Cases whose answer is null, unbound or lost pass an empty second read, and every check that
    // needs an answer is then expected to be Skip rather than to look at it.
    const std::vector<conformance::CheckRow> rows =
        conformance::JudgeEntry(c.entry, c.call, c.again);
    // One row per check in kChecks order; ASSERT ends the test here if the counts differ, since
    // the loop pairs row i with kChecks[i].
    ASSERT_EQ(rows.size(), conformance::kChecks.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const conformance::CheckRow& row = rows[i];
        // Any failure inside the loop is labelled with the check it came from.
        SCOPED_TRACE(std::string(conformance::NameOf(row.check)));
        EXPECT_EQ(row.check, conformance::kChecks[i].first);
        EXPECT_EQ(row.entry, c.entry);
        // Every row carries the call's run time: 7 microseconds for cases built by Answered, the
        // default for the rest.
        EXPECT_EQ(row.micros, c.call.ran);
        const auto expected = c.expected.find(row.check);
        // A check the case does not name must pass and give an empty detail.
        if (expected == c.expected.end()) {
            EXPECT_EQ(row.result, Result::Pass) << row.detail;
            EXPECT_EQ(row.detail, "");
        } else {
            EXPECT_EQ(row.result, expected->second.first) << row.detail;
            // A reason that ends in ": " is followed by the reader's own words.
            const std::string& reason = expected->second.second;
            // A reason such as "not JSON: " is only a prefix: the detail must begin with it and
            // hold at least one more character from the parser; any other reason must match the
            // detail exactly.
            if (reason.size() >= 2 && reason.substr(reason.size() - 2) == ": ") {
                // rfind starting at position 0 can only find the reason at the very start, so a
                // result of 0 is a prefix test.
                EXPECT_EQ(row.detail.rfind(reason, 0), 0u) << row.detail;
                EXPECT_GT(row.detail.size(), reason.size());
            } else {
                EXPECT_EQ(row.detail, reason);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWay, JudgeEntry, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
