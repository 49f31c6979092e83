// Throughput of the code page 936 conversions on large texts, and of the
// styled writer on a typical request.
#include <benchmark/benchmark.h>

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
