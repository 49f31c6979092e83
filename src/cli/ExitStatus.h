// The runner's exit statuses: the one table, which docs/runner.md repeats,
// and the order in which they win when several apply.
#pragma once

namespace tavo::cli {

// Every press ran and every expectation held; a refused payment in a run
// without expectations is still a press that ran.
inline constexpr int kExitOk = 0;
// The payment library could not be loaded; each press shows why.
inline constexpr int kExitLibraryNotLoaded = 1;
// A usage error: an option, command, field or scenario file that is wrong.
inline constexpr int kExitUsage = 2;
// A scenario's expectation, capture or retry failed, or a soak's verdict
// on memory, handles, threads, latency or steps.
inline constexpr int kExitCheckFailed = 3;
// The library crashed or did not answer in time (with the library host), or
// an answer was too long for the memory left to hold it.
inline constexpr int kExitLibraryFault = 4;
// An output could not be written: the transcript, the JUnit file, the
// report, standard output or standard error.
inline constexpr int kExitOutputLost = 5;

// The statuses from the one that wins to the one that gives way. A usage
// error stops a run before it writes anything. Lost output outranks what
// the output would have told, since the evidence is gone; a library that
// could not be loaded explains every press after it; a crashed or stopped
// library outranks a failed expectation, since the answers checked after it
// came from a library started anew.
inline constexpr int kExitPrecedence[] = {
    kExitUsage,        kExitOutputLost,  kExitLibraryNotLoaded,
    kExitLibraryFault, kExitCheckFailed, kExitOk};

// Of two statuses that apply, the one that wins.
constexpr int WinningStatus(int a, int b) {
    for (const int status : kExitPrecedence) {
        if (status == a || status == b) return status;
    }
    return a;
}

}  // namespace tavo::cli
