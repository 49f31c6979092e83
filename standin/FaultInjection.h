// Faults that the simulator can be told to commit, so that the console's
// handling of a misbehaving library can be tried. Set by environment
// variables, read afresh on every call:
//   TAVORELIX_SIM_FAULT_NULL=1            return a null pointer
//   TAVORELIX_SIM_FAULT_BAD_TEXT=1        an answer with invalid text: bytes that
//                                         are not code page 936 (narrow entries),
//                                         an unpaired surrogate (UTF-16 entries)
//   TAVORELIX_SIM_FAULT_ANSWER_MIB=N      an answer padded to N MiB (1 to 256)
//   TAVORELIX_SIM_FAULT_DELAY_MS=N        wait N milliseconds first (0 to 600000)
//   TAVORELIX_SIM_FAULT_VERSION_DEPTH=N   the version answer nested N levels deep
//   TAVORELIX_SIM_FAULT_CRASH=KIND        the entry never answers: segv, abort,
//                                         stack (overflow), exit (status 0), hang,
//                                         throw (a C++ exception)
//   TAVORELIX_SIM_FAULT_ENTRIES=a,b       only these entries misbehave (default: all)
// The request is still carried out (a payment with a null answer is made),
// except after a crash, which comes first.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "DrillException.h"

namespace tavo::simulator {

enum class CrashDrill { None, Segv, Abort, Stack, Exit, Hang, Throw };

struct FaultPlan {
    CrashDrill crash = CrashDrill::None;
    bool nullAnswer = false;
    bool badText = false;
    std::int64_t answerMiB = 0;
    std::int64_t delayMs = 0;
    std::int64_t versionDepth = 0;  // 0: not nested
};

using EnvironmentLookup = std::function<const char*(const char* name)>;

// The faults for this entry, or nothing with problem set to a sentence that
// names the variable whose value is not understood.
std::optional<FaultPlan> ReadFaultPlan(std::string_view entryName,
                                       const EnvironmentLookup& environment, std::string& problem);

// The answer text grown to at least answerMiB MiB (bytes for narrow text,
// code units for UTF-16) by a padding member, and/or given broken text.
void ApplyTextFaults(const FaultPlan& plan, std::string& narrow);
// What the throw drill throws; the entries let it through.
struct CrashDrillException : std::runtime_error {
    CrashDrillException() : std::runtime_error("the simulator's throw drill") {}
};

// Commits the crash; returns only for CrashDrill::None.
void CommitCrash(CrashDrill crash);

void ApplyTextFaults(const FaultPlan& plan, std::u16string& wide);

}  // namespace tavo::simulator
