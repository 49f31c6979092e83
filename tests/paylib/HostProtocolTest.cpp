// The host's framed messages: every kind survives a round trip byte for
// byte, a frame cut short waits for more, and bytes that are no message are
// refused rather than guessed at.
#include <gtest/gtest.h>

#include "HostProtocol.h"

namespace {

using namespace tavo::paylib;
using namespace tavo::paylib::host;

// Turns a list of ints into bytes, casting each value to char so that zero and values above 127
// can be spelled out when writing frames by hand.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values) bytes += static_cast<char>(value);
    return bytes;
}

// A message plus the name that the parameterized suite uses as the test name.
struct RoundTrip {
    const char* name;
    Message message;
};

class HostFrames : public ::testing::TestWithParam<RoundTrip> {};

// A frame followed by "next" must decode to the same message and consume exactly the frame's
// length. Every proper prefix, including the empty one, must ask for more data rather than fail.
TEST_P(HostFrames, DecodeAsTheyWereEncodedAndWaitWhileCutShort) {
    const std::string frame = EncodeFrame(GetParam().message);
    const Decoded decoded = DecodeFrame(frame + "next");
    ASSERT_EQ(decoded.status, DecodeStatus::Complete);
    EXPECT_EQ(decoded.consumed, frame.size());
    EXPECT_EQ(decoded.message, GetParam().message);
    for (std::size_t cut = 0; cut < frame.size(); ++cut) {
        const Decoded cutShort = DecodeFrame(std::string_view(frame).substr(0, cut));
        EXPECT_EQ(cutShort.status, DecodeStatus::NeedMore) << "cut at " << cut;
        // Once the header is in, the reader is told how large the frame is.
        EXPECT_EQ(cutShort.frameBytes, cut < kHeaderBytes ? 0 : frame.size()) << "cut at " << cut;
    }
}

// Zero bytes, braces, quotes and bytes of every value: nothing in a request
// or an answer is special to the framing.
const std::string kEveryByte = [] {
    // All 256 byte values, zero included, so a round trip fails if the framing stops at or alters
    // any byte.
    std::string bytes;
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    return bytes;
}();

// One case for each message kind, with payloads at the edges: an absent request next to an empty
// one, every byte value, the most drill threads allowed, and thread and round numbers that do not
// fit in one byte (63, 70000).
INSTANTIATE_TEST_SUITE_P(
    EveryKind, HostFrames,
    ::testing::Values(
        RoundTrip{"LoadWithAChinesePath", LoadMessage{"/tmp/\xE6\x94\xAF\xE4\xBB\x98/libx.so"}},
        RoundTrip{"LoadedWell", LoadedMessage{""}},
        RoundTrip{"LoadedWithAReason", LoadedMessage{"No such file or directory"}},
        RoundTrip{"VersionCallWithoutRequest", CallMessage{Entry::getVersionA, std::nullopt}},
        RoundTrip{"CallWithAnEmptyRequest", CallMessage{Entry::revokeSyncA, std::string()}},
        RoundTrip{"CallWithEveryByte", CallMessage{Entry::merchantScanPay, kEveryByte}},
        RoundTrip{"TextAnswerWithEveryByte", AnswerMessage{AnswerKind::Text, kEveryByte}},
        RoundTrip{"NullAnswer", AnswerMessage{AnswerKind::Null, ""}},
        RoundTrip{"UnavailableAnswer", AnswerMessage{AnswerKind::Unavailable, "no entry\n"}},
        RoundTrip{"FaultAnswer", AnswerMessage{AnswerKind::Fault, "stack overflow"}},
        RoundTrip{"VersionProbe", ProbeMessage{Entry::getVersion, std::nullopt}},
        RoundTrip{"ProbeWithEveryByte", ProbeMessage{Entry::RefundSyncA, kEveryByte}},
        RoundTrip{"ProbedInTheRequest",
                  ProbedMessage{AnswerKind::Text, AnswerStorage::InRequest, kEveryByte}},
        RoundTrip{"ProbedNull", ProbedMessage{AnswerKind::Null, AnswerStorage::Own, ""}},
        RoundTrip{"ProbedUnbound",
                  ProbedMessage{AnswerKind::Unavailable, AnswerStorage::Own, "no entry\n"}},
        RoundTrip{"Reread", RereadMessage{}},
        RoundTrip{"VersionDrill",
                  DrillMessage{Entry::getVersion, 2, {std::nullopt, std::nullopt, std::nullopt}}},
        RoundTrip{"DrillWithEveryByte",
                  DrillMessage{Entry::merchantScanPaySyncA, 1000, {kEveryByte, std::string()}}},
        RoundTrip{"DrillOfTheMostThreads",
                  DrillMessage{Entry::RefundSyncA, 1,
                               std::vector<std::optional<std::string>>(kMostDrillThreads, "{}")}},
        RoundTrip{"DrilledAnswersWithThreadAndRound",
                  DrilledMessage{{{0, 0, AnswerKind::Text, kEveryByte},
                                  {63, 70000, AnswerKind::Null, ""},
                                  {1, 1, AnswerKind::Fault, "segmentation fault"}}}},
        RoundTrip{"NoDrilledAnswer", DrilledMessage{}}),
    [](const auto& info) { return std::string(info.param.name); });

// A frame is a four-byte little-endian body length and then the body, starting with its kind. The
// call to orderQueryA with "{}" has a body of kind 3, the entry, request flag 1, then '{' and '}',
// which is five bytes. A null answer writes only kind 4 and answer kind 1, so its text "ignored"
// is not sent.
TEST(HostFrames, AFrameIsItsLittleEndianLengthThenItsBody) {
    EXPECT_EQ(EncodeFrame(CallMessage{Entry::orderQueryA, std::string("{}")}),
              Bytes({5, 0, 0, 0, 3, static_cast<int>(Entry::orderQueryA), 1, '{', '}'}));
    EXPECT_EQ(EncodeFrame(AnswerMessage{AnswerKind::Null, "ignored"}), Bytes({2, 0, 0, 0, 4, 1}));
}

// Except for the oversized length, each header gives the true length of the body that follows, so
// only the content makes the frame malformed. For a drill, the body is kind 8, the entry, a
// four-byte round count, a four-byte thread count, and then a flag for each request; a thread
// count of zero or 65 is refused.
TEST(HostFrames, BytesThatAreNoMessageAreRefused) {
    const struct Case {
        const char* what;
        std::string bytes;
    } kCases[] = {
        {"an empty body", Bytes({0, 0, 0, 0})},
        {"an unknown kind", Bytes({1, 0, 0, 0, 10})},
        {"kind zero", Bytes({1, 0, 0, 0, 0})},
        {"an entry past the table", Bytes({3, 0, 0, 0, 3, 15, 0})},
        {"a request flag that is neither 0 nor 1", Bytes({3, 0, 0, 0, 3, 1, 2})},
        {"a call without its request flag", Bytes({2, 0, 0, 0, 3, 1})},
        {"bytes after a call without request", Bytes({4, 0, 0, 0, 3, 1, 0, 'x'})},
        {"an answer without its kind", Bytes({1, 0, 0, 0, 4})},
        {"an unknown answer kind", Bytes({2, 0, 0, 0, 4, 4})},
        {"a null answer with bytes", Bytes({3, 0, 0, 0, 4, 1, 'x'})},
        {"a length past the largest body", Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
        {"a probe of an entry past the table", Bytes({3, 0, 0, 0, 5, 15, 0})},
        {"a probed answer without where it lies", Bytes({2, 0, 0, 0, 6, 0})},
        {"a probed answer that claims a fault", Bytes({3, 0, 0, 0, 6, 3, 0})},
        {"a probed answer in an unknown place", Bytes({3, 0, 0, 0, 6, 0, 2})},
        {"a null probed answer with bytes", Bytes({4, 0, 0, 0, 6, 1, 0, 'x'})},
        {"a reread with bytes", Bytes({2, 0, 0, 0, 7, 'x'})},
        {"a drill of no thread", Bytes({10, 0, 0, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0, 0})},
        {"a drill of 65 threads", Bytes({10, 0, 0, 0, 8, 0, 1, 0, 0, 0, 65, 0, 0, 0})},
        {"a drill of an entry past the table",
         Bytes({11, 0, 0, 0, 8, 15, 1, 0, 0, 0, 1, 0, 0, 0, 0})},
        {"a drill's request longer than the frame",
         Bytes({15, 0, 0, 0, 8, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 9, 0, 0, 0})},
        {"a drill with bytes after its requests",
         Bytes({12, 0, 0, 0, 8, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 'x'})},
        {"a drilled answer of an unknown kind",
         Bytes({15, 0, 0, 0, 9, 1, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0})},
        {"a drilled answer cut short", Bytes({7, 0, 0, 0, 9, 1, 0, 0, 0, 0, 0})},
    };
    // Each case must come back Malformed, not NeedMore: these bytes can never become a message.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeFrame(c.bytes).status, DecodeStatus::Malformed);
    }
}

// Encoding a call straight from a request pointer must give the same frame as building the
// CallMessage first. The wide text includes an unpaired surrogate unit, which must travel
// unchanged, and a null pointer becomes an absent request.
TEST(HostFrames, ACallFramedFromItsRequestIsTheFrameOfTheCallMessage) {
    const char16_t wide[] = u"{\u4E2D\xD83D\U0001F600}";
    const std::string narrow = kEveryByte.substr(1);  // up to the terminating zero
    EXPECT_EQ(EncodeCallFrame(Entry::merchantScanPay, AsWideChars(wide)),
              EncodeFrame(CallMessage{Entry::merchantScanPay, WideToBytes(AsWideChars(wide))}));
    EXPECT_EQ(EncodeCallFrame(Entry::merchantScanPay, static_cast<const WideChar*>(nullptr)),
              EncodeFrame(CallMessage{Entry::merchantScanPay, std::nullopt}));
    EXPECT_EQ(EncodeCallFrame(Entry::orderQueryA, narrow.c_str()),
              EncodeFrame(CallMessage{Entry::orderQueryA, narrow}));
    EXPECT_EQ(EncodeCallFrame(Entry::getVersionA, static_cast<const char*>(nullptr)),
              EncodeFrame(CallMessage{Entry::getVersionA, std::nullopt}));
}

// WideToBytes writes each unit low byte first and stops at the first zero unit, so the 'x' after
// it is dropped: five units give six bytes. BytesToWide pairs the bytes back into units and drops
// a leftover odd byte.
TEST(HostFrames, UnitsTravelLittleEndianUpToTheTerminatingZero) {
    const char16_t text[] = {u'{', 0x8BA2, 0xD800, 0, u'x'};
    const std::string bytes = WideToBytes(AsWideChars(text));
    EXPECT_EQ(bytes, Bytes({'{', 0, 0xA2, 0x8B, 0x00, 0xD8}));
    EXPECT_EQ(BytesToWide(bytes), std::u16string(text, 3));
    EXPECT_EQ(BytesToWide(bytes + "z"), std::u16string(text, 3));  // an odd byte is no unit
}

TEST(HostFrames, TextsWrittenInPlaceKeepTheirLengthWhateverTheBufferHolds) {
    // Lengths about the short-string buffer's size and past it, where a
    // string's capacity and its length part.
    for (std::size_t units = 0; units <= 40; ++units) {
        SCOPED_TRACE(units);
        // Each unit is non-ASCII, so the wide text takes two bytes per unit, and neither the wide
        // nor the narrow lengths fit in one byte per character.
        const std::u16string wide(units, u'\u4E2D');
        const std::string narrow(units, 'n');
        const std::string wideBytes = WideToBytes(AsWideChars(wide.c_str()));
        ASSERT_EQ(wideBytes.size(), 2 * units);
        EXPECT_EQ(BytesToWide(wideBytes), wide);
        // The answer and call encoders that read from pointers must stop at the terminator,
        // whatever spare room the string's buffer has beyond it.
        EXPECT_EQ(EncodeTextAnswerFrame(AsWideChars(wide.c_str())),
                  EncodeFrame(AnswerMessage{AnswerKind::Text, wideBytes}));
        EXPECT_EQ(EncodeTextAnswerFrame(narrow.c_str()),
                  EncodeFrame(AnswerMessage{AnswerKind::Text, narrow}));
        EXPECT_EQ(EncodeCallFrame(Entry::orderQueryA, narrow.c_str()),
                  EncodeFrame(CallMessage{Entry::orderQueryA, narrow}));
    }
}

// ViewCallFrame reads a call straight from the buffer. It reports the entry, the bytes consumed
// and the request, and keeps an absent request distinct from an empty one.
TEST(HostFrames, ACallReadInPlaceIsTheCallItsFrameCarries) {
    const CallMessage calls[] = {{Entry::merchantScanPay, kEveryByte},
                                 {Entry::revokeSyncA, std::string()},
                                 {Entry::getVersion, std::nullopt}};
    for (const CallMessage& call : calls) {
        const std::string frame = EncodeFrame(call);
        const std::string followed = frame + "next";
        // The "next" after the frame checks that `consumed` stops at the frame's end.
        const auto inPlace = ViewCallFrame(followed);
        ASSERT_TRUE(inPlace);
        EXPECT_EQ(inPlace->entry, call.entry);
        EXPECT_EQ(inPlace->consumed, frame.size());
        ASSERT_EQ(inPlace->request.has_value(), call.request.has_value());
        if (call.request) {
            EXPECT_EQ(*inPlace->request, *call.request);
        }
        // Cut short, it is left to DecodeFrame, which waits for the rest.
        EXPECT_FALSE(ViewCallFrame(std::string_view(frame).substr(0, frame.size() - 1)));
    }
    // Any other message, and a call that does not fit its kind, are not read here.
    EXPECT_FALSE(ViewCallFrame(EncodeFrame(AnswerMessage{AnswerKind::Text, "x"})));
    // A probe is a different kind from a call, even though it carries the same fields.
    EXPECT_FALSE(ViewCallFrame(EncodeFrame(ProbeMessage{Entry::orderQueryA, "x"})));
    EXPECT_FALSE(ViewCallFrame(Bytes({4, 0, 0, 0, 3, 0, 0, 'x'})));  // no request, yet a byte after
    EXPECT_FALSE(ViewCallFrame(Bytes({2, 0, 0, 0, 3, 99})));         // no such entry
}

// TakeWholeAnswerFrame takes an answer only when the buffer holds exactly one whole, well-formed
// answer frame, and then empties the buffer; in any other case it returns nothing and leaves the
// buffer as it was.
TEST(HostFrames, AWholeAnswerIsTakenFromTheBufferAndNothingElseIs) {
    const AnswerMessage answers[] = {{AnswerKind::Text, kEveryByte},
                                     {AnswerKind::Text, std::string()},
                                     {AnswerKind::Null, std::string()},
                                     {AnswerKind::Unavailable, "no such entry"},
                                     {AnswerKind::Fault, "SIGSEGV"}};
    for (const AnswerMessage& answer : answers) {
        std::string buffer = EncodeFrame(answer);
        const std::string frame = buffer;
        const auto taken = TakeWholeAnswerFrame(buffer);
        ASSERT_TRUE(taken) << answer.bytes;
        EXPECT_EQ(*taken, answer);
        EXPECT_TRUE(buffer.empty());
        // Followed by more, or cut short, it stays where it is.
        for (std::string kept : {frame + "x", frame.substr(0, frame.size() - 1)}) {
            const std::string before = kept;
            EXPECT_FALSE(TakeWholeAnswerFrame(kept));
            EXPECT_EQ(kept, before);
        }
    }
    // A call frame, a null answer followed by a byte, and answer kind 9 are all refused.
    std::string call = EncodeFrame(CallMessage{Entry::orderQueryA, "x"});
    EXPECT_FALSE(TakeWholeAnswerFrame(call));
    std::string nullWithBytes = Bytes({3, 0, 0, 0, 4, 1, 'x'});
    EXPECT_FALSE(TakeWholeAnswerFrame(nullWithBytes));
    std::string unknownKind = Bytes({2, 0, 0, 0, 4, 9});
    EXPECT_FALSE(TakeWholeAnswerFrame(unknownKind));
}

}  // namespace
