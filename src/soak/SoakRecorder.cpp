// Recording presses and samples, with the series thinned as a run grows.
#include "SoakRecorder.h"

#include <algorithm>

namespace tavo::soak {

namespace {

// A long run keeps at most this many latency blocks of an entry, two
// neighbours merged into one (and the block size doubled) when it would keep more.
constexpr std::size_t kKeptBlocks = 512;

// The first hundred faults are kept as examples; a library that crashes at
// every press does not fill the runner's memory with the same words.
constexpr std::size_t kKeptFaults = 100;

double Micros(std::chrono::nanoseconds latency) {
    return static_cast<double>(latency.count()) / 1000.0;
}

template <typename Item, typename Merge>
void Halve(std::vector<Item>& items, Merge merge) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); i += 2) {
        items[kept++] = i + 1 < items.size() ? merge(items[i], items[i + 1]) : items[i];
    }
    items.resize(kept);
}

}  // namespace

SoakRecorder::SoakRecorder(HostLookup host, std::uint64_t warmUpPresses, HostSampler sampleHost,
                           SelfSampler sampleSelf)
    : m_host(std::move(host)),
      m_sampleHost(std::move(sampleHost)),
      m_sampleSelf(std::move(sampleSelf)),
      m_warmUp(warmUpPresses) {
    // The series' storage is taken, and touched, whole at the start: the
    // runner's own footprint is then flat from the first press instead of
    // growing to its bound over the first hundred thousand.
    m_results.samples.resize(kKeptSamples + 1);
    m_results.samples.clear();
}

double SoakRecorder::seconds() const {
    return std::chrono::duration<double>(Clock::now() - m_start).count();
}

void SoakRecorder::pressed(paylib::Entry entry, std::chrono::nanoseconds latency,
                           std::string_view words) {
    ++m_presses;
    EntryState& state = m_entries[static_cast<std::size_t>(entry)];
    if (!state.pressed) {
        state.pressed = true;
        m_order.push_back(entry);
        state.blocks.resize(kKeptBlocks + 1);
        state.blocks.clear();
    }
    ++state.presses;
    if (!words.empty()) {
        fault(m_presses, entry, words);
    } else if (m_hostRestarting) {
        // The press that started a host anew took the start's time too.
        m_hostRestarting = false;
    } else {
        m_all.add(latency);
        if (m_presses > m_warmUp) state.judged.add(latency);
        if (state.block.empty()) state.blockFirst = m_presses;
        state.block.push_back(Micros(latency));
        if (state.block.size() >= state.blockSize) addBlock(state);
    }
    const Clock::time_point now = Clock::now();
    if (m_presses - m_lastSamplePress >= m_sampleEvery || m_presses == 1 ||
        now - m_lastSampleTime >= std::chrono::seconds(1)) {
        sample(now);
    }
}

void SoakRecorder::endedBefore(paylib::Entry entry, std::string_view words) {
    fault(m_presses + 1, entry, words);
}

void SoakRecorder::faulted(paylib::Entry entry, std::string_view words) {
    fault(m_presses, entry, words);
}

void SoakRecorder::fault(std::uint64_t press, paylib::Entry entry, std::string_view words) {
    ++m_results.faultCount;
    if (m_results.faults.size() < kKeptFaults)
        m_results.faults.push_back({press, entry, std::string(words)});
    m_hostRestarting = true;
    m_lastFaultPress = press;
}

void SoakRecorder::addBlock(EntryState& state) {
    state.blocks.push_back({state.blockFirst, Median(state.block).value_or(0)});
    state.block.clear();
    if (state.blocks.size() > kKeptBlocks) {
        Halve(state.blocks, [](const LatencyBlock& a, const LatencyBlock& b) {
            return LatencyBlock{a.firstPress, (a.medianMicros + b.medianMicros) / 2};
        });
        state.blockSize *= 2;
    }
}

void SoakRecorder::sample(Clock::time_point now) {
    m_lastSampleTime = now;
    m_lastSamplePress = m_presses;
    const std::optional<long long> id = m_host();
    if (!id) return;
    const std::optional<ProcessSample> figures = m_sampleHost(*id);
    if (!figures) return;
    if (id != m_lastHostId) {
        m_lastHostId = id;
        ++m_hostNumber;
        // A host started by the first press, or by the one after a fault.
        m_results.hostStarts.push_back(m_hostNumber == 1 ? 0 : m_lastFaultPress);
    }
    HostSample sample{m_presses, std::chrono::duration<double>(now - m_start).count(), m_hostNumber,
                      *figures, m_sampleSelf()};
    m_lastSample = sample;
    m_results.samples.push_back(sample);
    if (m_results.samples.size() > kKeptSamples) {
        Halve(m_results.samples, [](const HostSample& a, const HostSample&) { return a; });
        m_sampleEvery *= 2;
    }
}

SoakResults SoakRecorder::finish(std::uint64_t rounds) {
    sample(Clock::now());
    SoakResults results = m_results;
    results.presses = m_presses;
    results.rounds = rounds;
    results.seconds = seconds();
    results.warmUpPresses = m_warmUp;
    results.hosts = m_hostNumber;
    for (const paylib::Entry entry : m_order) {
        EntryState& state = m_entries[static_cast<std::size_t>(entry)];
        const LatencyHistogram& judged = state.judged;
        EntryLatency latency{entry,
                             state.presses,
                             judged.count(),
                             Micros(judged.quantile(0.5)),
                             Micros(judged.quantile(0.95)),
                             Micros(judged.quantile(0.99)),
                             Micros(judged.max()),
                             state.blocks};
        results.latencies.push_back(std::move(latency));
    }
    return results;
}

}  // namespace tavo::soak
