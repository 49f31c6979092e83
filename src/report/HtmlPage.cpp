// Writing the HTML page around its sections.
#include "HtmlPage.h"

#include <array>
#include <cstdio>
#include <random>

#include "Quoting.h"

namespace tavo::report {

namespace {

// The page's only stylesheet, put inline and admitted by the nonce. Its classes match what the
// fragments use: the status words passed, failed, error and skipped color both text and chart
// bars. body.only-failed hides passed and skipped details; that is the class the "Only failed"
// button toggles.
constexpr std::string_view kStyle = R"(
body{font:14px/1.4 system-ui,sans-serif;margin:1.5em auto;max-width:70em;padding:0 1em;color:#1b1b1b;background:#fff}
h1{font-size:1.5em;margin:0 0 .5em}h2{font-size:1.2em;margin:1.5em 0 .5em;border-bottom:1px solid #ccc}
dl.identity{display:grid;grid-template-columns:max-content 1fr;gap:.2em 1em;margin:0}
dl.identity dt{font-weight:600}dl.identity dd{margin:0;overflow-wrap:anywhere}
table{border-collapse:collapse;width:100%}th,td{text-align:left;padding:.25em .5em;border-bottom:1px solid #e4e4e4;vertical-align:top}
td.number,th.number{text-align:right;font-variant-numeric:tabular-nums}
.passed,.pass{color:#1a7f37}.failed,.error,.fail{color:#c62828}.skipped,.skip{color:#8a6d00}
.totals{font-size:1.1em;font-weight:600}
details{margin:.3em 0;border:1px solid #e4e4e4;border-radius:4px;padding:.2em .6em}
details.failed,details.error,details.fail{border-color:#e8a0a0;background:#fff8f8}
details.step,details.check,article.run h3{color:inherit}article.run{color:#1b1b1b}
summary{cursor:pointer}summary .status{font-weight:600;margin-right:.5em}
pre{background:#f4f4f4;padding:.5em;overflow:auto;max-height:30em;white-space:pre-wrap;overflow-wrap:anywhere}
ul.problems{margin:.3em 0;padding-left:1.5em}
svg.chart{width:100%;height:auto;max-height:16em}svg.chart .bar{fill:#5b8def}svg.chart .bar.failed,svg.chart .bar.error{fill:#d64545}
svg.chart .bar.skipped{fill:#c9a400}svg.chart .line{stroke:#5b8def;stroke-width:1.5}
svg.chart .axis line{stroke:#777}svg.chart .axis text{font-size:11px;fill:#444}
.tools{margin:.5em 0}.tools button{margin-right:.5em}body.only-failed details.passed,body.only-failed details.skipped{display:none}
)";

// Buttons to open or close every step and to hide the passed ones; the page
// shows them only once this runs, as without script they would do nothing.
constexpr std::string_view kScript = R"(
(function(){var tools=document.getElementById('tools');if(!tools)return;tools.hidden=false;
function all(open){document.querySelectorAll('details').forEach(function(d){d.open=open;});}
document.getElementById('open-all').addEventListener('click',function(){all(true);});
document.getElementById('close-all').addEventListener('click',function(){all(false);});
document.getElementById('only-failed').addEventListener('click',function(){document.body.classList.toggle('only-failed');});})();
)";

// A fresh value for each page: a script or style that the page did not
// write itself cannot know it, so the policy refuses it.
std::string Nonce() {
    // Each random() call gives an unsigned int, printed as at least eight hex digits. Four such
    // parts make the nonce, so 0x1a2b becomes "00001a2b" in its place.
    std::random_device random;
    std::string nonce;
    for (int i = 0; i < 4; ++i) {
        // Sixteen bytes hold the eight digits and the terminator with room to spare, and snprintf
        // cuts rather than overruns.
        char part[16];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
        nonce += part;
    }
    return nonce;
}

// Each name and value goes through Element and is escaped. A missing size or hash shows "unknown".
// Version answers come one row each, in their vector's order, between the hash and isolation rows.
std::string IdentityList(const RunIdentity& identity) {
    std::string list = "<dl class=\"identity\">";
    const auto row = [&](std::string_view name, std::string_view value) {
        list += Element("dt", "", name) + Element("dd", "", value);
    };
    row("library", identity.libraryPath);
    // A librarySize of 4096 shows as "4096 bytes".
    row("size",
        identity.librarySize ? std::to_string(*identity.librarySize) + " bytes" : "unknown");
    row("SHA-256", identity.librarySha256.value_or("unknown"));
    for (const VersionAnswer& version : identity.versionAnswers) row(version.entry, version.answer);
    row("isolation", identity.isolation);
    row("runner", identity.runner);
    row("machine", identity.hostName);
    row("started", identity.started);
    return list + "</dl>";
}

}  // namespace

std::string Escaped(std::string_view text) { return support::EscapeHtmlText(text); }

// cls is escaped as an attribute value and text as content, but tag goes in as it stands, so
// callers pass only fixed tag names.
std::string Element(std::string_view tag, std::string_view cls, std::string_view text) {
    std::string element = "<" + std::string(tag);
    if (!cls.empty()) element += " class=\"" + Escaped(cls) + "\"";
    return element + ">" + Escaped(text) + "</" + std::string(tag) + ">";
}

std::string WriteHtmlPage(std::string_view title, const RunIdentity& identity,
                          const std::vector<HtmlSection>& sections) {
    // One nonce serves the policy, the style and the script. All three must carry the same value,
    // or the browser refuses the inline style and script.
    const std::string nonce = Nonce();
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // default-src 'none' blocks every other fetch, such as images, fonts, frames and connections.
    // base-uri and form-action do not fall back to default-src, so they are closed separately.
    page +=
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "script-src 'nonce-" +
        nonce + "'; style-src 'nonce-" + nonce + "'; base-uri 'none'; form-action 'none'\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    page += "<title>" + Escaped(title) + "</title>\n";
    page += "<style nonce=\"" + nonce + "\">" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
    page += "<header>" + Element("h1", "", title) + IdentityList(identity) + "</header>\n";
    // kScript looks these ids up. Renaming one leaves its button without a handler, and without
    // the tools element the script stops at once.
    page +=
        "<div class=\"tools\" id=\"tools\" hidden><button type=\"button\" id=\"open-all\">Open "
        "all</button><button type=\"button\" id=\"close-all\">Close all</button><button "
        "type=\"button\" id=\"only-failed\">Only failed</button></div>\n";
    // Sections appear in the vector's order. Only the id and title are escaped here.
    for (const HtmlSection& section : sections) {
        page += "<section id=\"" + Escaped(section.id) + "\">" + Element("h2", "", section.title) +
                section.fragment + "</section>\n";
    }
    // The script comes after every section, so the tools element it looks up already exists when
    // it runs.
    page += "<script nonce=\"" + nonce + "\">" + std::string(kScript) + "</script>\n";
    return page + "</body>\n</html>\n";
}

}  // namespace tavo::report
