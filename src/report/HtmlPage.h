// A report as one self-contained HTML page: a head that names the run, then
// sections, each a title and a fragment. The page asks for nothing outside
// itself: its style and its script are inline, a Content-Security-Policy
// refuses every request and every script but its own, and it reads whole
// without script.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "RunIdentity.h"

namespace tavo::report {

// One part of the page. The fragment is HTML whose every text from the
// library, a file or the command line went through Escaped(): the page
// puts it in as it stands.
struct HtmlSection {
    std::string id;     // the section's element id: "totals", "runs"
    std::string title;  // plain text, escaped by the page
    std::string fragment;
};

// Text for the page: support::EscapeHtmlText's rules.
std::string Escaped(std::string_view text);

// "<tag class="...">escaped text</tag>"; no class attribute when cls is empty.
std::string Element(std::string_view tag, std::string_view cls, std::string_view text);

// The whole page, UTF-8: the title, the identity, then the sections in order.
std::string WriteHtmlPage(std::string_view title, const RunIdentity& identity,
                          const std::vector<HtmlSection>& sections);

}  // namespace tavo::report
