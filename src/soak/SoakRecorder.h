// Gathers a soak run as it goes: each press's entry, latency and fault, and
// the samples of the host taken between presses, at least every
// kSampleEveryPresses presses and every second.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "SoakResults.h"
#include "Statistics.h"

namespace tavo::soak {

// Samples are taken at least this often, in presses; a long run keeps at
// most kKeptSamples of them, every other one let go (and the interval
// doubled) each time it would keep more, so that the runner's memory stays
// flat however many presses it makes.
inline constexpr std::uint64_t kSampleEveryPresses = 100;
inline constexpr std::size_t kKeptSamples = 1024;

class SoakRecorder {
  public:
    using Clock = std::chrono::steady_clock;
    // The running host's process number, when one runs.
    using HostLookup = std::function<std::optional<long long>()>;
    // How a process is sampled: the host's by number, the runner's own.
    using HostSampler = std::function<std::optional<ProcessSample>(long long)>;
    using SelfSampler = std::function<std::optional<ProcessSample>()>;

    // warmUpPresses: the presses whose latencies are left out of the
    // percentiles.
    SoakRecorder(HostLookup host, std::uint64_t warmUpPresses,
                 HostSampler sampleHost = SampleProcess,
                 SelfSampler sampleSelf = SampleThisProcess);

    // After each call of the library. words is what happened to a call that
    // did not come back, or to a host that ended since the call before.
    void pressed(paylib::Entry entry, std::chrono::nanoseconds latency, std::string_view words);
    // Before pressed, when the host had ended on its own since the call
    // before: a fault found at this press, which went to a host started anew.
    void endedBefore(paylib::Entry entry, std::string_view words);

    // After pressed, when what followed the press (a concurrency drill)
    // crashed or hung: a fault of this press; the next goes to a new host.
    void faulted(paylib::Entry entry, std::string_view words);

    [[nodiscard]] std::uint64_t presses() const { return m_presses; }
    [[nodiscard]] double seconds() const;
    [[nodiscard]] const std::optional<HostSample>& lastSample() const { return m_lastSample; }
    // Of every press that came back.
    [[nodiscard]] std::chrono::nanoseconds p95() const { return m_all.quantile(0.95); }

    // The results so far, latencies summed up and a last sample taken; the
    // verdicts are SoakVerdicts.h's to give.
    [[nodiscard]] SoakResults finish(std::uint64_t rounds);

  private:
    struct EntryState {
        bool pressed = false;
        std::uint64_t presses = 0;
        LatencyHistogram judged;
        std::vector<double> block;  // microseconds of the block being filled
        std::uint64_t blockFirst = 0;
        std::uint64_t blockSize = 8;
        std::vector<LatencyBlock> blocks;
    };

    void fault(std::uint64_t press, paylib::Entry entry, std::string_view words);
    void sample(Clock::time_point now);
    void addBlock(EntryState& state);

    HostLookup m_host;
    HostSampler m_sampleHost;
    SelfSampler m_sampleSelf;
    std::uint64_t m_warmUp;
    Clock::time_point m_start = Clock::now();
    Clock::time_point m_lastSampleTime = m_start;
    std::uint64_t m_lastSamplePress = 0;
    std::uint64_t m_sampleEvery = kSampleEveryPresses;
    std::uint64_t m_presses = 0;
    bool m_hostRestarting = false;  // the next press starts a host anew
    std::uint64_t m_lastFaultPress = 0;
    std::optional<long long> m_lastHostId;
    int m_hostNumber = 0;
    std::optional<HostSample> m_lastSample;
    LatencyHistogram m_all;
    std::array<EntryState, paylib::kEntries.size()> m_entries{};
    std::vector<paylib::Entry> m_order;
    SoakResults m_results;
};

}  // namespace tavo::soak
