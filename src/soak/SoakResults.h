// Everything a soak run found, in one value: the samples of the host, the
// latencies of each entry, the faults and the verdicts. The reports are
// written from it alone, and a page can draw its charts from it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "EntryPoints.h"
#include "ProcessSample.h"

namespace tavo::soak {

// One look at the host between two presses.
struct HostSample {
    std::uint64_t press = 0;  // presses done when it was taken
    double seconds = 0;       // since the run began
    int host = 0;             // which host: 1 for the first, one more after each fault
    ProcessSample figures;
    std::optional<ProcessSample> runner;  // the runner's own, where it could be read
};

// The median latency of a block of consecutive presses of one entry, the
// series a slowdown is judged on.
struct LatencyBlock {
    std::uint64_t firstPress = 0;
    double medianMicros = 0;
};

struct EntryLatency {
    paylib::Entry entry = paylib::Entry::getVersion;
    std::uint64_t presses = 0;  // every press of it
    // Of the presses after the warm-up.
    std::uint64_t count = 0;
    double medianMicros = 0;
    double p95Micros = 0;
    double p99Micros = 0;
    double maxMicros = 0;
    std::vector<LatencyBlock> blocks;
};

// A press whose call did not come back: the library crashed, ended its host
// or ran out of time, or the host ended between two calls.
struct Fault {
    std::uint64_t press = 0;  // counted from 1
    paylib::Entry entry = paylib::Entry::getVersion;
    std::string words;
};

enum class VerdictResult { Passed, Failed, NotJudged };

struct Verdict {
    std::string name;  // "memory", "handles", "threads", "slowdown getVersion", "faults"
    VerdictResult result = VerdictResult::NotJudged;
    double figure = 0;
    std::string unit;    // of the figure: "bytes per press", "per 1000 presses", "times", ...
    std::string detail;  // the figure's evidence and the threshold, one line
    // A failed fault verdict means the library crashed or hung, not that a
    // measure went past its threshold.
    bool isFault = false;
};

// The first presses of each host are left out of every verdict: a library
// fills its caches, opens its log and starts its workers at its first calls,
// and an allocator takes its first arenas then. A hundred presses cover what
// the stand-in and the test libraries do once; a run is never judged on less
// than four fifths of itself, so a short run's warm-up is a fifth of it.
inline constexpr std::uint64_t kDefaultWarmUpPresses = 100;

// A leak is more than 512 bytes per press, or more than 8 MiB over the run.
// Memory moves in 4 KiB pages and an allocator grows its heap in steps of
// 128 KiB: between two samples a hundred presses apart that is noise of up
// to 40 bytes a press. A library may also fill a cache of bounded size: the
// stand-in's database keeps up to 2 MiB of pages, which 10,000 presses of
// every command fill at 250 bytes a press. 512 bytes a press is clear of
// both and still flags, within 10,000 presses, a leak that costs a till
// paying 10,000 times a day 5 MiB a day; the total catches a smaller leak
// that a long run makes plain, above what a bounded cache holds.
inline constexpr double kDefaultLeakBytesPerPress = 512;
inline constexpr double kDefaultLeakBytes = 8.0 * 1024 * 1024;

// A slowdown is a median of the last tenth more than four times the
// first's. On a machine shared with other work, its load changing over a
// run, and with a database's write-ahead log growing and checkpointed, the
// stand-in's quickest entries (under a tenth of a millisecond) moved by up
// to twice over 10,000 presses; a library whose time quadruples has a cost
// that grows with its calls.
inline constexpr double kDefaultSlowdownFactor = 4;

// Handles or threads grow steadily when the fitted line rises by 3 or more
// over the judged presses. A library that opens one file or starts one
// worker late adds a single step, which the robust fit keeps below 2.
inline constexpr std::uint64_t kDefaultSteadyGrowth = 3;

// The thresholds a run was judged by; docs/soak.md gives the same reasons.
struct SoakThresholds {
    std::uint64_t warmUpPresses = kDefaultWarmUpPresses;
    double leakBytesPerPress = kDefaultLeakBytesPerPress;
    double leakBytes = kDefaultLeakBytes;
    double slowdownFactor = kDefaultSlowdownFactor;
    std::uint64_t steadyGrowth = kDefaultSteadyGrowth;
};

struct SoakResults {
    std::uint64_t presses = 0;
    std::uint64_t rounds = 0;  // times the commands or scenarios were gone through
    double seconds = 0;
    std::uint64_t warmUpPresses = 0;  // as applied to this run (never over a fifth of it)
    int hosts = 0;                    // hosts started
    // The press after which each host began (0 for the first): a host's own
    // warm-up counts from there.
    std::vector<std::uint64_t> hostStarts;
    // Every fault is counted; the first hundred are kept as examples.
    std::uint64_t faultCount = 0;
    std::vector<Fault> faults;
    std::vector<HostSample> samples;
    std::vector<EntryLatency> latencies;  // in the order the entries were first pressed
    SoakThresholds thresholds;
    std::vector<Verdict> verdicts;
};

// Whether any verdict failed on a measure, and whether the library faulted.
[[nodiscard]] bool AnyMeasureFailed(const SoakResults& results);
[[nodiscard]] bool AnyFault(const SoakResults& results);

}  // namespace tavo::soak
