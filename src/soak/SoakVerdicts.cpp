// Judging a soak run from its samples, latency blocks and faults.
#include "SoakVerdicts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "FigureText.h"
#include "Statistics.h"

namespace tavo::soak {

namespace {

// The samples a verdict is judged on: those of each host after its own warm-up.
struct Judged {
    // These point into results.samples. They stay valid while Judge runs, because Judge only
    // appends to results.verdicts and never touches the samples.
    std::vector<const HostSample*> samples;
    double span = 0;  // presses between the first and last judged sample of each host, summed
};

// A sample is judged once its press reaches its host's start plus the warm-up. With hostStarts {0,
// 5000} and a warm-up of 100, host 2's sample at press 5050 is skipped and its sample at 5100 is
// kept. span adds up each host's own first-to-last range. With host 1 judged from 100 to 4900 and
// host 2 from 5100 to 10000, span is 4800 + 4900 = 9700, and the unsampled gap between hosts is
// not counted.
Judged JudgedSamples(const SoakResults& results) {
    Judged judged;
    std::map<int, std::pair<std::uint64_t, std::uint64_t>> extent;
    for (const HostSample& sample : results.samples) {
        // Host numbers count from 1. A number with no entry in hostStarts counts from press 0;
        // this includes 0, which wraps to the largest size_t.
        const std::size_t host = static_cast<std::size_t>(sample.host) - 1;
        const std::uint64_t start = host < results.hostStarts.size() ? results.hostStarts[host] : 0;
        if (sample.press < start + results.warmUpPresses) continue;
        judged.samples.push_back(&sample);
        // try_emplace stores the press as both the minimum and the maximum when the host is first
        // seen; the next two lines then widen that range.
        auto [it, added] = extent.try_emplace(sample.host, sample.press, sample.press);
        it->second.first = std::min(it->second.first, sample.press);
        it->second.second = std::max(it->second.second, sample.press);
    }
    for (const auto& [host, range] : extent)
        judged.span += static_cast<double>(range.second - range.first);
    return judged;
}

// The slope of one figure over the judged samples, or why there is none.
template <typename Figure>
std::optional<double> Slope(const Judged& judged, Figure figure) {
    // The group is the host, so the fit only pairs samples taken within one host. A restarted host
    // begins again from fresh figures.
    std::vector<SeriesPoint> points;
    for (const HostSample* sample : judged.samples) {
        points.push_back({static_cast<double>(sample->press), figure(*sample), sample->host});
    }
    return TheilSenSlope(points);
}

std::string TooFew(const Judged& judged) {
    return "too few samples after the warm-up to judge: " + std::to_string(judged.samples.size()) +
           " (at least " + std::to_string(kLeastSamples) + " are needed)";
}

// Takes the first and last judged samples in stored order. With several hosts, the range runs from
// the first host's first judged press to the last host's last one.
std::string Range(const Judged& judged) {
    return "presses " + std::to_string(judged.samples.front()->press) + " to " +
           std::to_string(judged.samples.back()->press);
}

// A failed memory verdict whose run also grew its threads says so: each
// thread holds its stack and its own blocks, so the threads may explain the
// growth (a thread costs some kilobytes on Windows and Linux, a whole
// committed stack under Wine); the figure is the host's whole growth still,
// as that is the memory a till loses.
std::string ThreadsNote(const Verdict& memory, const Verdict& threads, double span) {
    // Added only when both memory and threads failed and the threads grew. The KiB per thread is
    // the total growth spread over the new threads. For example, 600 bytes a press over a span of
    // 10000 gives 6,000,000 bytes; divided among 4 threads, that is about 1465 KiB each.
    if (memory.result != VerdictResult::Failed || threads.result != VerdictResult::Failed ||
        threads.figure <= 0) {
        return {};
    }
    return "; the threads grew by " + Fixed(threads.figure, 1) +
           " as well, which explain it if each holds " +
           Fixed(memory.figure * span / threads.figure / 1024, 0) + " KiB";
}

Verdict MemoryVerdict(const SoakResults& results, const Judged& judged) {
    Verdict verdict{"memory", VerdictResult::NotJudged, 0, "bytes per press", {}};
    // The kLeastSamples check counts the judged samples of every host together. Even past that
    // check, TheilSenSlope gives nothing when no two samples of one host differ in press.
    const auto slope =
        judged.samples.size() >= kLeastSamples
            ? Slope(judged,
                    [](const HostSample& s) { return static_cast<double>(s.figures.privateBytes); })
            : std::nullopt;
    if (!slope) {
        verdict.detail = TooFew(judged);
        return verdict;
    }
    const SoakThresholds& limits = results.thresholds;
    const double total = *slope * judged.span;
    verdict.figure = *slope;
    // Either limit fails the verdict. A slope of 300 bytes a press passes the per-press limit, but
    // over a span of 40000 it totals 12,000,000 bytes. That is above 8 MiB (8,388,608), so the run
    // fails.
    verdict.result = *slope > limits.leakBytesPerPress || total > limits.leakBytes
                         ? VerdictResult::Failed
                         : VerdictResult::Passed;
    verdict.detail =
        "private memory grew " + Fixed(*slope, 1) + " bytes per press (" + Mebibytes(total) +
        " in all; Theil-Sen over " + std::to_string(judged.samples.size()) + " samples, " +
        Range(judged) + ", from " +
        Mebibytes(static_cast<double>(judged.samples.front()->figures.privateBytes)) + " to " +
        Mebibytes(static_cast<double>(judged.samples.back()->figures.privateBytes)) +
        "); a leak is more than " + Fixed(limits.leakBytesPerPress, 0) + " bytes per press or " +
        Mebibytes(limits.leakBytes) + " in all";
    return verdict;
}

// figure is a pointer to a member of ProcessSample, so the same code judges threads and handles.
// The name is used as the unit as well.
Verdict GrowthVerdict(const SoakResults& results, const Judged& judged, const char* name,
                      std::uint64_t ProcessSample::*figure) {
    Verdict verdict{name, VerdictResult::NotJudged, 0, name, {}};
    const auto slope = judged.samples.size() >= kLeastSamples
                           ? Slope(judged,
                                   [figure](const HostSample& s) {
                                       return static_cast<double>(s.figures.*figure);
                                   })
                           : std::nullopt;
    if (!slope) {
        verdict.detail = TooFew(judged);
        return verdict;
    }
    // The handle check runs after the fit. If any judged sample lacked a handle count, the verdict
    // stays not judged rather than trusting zeros.
    if (figure == &ProcessSample::handles &&
        std::any_of(judged.samples.begin(), judged.samples.end(),
                    [](const HostSample* s) { return !s->figures.handlesCounted; })) {
        verdict.detail = "unavailable: the system gives no count of the host's handles";
        return verdict;
    }
    const double growth = *slope * judged.span;
    const auto steady = static_cast<double>(results.thresholds.steadyGrowth);
    verdict.figure = growth;
    // The comparison is inclusive, unlike the memory limits. A slope of 0.0004 over a span of 9700
    // gives 3.88, which is at least 3, so it fails.
    verdict.result = growth >= steady ? VerdictResult::Failed : VerdictResult::Passed;
    verdict.detail = std::string(name) + " grew by " + Fixed(growth, 1) + " (" +
                     Fixed(*slope * 1000, 2) + " per 1000 presses; Theil-Sen over " +
                     std::to_string(judged.samples.size()) + " samples, " + Range(judged) +
                     ", from " + std::to_string(judged.samples.front()->figures.*figure) + " to " +
                     std::to_string(judged.samples.back()->figures.*figure) +
                     "); steady growth is " + std::to_string(results.thresholds.steadyGrowth) +
                     " or more";
    return verdict;
}

// Compares the median of the first tenth of the blocks with the median of the last tenth. Only
// blocks starting after the run's warm-up count, and that warm-up is counted from press 0, not
// from each host's start.
Verdict SlowdownVerdict(const SoakResults& results, const EntryLatency& latency) {
    const std::string entry(paylib::InfoOf(latency.entry).name);
    Verdict verdict{"slowdown " + entry, VerdictResult::NotJudged, 0, "times", {}};
    std::vector<double> medians;
    for (const LatencyBlock& block : latency.blocks) {
        if (block.firstPress > results.warmUpPresses) medians.push_back(block.medianMicros);
    }
    if (medians.size() < kLeastBlocks) {
        verdict.detail =
            "too few presses after the warm-up to judge: " + std::to_string(medians.size()) +
            " blocks (at least " + std::to_string(kLeastBlocks) + " are needed)";
        return verdict;
    }
    // The tenth is at least one block. With 25 blocks it is 2, so the first two block medians are
    // compared with the last two.
    const std::size_t tenth = std::max<std::size_t>(1, medians.size() / 10);
    const double first =
        Median({medians.begin(), medians.begin() + static_cast<std::ptrdiff_t>(tenth)}).value_or(0);
    const double last =
        Median({medians.end() - static_cast<std::ptrdiff_t>(tenth), medians.end()}).value_or(0);
    // A first median of zero yields a figure of 1, which passes rather than dividing by zero.
    verdict.figure = first > 0 ? last / first : 1;
    verdict.result = verdict.figure > results.thresholds.slowdownFactor ? VerdictResult::Failed
                                                                        : VerdictResult::Passed;
    verdict.detail = "the median of the last tenth is " + Fixed(last / 1000, 3) + " ms, " +
                     Fixed(verdict.figure, 2) + " times the first tenth's " +
                     Fixed(first / 1000, 3) + " ms; a slowdown is more than " +
                     Fixed(results.thresholds.slowdownFactor, 2) + " times";
    return verdict;
}

// isFault keeps this verdict out of AnyMeasureFailed and makes the JUnit report an error. A
// nonzero faultCount requires at least one fault kept in results.faults, because front() is read.
Verdict FaultVerdict(const SoakResults& results) {
    Verdict verdict{
        "faults", VerdictResult::Passed, static_cast<double>(results.faultCount), "faults", {}};
    verdict.isFault = true;
    if (results.faultCount == 0) {
        verdict.detail = "no press crashed, ended the host or ran out of time";
        return verdict;
    }
    const Fault& first = results.faults.front();
    verdict.result = VerdictResult::Failed;
    verdict.detail = std::to_string(results.faultCount) + " of " + std::to_string(results.presses) +
                     " presses faulted; the first, press " + std::to_string(first.press) + " (" +
                     std::string(paylib::InfoOf(first.entry).name) + "): " + first.words;
    return verdict;
}

}  // namespace

// A planned run caps the warm-up at a fifth of its presses: 100 with 300 planned gives 60. An
// unknown plan leaves 100 as it is.
std::uint64_t WarmUpFor(std::uint64_t warmUpPresses, std::optional<std::uint64_t> plannedPresses) {
    if (!plannedPresses) return warmUpPresses;
    return std::min(warmUpPresses, *plannedPresses / 5);
}

// threads is judged before memory is pushed, because memory's detail quotes it. The stored order
// is still memory, handles, threads, one slowdown per entry, then faults. Judge appends, so
// calling it twice doubles the verdicts.
void Judge(SoakResults& results) {
    const Judged judged = JudgedSamples(results);
    Verdict memory = MemoryVerdict(results, judged);
    Verdict threads = GrowthVerdict(results, judged, "threads", &ProcessSample::threads);
    memory.detail += ThreadsNote(memory, threads, judged.span);
    results.verdicts.push_back(std::move(memory));
    results.verdicts.push_back(GrowthVerdict(results, judged, "handles", &ProcessSample::handles));
    results.verdicts.push_back(std::move(threads));
    for (const EntryLatency& latency : results.latencies)
        results.verdicts.push_back(SlowdownVerdict(results, latency));
    results.verdicts.push_back(FaultVerdict(results));
}

// Fault verdicts are left out here, so a run that only crashed reports no measure failure.
bool AnyMeasureFailed(const SoakResults& results) {
    return std::any_of(results.verdicts.begin(), results.verdicts.end(), [](const Verdict& v) {
        return !v.isFault && v.result == VerdictResult::Failed;
    });
}

// Reads the count, not the verdicts, so it answers the same before Judge has run.
bool AnyFault(const SoakResults& results) { return results.faultCount > 0; }

}  // namespace tavo::soak
