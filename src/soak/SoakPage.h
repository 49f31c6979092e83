// A soak run as the runner's self-contained HTML page (report/HtmlPage.h):
// its totals, each verdict with its figure and evidence, the host's memory,
// handles and threads against the presses, and each entry's latencies, the
// charts drawn by report/SvgChart.h from SoakResults alone.
#pragma once

#include <string>
#include <vector>

#include "HtmlPage.h"
#include "RunIdentity.h"
#include "SoakResults.h"

namespace tavo::soak {

// The sections: totals, verdicts, faults, host, latency.
[[nodiscard]] std::vector<report::HtmlSection> SoakSections(const SoakResults& results);

// The page of the run.
[[nodiscard]] std::string WriteSoakHtml(const report::RunIdentity& identity,
                                        const SoakResults& results);

}  // namespace tavo::soak
