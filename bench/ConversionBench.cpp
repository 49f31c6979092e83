// Throughput of the code page 936 conversions on large texts, beside ICU's
// converter for the same code page as a yardstick, and of the styled writer
// on a typical request.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include "StyledWriter.h"
#include "TextConversion.h"

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// Mixed text: ASCII, two-byte characters and a backslash, as in order texts.
std::u16string MixedText(std::size_t units) {
    const std::u16string pattern = u"null订单\\//\\ 2017071375200299 付款金额：";
    std::u16string text;
    text.reserve(units);
    while (text.size() < units) text += pattern;
    text.resize(units);
    return text;
}

void WideToNarrow64MiB(benchmark::State& state) {
    const std::u16string wide = MixedText(64 * kMiB / 2);
    for (auto _ : state) benchmark::DoNotOptimize(tavo::text::WideToNarrow(wide));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(wide.size() * 2));
}
BENCHMARK(WideToNarrow64MiB)->Unit(benchmark::kMillisecond);

void NarrowToWide64MiB(benchmark::State& state) {
    // 40 Mi code units of the mixed text come to about 64 MiB of code page 936.
    const std::string narrow = tavo::text::WideToNarrow(MixedText(40 * kMiB));
    for (auto _ : state) benchmark::DoNotOptimize(tavo::text::NarrowToWide(narrow));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(narrow.size()));
}
BENCHMARK(NarrowToWide64MiB)->Unit(benchmark::kMillisecond);

// ICU converting the same texts, with a converter opened once and, like the
// functions above, a fresh result buffer per call: at these sizes the cost of
// touching new pages is a large part of the whole.
UConverter* IcuConverter() {
    static UConverter* converter = [] {
        UErrorCode status = U_ZERO_ERROR;
        return ucnv_open("windows-936-2000", &status);
    }();
    return converter;
}

void IcuFromUnicode64MiB(benchmark::State& state) {
    const std::u16string wide = MixedText(64 * kMiB / 2);
    for (auto _ : state) {
        std::string narrow(wide.size() * 2, '\0');
        UErrorCode status = U_ZERO_ERROR;
        benchmark::DoNotOptimize(ucnv_fromUChars(IcuConverter(), narrow.data(),
                                                 static_cast<int32_t>(narrow.size()),
                                                 reinterpret_cast<const UChar*>(wide.data()),
                                                 static_cast<int32_t>(wide.size()), &status));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(wide.size() * 2));
}
BENCHMARK(IcuFromUnicode64MiB)->Unit(benchmark::kMillisecond);

void IcuToUnicode64MiB(benchmark::State& state) {
    const std::string narrow = tavo::text::WideToNarrow(MixedText(40 * kMiB));
    for (auto _ : state) {
        std::u16string wide(narrow.size(), u'\0');
        UErrorCode status = U_ZERO_ERROR;
        benchmark::DoNotOptimize(ucnv_toUChars(IcuConverter(),
                                               reinterpret_cast<UChar*>(wide.data()),
                                               static_cast<int32_t>(wide.size()), narrow.data(),
                                               static_cast<int32_t>(narrow.size()), &status));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(narrow.size()));
}
BENCHMARK(IcuToUnicode64MiB)->Unit(benchmark::kMillisecond);

void StyledRequest(benchmark::State& state) {
    Json::Value document(Json::objectValue);
    for (const char* key : {"organizationNo", "merchantId", "terminalId", "operId", "devKey",
                            "paymentAmount", "orderAmount", "paymentCode", "payType", "orderTitle",
                            "userOrderNo", "discountComment", "attachment", "merchantTradeSN"}) {
        document[key] = tavo::text::WideToNarrow(MixedText(64));
    }
    for (auto _ : state) benchmark::DoNotOptimize(tavo::request::ToStyledString(document));
}
BENCHMARK(StyledRequest);

}  // namespace
