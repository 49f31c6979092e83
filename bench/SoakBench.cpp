// What a soak costs per press beyond the library's own time, against one
// bare call of the same entry inside the program: the form, the command's
// request and answer, the recorder and the watch, with the stand-in's
// getVersion and merchantScanPaySyncA called in-process so that no host
// round trip hides them. The counters give presses a second and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "Clock.h"
#include "CommandInfo.h"
#include "Console.h"
#include "DynamicPaymentLibrary.h"
#include "FormInitialisation.h"
#include "LibraryLoader.h"
#include "ProcessSample.h"
#include "SoakRecorder.h"
#include "Transcript.h"
#include "WatchedLibrary.h"

namespace {

using namespace tavo;
using SteadyClock = std::chrono::steady_clock;

// The library's own time, summed: the calls under the watch.
class TimedLibrary final : public paylib::PaymentLibrary {
  public:
    explicit TimedLibrary(paylib::PaymentLibrary& inner) : m_inner(inner) {}
    paylib::WideAnswer callWide(paylib::Entry entry, const paylib::WideChar* request) override {
        const auto start = SteadyClock::now();
        paylib::WideAnswer answer = m_inner.callWide(entry, request);
        m_spent += SteadyClock::now() - start;
        return answer;
    }
    paylib::NarrowAnswer callNarrow(paylib::Entry entry, const char* request) override {
        const auto start = SteadyClock::now();
        paylib::NarrowAnswer answer = m_inner.callNarrow(entry, request);
        m_spent += SteadyClock::now() - start;
        return answer;
    }
    SteadyClock::duration m_spent{};

  private:
    paylib::PaymentLibrary& m_inner;
};

paylib::DynamicPaymentLibrary& StandIn() {
    static const std::unique_ptr<paylib::LibraryLoader> loader = paylib::MakeSystemLoader();
    static paylib::DynamicPaymentLibrary library(TAVO_STANDIN_LIBRARY, *loader);
    return library;
}

const operations::CommandInfo& CommandNamed(std::string_view name) {
    const operations::CommandInfo* command = operations::FindCommandByCaption(name);
    if (command == nullptr) std::abort();
    return *command;
}

// One bare call, timed over many, in nanoseconds.
double BareCallNanos(paylib::Entry entry) {
    constexpr int kCalls = 20000;
    const auto start = SteadyClock::now();
    for (int i = 0; i < kCalls; ++i) {
        if (paylib::InfoOf(entry).width == paylib::TextWidth::Utf16) {
            benchmark::DoNotOptimize(StandIn().callWide(entry, nullptr).text);
        } else {
            benchmark::DoNotOptimize(StandIn().callNarrow(entry, nullptr).text);
        }
    }
    return std::chrono::duration<double, std::nano>(SteadyClock::now() - start).count() / kCalls;
}

void SoakPress(benchmark::State& state, std::string_view name) {
    const operations::CommandInfo& command = CommandNamed(name);
    const double bare = BareCallNanos(paylib::Entry::getVersion);
    TimedLibrary timed(StandIn());
    // The runner's own process stands for the host: sampling costs the same.
    soak::SoakRecorder recorder([] { return std::optional<long long>(1); }, 100,
                                [](long long) { return soak::SampleThisProcess(); });
    soak::WatchedLibrary watched(timed, recorder);
    request::SystemClock clock;
    record::TranscriptFile transcript;
    std::ostream discard(nullptr);
    scenario::Console console(watched, clock, record::SecretDisplay::Masked, transcript, discard,
                              discard);
    console.start(form::InitialFieldTexts{u"908172", u"A7C3E19B5D28F04A6B9E3C71D5F0824E"}, {});
    const auto start = SteadyClock::now();
    for (auto _ : state) {
        (void)console.press(command, std::nullopt, scenario::WarningsTo::StepReport);
    }
    const double total =
        std::chrono::duration<double, std::nano>(SteadyClock::now() - start).count();
    const double presses = static_cast<double>(state.iterations());
    const double beyond =
        (total - std::chrono::duration<double, std::nano>(timed.m_spent).count()) / presses;
    state.counters["pressesPerSecond"] = presses / (total / 1e9);
    state.counters["runnerNanosPerPress"] = beyond;
    state.counters["bareGetVersionNanos"] = bare;
    state.counters["runnerPerBareCall"] = beyond / bare;
}

BENCHMARK_CAPTURE(SoakPress, getVersion, "getVersion");
BENCHMARK_CAPTURE(SoakPress, merchantScanPaySyncA, "merchantScanPaySyncA");

}  // namespace
