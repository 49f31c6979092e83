// The runner's exit statuses: the one table, which docs/runner.md repeats.
#pragma once

namespace tavo::cli {

// Every press ran and every expectation held; a refused payment in a run
// without expectations is still a press that ran.
inline constexpr int kExitOk = 0;
// The payment library could not be loaded; each press shows why.
inline constexpr int kExitLibraryNotLoaded = 1;
// A usage error: an option, command, field or scenario file that is wrong.
inline constexpr int kExitUsage = 2;
// A scenario's expectation, capture or retry failed.
inline constexpr int kExitCheckFailed = 3;
// The library crashed or did not answer in time (with the library host).
inline constexpr int kExitLibraryFault = 4;

}  // namespace tavo::cli
