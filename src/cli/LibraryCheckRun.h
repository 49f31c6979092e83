// The runner's two certifying modes: checking the library it would load,
// and comparing two transcripts.
#pragma once

#include <ostream>

#include "Colour.h"
#include "ConsoleStartup.h"
#include "Options.h"
#include "Transcript.h"

namespace tavo::cli {

// Presses each command once through the probes and prints the table on
// `table`, each entry's line as soon as the entry is judged; the reports
// (--report, --junit, --html) are put in place whole once the check is
// done, so a kill during it leaves the old ones. Gives the exit status.
int RunLibraryCheck(const Options& options, const startup::StartupSettings& atStart,
                    record::TranscriptFile& transcript, std::ostream& table, std::ostream& err,
                    support::Paint paint);

// For the run's identity: how the library runs ("process" or "none"), and
// the runner's version line without its line end.
std::string IsolationWord(const startup::LibraryChoice& choice);
std::string RunnerName();

// Gives the exit status: 0 when nothing differs, 3 when something does, 2
// when a file cannot be read as a transcript.
int RunTranscriptDiff(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace tavo::cli
