// Gathering the run's identity (report::RunIdentity): the library file's
// facts, the machine, the time, and what the library's version entries
// answer.
#pragma once

#include <functional>
#include <string>

#include "LibraryCheck.h"
#include "PaymentLibrary.h"
#include "RunIdentity.h"
#include "SecretMasker.h"

namespace tavo::conformance {

// Everything but the version answers, with the time taken now.
report::RunIdentity IdentifyRun(const LibraryFacts& facts, std::string isolation,
                                std::string runner);

// Asks each version entry once, on the library as it is given (not through
// a recorder: the question is no press of the run's); an answer may echo a
// secret, which the masker hides as in every report.
void AskVersions(report::RunIdentity& identity, paylib::PaymentLibrary& library,
                 const record::SecretMasker& masker);

// The version entries, each told as not asked, and why.
void TellVersionsNotAsked(report::RunIdentity& identity, const std::string& why);

// Once a run is done: `ask` asks the versions, unless the library did not
// load or failed in the run, when they are told as not asked and why (a
// library that failed may fail again, and hang the report with it).
void AskVersionsOnceDone(report::RunIdentity& identity, bool loaded, bool failedInTheRun,
                         const std::function<void(report::RunIdentity&)>& ask);

// The machine's host name, as its owner named it; "unknown" where none can be read.
std::string MachineName();

// Now, UTC, ISO 8601 to the second: "2026-12-17T20:12:36Z".
std::string UtcNow();

}  // namespace tavo::conformance
