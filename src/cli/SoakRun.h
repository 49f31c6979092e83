// --soak: the commands or scenarios pressed over and over in the library's
// host, watched and judged by src/soak.
#pragma once

#include <ostream>
#include <vector>

#include "ConsoleStartup.h"
#include "DataFile.h"
#include "Options.h"
#include "Scenario.h"
#include "Transcript.h"

namespace tavo::request {
class Clock;
}

namespace tavo::cli {

struct SoakPlan {
    const Options& options;
    const std::vector<scenario::Scenario>& scenarios;
    const std::vector<scenario::DataRow>& rows;
    const startup::StartupSettings& atStart;
    bool progressOnTerminal = false;  // standard error is a terminal
};

// The exit status: 3 when a verdict on a measure failed, 4 when the library
// crashed or hung, 5 when a report could not be written.
[[nodiscard]] int RunSoak(const SoakPlan& plan, startup::LoadedPaymentLibrary& library,
                          request::Clock& clock, record::TranscriptFile& transcript,
                          std::ostream& out, std::ostream& err);

}  // namespace tavo::cli
