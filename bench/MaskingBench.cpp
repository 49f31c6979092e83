// Masking cost on a large answer: with no secret in it, with secrets in it,
// beside a plain copy of the text as the yardstick; and a request's secret
// members, located by key.
#include <benchmark/benchmark.h>

#include "SecretMasker.h"

namespace {

// 8 Mi UTF-16 units, so each answer is 16 MiB of wide text.
constexpr std::size_t kUnits = 8 * 1024 * 1024;
// These are the two secrets to mask; the answers carry only the second, while the request carries
// both.
const tavo::record::SecretTexts kSecrets{u"A7DCD86F784C747BD266C81D2DA9F223", u"908172"};

// Repeats one JSON-like line with a CJK title and escaped slashes until the text reaches kUnits;
// with secrets, the second secret follows the line each time the length has just crossed a
// multiple of 4096.
std::u16string Answer(bool withSecrets) {
    const std::u16string line = u"   \"orderTitle\" : \"订单 2017071375200299 null\\\\//\",\n";
    std::u16string text;
    text.reserve(kUnits + line.size());
    while (text.size() < kUnits) {
        text += line;
        if (withSecrets && text.size() % 4096 < line.size()) text += u"908172";
    }
    return text;
}

// Copying the whole answer gives the yardstick that the masking figures are read against.
void CopyAnswer(benchmark::State& state) {
    const std::u16string answer = Answer(false);
    for (auto _ : state) benchmark::DoNotOptimize(std::u16string(answer));
}
BENCHMARK(CopyAnswer)->Unit(benchmark::kMillisecond);

void MaskAnswerWithoutSecrets(benchmark::State& state) {
    const std::u16string answer = Answer(false);
    const tavo::record::SecretMasker masker(kSecrets, tavo::record::SecretDisplay::Masked);
    for (auto _ : state) benchmark::DoNotOptimize(masker.maskWide(answer));
}
BENCHMARK(MaskAnswerWithoutSecrets)->Unit(benchmark::kMillisecond);

void MaskAnswerWithSecrets(benchmark::State& state) {
    const std::u16string answer = Answer(true);
    const tavo::record::SecretMasker masker(kSecrets, tavo::record::SecretDisplay::Masked);
    for (auto _ : state) benchmark::DoNotOptimize(masker.maskWide(answer));
}
BENCHMARK(MaskAnswerWithSecrets)->Unit(benchmark::kMillisecond);

void MaskRequestMembers(benchmark::State& state) {
    // A 4096-character attachment comes before the two secret members, so finding them by key
    // means passing over it.
    std::string request = "{\n   \"attachment\" : \"" + std::string(4096, 'x') +
                          "\",\n   \"devKey\" : \"A7DCD86F784C747BD266C81D2DA9F223\",\n"
                          "   \"paymentCode\" : \"908172\"\n}\n";
    const tavo::record::SecretMasker masker(kSecrets, tavo::record::SecretDisplay::Masked);
    for (auto _ : state) benchmark::DoNotOptimize(masker.maskRequest(request));
}
BENCHMARK(MaskRequestMembers)->Unit(benchmark::kMicrosecond);

}  // namespace
