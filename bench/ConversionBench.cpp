// The conversions beside their peers on the same texts: ICU's converter for
// the same code page, glibc's iconv, encoding_rs (where bench/run could build
// it) and the copy of the result's bytes, the ceiling of any conversion; and
// the styled writer beside JsonCpp's StyledWriter. Every peer's output is
// checked equal to ours first, and every converter runs both into a fresh and
// into a reused result buffer. bench/run turns the figures into a table.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <json/writer.h>
#include <unicode/ucnv.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "StyledWriter.h"
#include "TextConversion.h"

#if TAVO_BENCH_ENCODING_RS
extern "C" {
// The callers below pass the source length in UTF-16 units and the room in bytes, take the return
// as the count written, and treat size_t(-1) as failure.
std::size_t encoding_rs_gbk_encode(const char16_t* src, std::size_t srcLength, char* dst,
                                   std::size_t dstLength);
// The decoding twin takes the source length in bytes and the room in UTF-16 units, with the same
// return convention.
std::size_t encoding_rs_gbk_decode(const char* src, std::size_t srcLength, char16_t* dst,
                                   std::size_t dstLength);
}
#endif

namespace {

// Buffer sizes are in bytes and text lengths in UTF-16 units, so 8 * kMiB units of wide text fill
// 16 MiB.
constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;

// Hanzi of the common two-byte range, as order titles carry them.
std::u16string CommonHanzi() {
    // The code-page bytes are built first and our decoder turns them into UTF-16, so the hanzi are
    // exactly the ones the code page maps.
    std::string narrow;
    // 39 lead bytes times 94 trail bytes give 3666 two-byte characters.
    for (int lead = 0xB0; lead <= 0xD6; ++lead) {  // 0xD7FA up is unassigned
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            narrow += static_cast<char>(lead);
            narrow += static_cast<char>(trail);
        }
    }
    return tavo::text::NarrowToWide(narrow);
}

// Runs of ASCII words and of hanzi, 60% of the characters hanzi.
std::u16string MixedText(std::size_t units) {
    // It is built once for all calls, since every text of any length draws from it.
    static const std::u16string hanzi = CommonHanzi();
    // A fixed seed gives every run and every peer the same text for a given length.
    std::mt19937 random(20170713);
    // The mean ASCII run is 10.5 characters and the mean hanzi run is 15.5, so hanzi make up about
    // 15.5 / 26 of the characters, near 60%.
    std::uniform_int_distribution<int> asciiRun(1, 20);
    std::uniform_int_distribution<int> hanziRun(1, 30);
    std::uniform_int_distribution<int> letter(0x21, 0x7E);
    std::uniform_int_distribution<std::size_t> pick(0, hanzi.size() - 1);
    std::u16string text;
    text.reserve(units + 32);
    while (text.size() < units) {
        // The index counts down, so positions 18, 12 and 6 become spaces that split the run into
        // words; the other positions take printable ASCII from 0x21 to 0x7E.
        for (int i = asciiRun(random); i > 0; --i)
            text += i % 6 == 0 ? u' ' : static_cast<char16_t>(letter(random));
        for (int i = hanziRun(random); i > 0; --i) text += hanzi[pick(random)];
    }
    // The last pair of runs can overshoot, so the text is cut to exactly units; each hanzi here is
    // one UTF-16 unit, so the cut never splits a character.
    text.resize(units);
    return text;
}

// Repeats one line of request-like ASCII and cuts it to units, so its narrow form is one byte per
// unit.
std::u16string AsciiText(std::size_t units) {
    std::u16string text;
    text.reserve(units);
    const std::u16string pattern = u"merchantScanPay 2017071375200299 orderTitle: {\"a\": 1}\n";
    while (text.size() < units) text += pattern;
    text.resize(units);
    return text;
}

// Which result buffer a converter writes to.
enum class Buffer { Fresh, Reused };

// A converter for one direction: writes the result of in to out (resized to
// fit) and gives false where it failed.
template <typename In, typename Out>
using Converter = std::function<bool(const In& in, Out& out, Buffer buffer)>;

// The converter is opened on first use, which happens during RunConversion's untimed check, so
// opening it never falls inside the timed loop.
UConverter* IcuConverter() {
    static UConverter* converter = [] {
        UErrorCode status = U_ZERO_ERROR;
        return ucnv_open("windows-936-2000", &status);
    }();
    return converter;
}

// Fresh replaces the buffer with an empty one, so the converter pays for a new allocation; Reused
// keeps the old storage and only grows it to bound, so after the warm-up call no timed call
// allocates.
template <typename Out>
void Prepare(Out& out, std::size_t bound, Buffer buffer) {
    if (buffer == Buffer::Fresh) out = Out();
    if (out.size() < bound) out.resize(bound);
}

// The room is two bytes per UTF-16 unit; ICU reports a buffer that is too small as a failing
// status.
bool IcuEncode(const std::u16string& in, std::string& out, Buffer buffer) {
    Prepare(out, 2 * in.size(), buffer);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(
        IcuConverter(), out.data(), static_cast<int32_t>(out.size()),
        reinterpret_cast<const UChar*>(in.data()), static_cast<int32_t>(in.size()), &status);
    if (U_FAILURE(status)) return false;
    // The buffer was sized to the bound, so it is cut back to the length ICU wrote; with a reused
    // buffer the next Prepare grows it again within its kept capacity.
    out.resize(static_cast<std::size_t>(length));
    return true;
}

// Each input byte gives at most one UTF-16 unit, so in.size() units are enough room.
bool IcuDecode(const std::string& in, std::u16string& out, Buffer buffer) {
    Prepare(out, in.size(), buffer);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(IcuConverter(), reinterpret_cast<UChar*>(out.data()),
                                         static_cast<int32_t>(out.size()), in.data(),
                                         static_cast<int32_t>(in.size()), &status);
    if (U_FAILURE(status)) return false;
    out.resize(static_cast<std::size_t>(length));
    return true;
}

// glibc's converters, opened once, as a long-running program would.
iconv_t IconvTo936() {
    // The source is declared UTF-16LE because the u16string's bytes are handed to iconv exactly as
    // they lie in memory.
    static iconv_t descriptor = iconv_open("CP936", "UTF-16LE");
    return descriptor;
}
iconv_t IconvFrom936() {
    static iconv_t descriptor = iconv_open("UTF-16LE", "CP936");
    return descriptor;
}

// outBytes carries the room in and the count of bytes written out: a room of 100 with 30 left over
// gives 70.
bool Iconv(iconv_t descriptor, const char* in, std::size_t inBytes, char* out,
           std::size_t& outBytes) {
    // A call with null buffers resets the shared descriptor's shift state, so each conversion
    // starts from the initial state whatever an earlier one left.
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    char* source = const_cast<char*>(in);
    char* target = out;
    std::size_t left = outBytes;
    // iconv gives (size_t)-1 whenever it stops short of the end, which includes a full output
    // buffer and an invalid sequence.
    if (iconv(descriptor, &source, &inBytes, &target, &left) == static_cast<std::size_t>(-1))
        return false;
    outBytes -= left;
    return true;
}

// iconv counts bytes, so the input length is 2 bytes per unit and the room is the buffer's size in
// bytes.
bool IconvEncode(const std::u16string& in, std::string& out, Buffer buffer) {
    Prepare(out, 2 * in.size(), buffer);
    std::size_t length = out.size();
    if (!Iconv(IconvTo936(), reinterpret_cast<const char*>(in.data()), 2 * in.size(), out.data(),
               length))
        return false;
    out.resize(length);
    return true;
}

bool IconvDecode(const std::string& in, std::u16string& out, Buffer buffer) {
    Prepare(out, in.size(), buffer);
    // The room is passed in bytes, twice the units, and the count written is halved back into
    // units.
    std::size_t length = 2 * out.size();
    if (!Iconv(IconvFrom936(), in.data(), in.size(), reinterpret_cast<char*>(out.data()), length))
        return false;
    out.resize(length / 2);
    return true;
}

#if TAVO_BENCH_ENCODING_RS
// Uses the same bound and the same cut-back as the ICU encoder.
bool EncodingRsEncode(const std::u16string& in, std::string& out, Buffer buffer) {
    Prepare(out, 2 * in.size(), buffer);
    const std::size_t length = encoding_rs_gbk_encode(in.data(), in.size(), out.data(), out.size());
    if (length == static_cast<std::size_t>(-1)) return false;
    out.resize(length);
    return true;
}

bool EncodingRsDecode(const std::string& in, std::u16string& out, Buffer buffer) {
    Prepare(out, in.size(), buffer);
    const std::size_t length = encoding_rs_gbk_decode(in.data(), in.size(), out.data(), out.size());
    if (length == static_cast<std::size_t>(-1)) return false;
    out.resize(length);
    return true;
}
#endif

// Fresh takes the returned string by assignment; Reused hands the existing buffer to the
// output-parameter form. Success is inferred: either a non-empty result, or an empty result from
// empty input.
bool OursEncode(const std::u16string& in, std::string& out, Buffer buffer) {
    if (buffer == Buffer::Fresh) {
        out = tavo::text::WideToNarrow(in);
    } else {
        tavo::text::WideToNarrow(in, out);
    }
    return !out.empty() || in.empty();
}

bool OursDecode(const std::string& in, std::u16string& out, Buffer buffer) {
    if (buffer == Buffer::Fresh) {
        out = tavo::text::NarrowToWide(in);
    } else {
        tavo::text::NarrowToWide(in, out);
    }
    return !out.empty() || in.empty();
}

// The texts, made once each.
enum class Text { Mixed, Ascii };

// Texts are made on first use and cached by kind and length, so registration builds nothing and
// each large text is made once for all its benchmarks; references into the std::map stay valid as
// entries are added.
const std::u16string& WideText(Text text, std::size_t units) {
    static std::map<std::pair<Text, std::size_t>, std::u16string> made;
    auto& entry = made[{text, units}];
    if (entry.empty()) entry = text == Text::Mixed ? MixedText(units) : AsciiText(units);
    return entry;
}

// The narrow text is our own encoding of the wide one, so every decoder gets exactly the bytes our
// encoder produces.
const std::string& NarrowText(Text text, std::size_t units) {
    static std::map<std::pair<Text, std::size_t>, std::string> made;
    auto& entry = made[{text, units}];
    if (entry.empty()) entry = tavo::text::WideToNarrow(WideText(text, units));
    return entry;
}

// Times convert on the text after checking its result against ours.
template <typename In, typename Out>
void RunConversion(benchmark::State& state, const In& in, bool (*convert)(const In&, Out&, Buffer),
                   bool (*ours)(const In&, Out&, Buffer), Buffer buffer) {
    Out expected;
    Out out;
    // Both conversions run on fresh buffers before any timing, and a failure or any difference
    // skips the benchmark, so only peers that match ours get a figure; for ours this check passes
    // unless it fails.
    if (!ours(in, expected, Buffer::Fresh) || !convert(in, out, Buffer::Fresh) || out != expected) {
        state.SkipWithError("the result differs from ours");
        return;
    }
    // Once untimed, so that a reused buffer is in place and warm.
    convert(in, out, buffer);
    for (auto _ : state) {
        convert(in, out, buffer);
        benchmark::DoNotOptimize(out.data());
        // The clobber stops the compiler from dropping or merging conversions whose output is
        // never read.
        benchmark::ClobberMemory();
    }
    // Throughput counts input bytes: 8 Mi wide units count as 16 MiB per iteration, while a narrow
    // input counts one byte per char.
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * in.size() * sizeof(typename In::value_type)));
    state.counters["units"] = static_cast<double>(in.size());
}

// Copies the result's bytes into a reused buffer: what no conversion beats.
template <typename Out>
void RunCopy(benchmark::State& state, const Out& result) {
    // The buffer is made before the loop, so only the copy is timed; unlike the conversions,
    // throughput here counts the result's bytes.
    Out out(result.size(), typename Out::value_type{});
    for (auto _ : state) {
        std::memcpy(out.data(), result.data(), result.size() * sizeof(typename Out::value_type));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * result.size() *
                                                 sizeof(typename Out::value_type)));
}

// One converter family: an encoder to code page 936 and a decoder from it.
struct Peer {
    const char* name;
    bool (*encode)(const std::u16string&, std::string&, Buffer);
    bool (*decode)(const std::string&, std::u16string&, Buffer);
};

// encoding_rs joins only in builds that define TAVO_BENCH_ENCODING_RS; ours comes first and is
// also checked against itself.
const std::vector<Peer>& Peers() {
    static const std::vector<Peer> peers = {
        {"ours", OursEncode, OursDecode},
        {"icu", IcuEncode, IcuDecode},
        {"iconv", IconvEncode, IconvDecode},
#if TAVO_BENCH_ENCODING_RS
        {"encoding_rs", EncodingRsEncode, EncodingRsDecode},
#endif
    };
    return peers;
}

// Names read by bench/run: conversion/TEXT/SIZE/DIRECTION/PEER/BUFFER.
enum class Buffers { FreshAndReused, Reused };

// For each peer and each chosen buffer mode, both directions are registered, such as
// conversion/mixed/16MiB/to936/icu/reused; Buffers::Reused drops the fresh pair, and two copy
// benchmarks close the set.
void RegisterConversions(Text text, const char* textName, std::size_t units, const char* sizeName,
                         Buffers buffers) {
    for (const Peer& peer : Peers()) {
        for (const Buffer buffer : {Buffer::Fresh, Buffer::Reused}) {
            if (buffer == Buffer::Fresh && buffers == Buffers::Reused) continue;
            const std::string suffix =
                std::string(peer.name) + (buffer == Buffer::Fresh ? "/fresh" : "/reused");
            const std::string base = std::string("conversion/") + textName + "/" + sizeName;
            benchmark::RegisterBenchmark(
                (base + "/to936/" + suffix).c_str(), [=](benchmark::State& state) {
                    RunConversion(state, WideText(text, units), peer.encode, OursEncode, buffer);
                });
            benchmark::RegisterBenchmark(
                (base + "/from936/" + suffix).c_str(), [=](benchmark::State& state) {
                    RunConversion(state, NarrowText(text, units), peer.decode, OursDecode, buffer);
                });
        }
    }
    const std::string base = std::string("conversion/") + textName + "/" + sizeName;
    benchmark::RegisterBenchmark(
        (base + "/to936/copy/reused").c_str(),
        [=](benchmark::State& state) { RunCopy(state, NarrowText(text, units)); });
    benchmark::RegisterBenchmark(
        (base + "/from936/copy/reused").c_str(),
        [=](benchmark::State& state) { RunCopy(state, WideText(text, units)); });
}

// The styled writer and JsonCpp's on the same request documents.
Json::Value Request(std::size_t bigMember) {
    Json::Value document(Json::objectValue);
    // All fourteen members hold the same 24-unit mixed text in narrow form.
    const std::string member = tavo::text::WideToNarrow(MixedText(24));
    for (const char* key : {"organizationNo", "merchantId", "terminalId", "operId", "devKey",
                            "paymentAmount", "orderAmount", "paymentCode", "payType", "orderTitle",
                            "userOrderNo", "discountComment", "attachment", "merchantTradeSN"}) {
        document[key] = member;
    }
    // With bigMember set, orderTitle becomes that many units of ASCII at one byte each, so
    // request-1MiB carries a 1 MiB member.
    if (bigMember != 0) document["orderTitle"] = tavo::text::WideToNarrow(AsciiText(bigMember));
    return document;
}

void RegisterWriters() {
    for (const auto& [name, bigMember] :
         {std::pair<const char*, std::size_t>{"request", 0}, {"request-1MiB", kMiB}}) {
        // The pair's size is copied into a plain variable so that each lambda can capture it by
        // value.
        const std::size_t big = bigMember;
        benchmark::RegisterBenchmark(
            (std::string("writer/") + name + "/ours").c_str(), [big](benchmark::State& state) {
                // The document is built before the loop, so only the writing is timed.
                const Json::Value document = Request(big);
                for (auto _ : state)
                    benchmark::DoNotOptimize(tavo::request::ToStyledString(document));
            });
        benchmark::RegisterBenchmark((std::string("writer/") + name + "/jsoncpp").c_str(),
                                     [big](benchmark::State& state) {
                                         const Json::Value document = Request(big);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
                                         // JsonCpp marks StyledWriter deprecated, hence the
                                         // suppressed warning; one writer serves every iteration.
                                         Json::StyledWriter writer;
#pragma GCC diagnostic pop
                                         for (auto _ : state)
                                             benchmark::DoNotOptimize(writer.write(document));
                                     });
    }
}

// Constructing this namespace-scope object registers every benchmark during static initialisation,
// before the benchmark runner starts.
const struct Registration {
    Registration() {
        // 8 Mi UTF-16 units are 16 MiB, as the name says, while the ASCII case uses 16 Mi units.
        RegisterConversions(Text::Mixed, "mixed", 8 * kMiB, "16MiB", Buffers::FreshAndReused);
        RegisterConversions(Text::Ascii, "ascii", 16 * kMiB, "16Mi", Buffers::FreshAndReused);
        RegisterConversions(Text::Mixed, "member", 140, "200B", Buffers::FreshAndReused);
        // The sweep for the plot: 1 KiB to 64 MiB of UTF-16 mixed text.
        for (std::size_t bytes = kKiB; bytes <= 64 * kMiB; bytes *= 16) {
            // The loop gives 1 KiB, 16 KiB, 256 KiB, 4 MiB and 64 MiB, and stops because the next
            // step, 1 GiB, passes the limit; sizes of 1 MiB and up are named in MiB.
            const std::string size = bytes >= kMiB ? std::to_string(bytes / kMiB) + "MiB"
                                                   : std::to_string(bytes / kKiB) + "KiB";
            // Half the byte size gives the length in UTF-16 units; only reused buffers are run,
            // which keeps allocation out of the curve.
            RegisterConversions(Text::Mixed, "sweep", bytes / 2, size.c_str(), Buffers::Reused);
        }
        RegisterWriters();
    }
} kRegistration;

}  // namespace
