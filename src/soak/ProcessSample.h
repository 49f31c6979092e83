// What a soak run reads of a process between presses: its memory, its open
// descriptors or handles and its threads. One implementation per platform.
#pragma once

#include <cstdint>
#include <optional>

namespace tavo::soak {

struct ProcessSample {
    std::uint64_t residentBytes = 0;
    // Memory the process alone owns and must give back for it to shrink: on
    // Linux its anonymous pages, resident or swapped out (a heap that grows
    // grows them); on Windows its private commit charge.
    std::uint64_t privateBytes = 0;
    std::uint64_t handles = 0;  // open file descriptors on POSIX, handles on Windows
    std::uint64_t threads = 0;
    // Whether the system gave a count of the handles at all; where it gave
    // none, handles is no figure and the handles verdict is not judged.
    bool handlesCounted = true;
};

// The figures of the process with that number now; nothing when it cannot be
// read (it has ended, or belongs to another user).
[[nodiscard]] std::optional<ProcessSample> SampleProcess(long long processId);

// The same of the running program, the runner's own footprint.
[[nodiscard]] std::optional<ProcessSample> SampleThisProcess();

}  // namespace tavo::soak
