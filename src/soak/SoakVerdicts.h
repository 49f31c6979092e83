// The verdicts on a soak run, each with its figure and its evidence.
#pragma once

#include "SoakResults.h"

namespace tavo::soak {

// The fewest judged samples (of one host) for a memory, handle or thread
// verdict, and the fewest latency blocks for a slowdown; a run with fewer is
// "not judged".
inline constexpr std::size_t kLeastSamples = 8;
inline constexpr std::size_t kLeastBlocks = 10;

// The warm-up as applied to a run of a known number of presses.
[[nodiscard]] std::uint64_t WarmUpFor(std::uint64_t warmUpPresses,
                                      std::optional<std::uint64_t> plannedPresses);

// Gives results its verdicts: memory, handles, threads, one slowdown per
// entry pressed, faults.
void Judge(SoakResults& results);

}  // namespace tavo::soak
