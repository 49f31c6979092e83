// The runner's two certifying modes: checking the library it would load,
// and comparing two transcripts.
#pragma once

#include <fstream>
#include <ostream>

#include "ConsoleStartup.h"
#include "Options.h"
#include "Transcript.h"

namespace tavo::cli {

// Presses each command once through the probes and prints the table; the
// reports go to the files already opened (when open). Gives the exit status.
int RunLibraryCheck(const Options& options, const startup::StartupSettings& atStart,
                    record::TranscriptFile& transcript, std::ofstream& report, std::ofstream& junit,
                    std::ostream& out, std::ostream& err);

// Gives the exit status: 0 when nothing differs, 3 when something does, 2
// when a file cannot be read as a transcript.
int RunTranscriptDiff(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace tavo::cli
