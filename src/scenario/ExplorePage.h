// An exploration as the runner's self-contained HTML page
// (report/HtmlPage.h): the totals and the seed, then each scenario with its
// runs, the failing case as drawn and as shrunk, the shrinking and the
// smallest case's steps. The values are as ExploreResults holds them: a
// secret field's masked unless the secrets are shown.
#pragma once

#include <string>
#include <vector>

#include "Explorer.h"
#include "HtmlPage.h"
#include "RunIdentity.h"

namespace tavo::scenario {

// The sections: totals, then the scenarios explored.
[[nodiscard]] std::vector<report::HtmlSection> ExploreSections(const ExploreResults& results);

// The page of the exploration.
[[nodiscard]] std::string WriteExploreHtml(const report::RunIdentity& identity,
                                           const ExploreResults& results);

}  // namespace tavo::scenario
