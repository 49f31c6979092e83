// A soak run's reports: the summary printed at its end, the JSON report and
// the JUnit XML (a test case per verdict), all written from SoakResults.
#pragma once

#include <string>

#include "SoakResults.h"

namespace tavo::soak {

// The verdicts and the latencies per entry, as lines for standard output.
[[nodiscard]] std::string WriteSoakSummary(const SoakResults& results);

// Every figure: the run, the thresholds, the verdicts, the latencies, the
// faults kept and the samples.
[[nodiscard]] std::string WriteSoakJson(const SoakResults& results);

[[nodiscard]] std::string WriteSoakJUnit(const SoakResults& results);

// The words of a result, as the reports give them: "pass", "fail", "not judged".
[[nodiscard]] const char* ResultWord(VerdictResult result);

}  // namespace tavo::soak
