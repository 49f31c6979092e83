// Writing a soak run's page.
#include "SoakPage.h"

#include <cstdio>

#include "SoakReports.h"
#include "SvgChart.h"

namespace tavo::soak {

namespace {

using report::Element;

// Beyond this a histogram's bars would hold a block or two each.
constexpr std::size_t kLatencyBins = 20;

// "%.6g" keeps six significant digits and drops trailing zeros. So 0.5 gives "0.5" and 1234567
// gives "1.23457e+06".
std::string Figure(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// The page's class of a result: its colour, and what "Only failed" hides.
const char* ToneOf(VerdictResult result) {
    switch (result) {
        case VerdictResult::Passed:
            return "pass";
        case VerdictResult::Failed:
            return "fail";
        case VerdictResult::NotJudged:
            return "skip";
    }
    // Reached only by a value outside the three enumerators; it is shown like a verdict not
    // judged.
    return "skip";
}

// The name the entry's info gives, used as the faults table's cell and as each latency article's
// heading.
std::string EntryName(paylib::Entry entry) { return std::string(paylib::InfoOf(entry).name); }

std::string Totals(const SoakResults& results) {
    // Counts are indexed by the result's underlying value, and the labels below read index 0 as
    // passed, 1 as failed and 2 as not judged. So VerdictResult's enumerators must convert to 0, 1
    // and 2 in that order.
    std::size_t counts[3] = {0, 0, 0};
    for (const Verdict& verdict : results.verdicts) ++counts[static_cast<int>(verdict.result)];
    std::string fragment = "<p class=\"totals\">" +
                           Element("span", "pass", std::to_string(counts[0]) + " passed") + ", " +
                           Element("span", "fail", std::to_string(counts[1]) + " failed") + ", " +
                           Element("span", "skip", std::to_string(counts[2]) + " not judged") +
                           " of " + std::to_string(results.verdicts.size()) + " verdicts</p>";
    fragment += "<table class=\"run\"><tbody>";
    // Appends one two-cell row to fragment, which it captures by reference; the value cell takes
    // the "number" class.
    const auto row = [&](std::string_view name, const std::string& value) {
        fragment += "<tr>" + Element("th", "", name) + Element("td", "number", value) + "</tr>";
    };
    row("presses", std::to_string(results.presses));
    row("rounds", std::to_string(results.rounds));
    row("seconds", Figure(results.seconds));
    row("warm-up presses", std::to_string(results.warmUpPresses));
    row("hosts started", std::to_string(results.hosts));
    row("faults", std::to_string(results.faultCount));
    row("samples", std::to_string(results.samples.size()));
    return fragment + "</tbody></table>";
}

std::string Verdicts(const SoakResults& results) {
    // An empty verdict list gets a sentence instead of an empty table.
    if (results.verdicts.empty()) return "<p>No verdict was given.</p>";
    std::string table =
        "<table class=\"verdicts\"><thead><tr><th>verdict</th><th>result</th><th "
        "class=\"number\">figure</th><th>unit</th><th>evidence</th></tr></thead><tbody>";
    for (const Verdict& verdict : results.verdicts) {
        // The tone colours only the result cell; the other cells of the row take no class.
        const char* tone = ToneOf(verdict.result);
        table += "<tr>" + Element("td", "", verdict.name) +
                 Element("td", tone, ResultWord(verdict.result)) +
                 Element("td", "number", Figure(verdict.figure)) + Element("td", "", verdict.unit) +
                 Element("td", "", verdict.detail) + "</tr>";
    }
    return table + "</tbody></table>";
}

std::string Faults(const SoakResults& results) {
    if (results.faultCount == 0) return "<p>The library neither crashed nor hung.</p>";
    // The recorder keeps only the first faults, so faultCount can exceed faults.size(). For
    // example, 250 faults with 100 kept reads "250 faults, the first 100 kept", and one fault
    // reads "1 fault".
    std::string fragment = Element(
        "p", "fail",
        std::to_string(results.faultCount) + (results.faultCount == 1 ? " fault" : " faults") +
            (results.faultCount > results.faults.size()
                 ? ", the first " + std::to_string(results.faults.size()) + " kept"
                 : ""));
    fragment +=
        "<table class=\"faults\"><thead><tr><th class=\"number\">press</th><th>entry</"
        "th><th>what happened</th></tr></thead><tbody>";
    // Only the kept faults get rows, each at the press the recorder charged it to.
    for (const Fault& fault : results.faults) {
        fragment += "<tr>" + Element("td", "number", std::to_string(fault.press)) +
                    Element("td", "", EntryName(fault.entry)) + Element("td", "", fault.words) +
                    "</tr>";
    }
    return fragment + "</tbody></table>";
}

// A chart per measure of the host, over its samples in order: they are taken
// every so many presses, so the line runs along the presses.
std::string Host(const SoakResults& results) {
    if (results.samples.empty()) return "<p>The host was not sampled.</p>";
    // The sentence's range runs from the first kept sample's press to the last's. Its host number
    // is the last sample's, the count of hosts seen by then.
    const HostSample& last = results.samples.back();
    std::string fragment =
        Element("p", "",
                std::to_string(results.samples.size()) + " samples from press " +
                    std::to_string(results.samples.front().press) + " to press " +
                    std::to_string(last.press) + ", the last of host " + std::to_string(last.host));
    struct Measure {
        const char* title;
        const char* unit;
        double (*of)(const ProcessSample&);
    };
    constexpr double kMiB = 1024.0 * 1024.0;
    // Each lambda captures nothing, so it converts to the plain function pointer Measure holds.
    // Memory is scaled to MiB, while handles and threads stay counts with no unit.
    const Measure measures[] = {
        {"the host's resident memory against presses", "MiB",
         [](const ProcessSample& s) { return static_cast<double>(s.residentBytes) / kMiB; }},
        {"the host's private memory against presses", "MiB",
         [](const ProcessSample& s) { return static_cast<double>(s.privateBytes) / kMiB; }},
        {"the host's open handles against presses", "",
         [](const ProcessSample& s) { return static_cast<double>(s.handles); }},
        {"the host's threads against presses", "",
         [](const ProcessSample& s) { return static_cast<double>(s.threads); }},
    };
    // One heading and one line chart per measure, each over the samples in their kept order.
    for (const Measure& measure : measures) {
        std::vector<double> values;
        values.reserve(results.samples.size());
        for (const HostSample& sample : results.samples)
            values.push_back(measure.of(sample.figures));
        fragment += Element("h3", "", measure.title) +
                    report::LineChart(values, {measure.title, measure.unit});
    }
    return fragment;
}

std::string Latency(const SoakResults& results) {
    if (results.latencies.empty()) return "<p>No entry was pressed.</p>";
    std::string fragment;
    for (const EntryLatency& latency : results.latencies) {
        const std::string name = EntryName(latency.entry);
        fragment += "<article class=\"entry\">" + Element("h3", "", name);
        // presses counts every press of the entry, and count only those judged: the presses after
        // the warm-up that came back without a fault.
        fragment +=
            Element("p", "",
                    std::to_string(latency.presses) + " presses, " + std::to_string(latency.count) +
                        " after the warm-up: median " + Figure(latency.medianMicros) + " µs, p95 " +
                        Figure(latency.p95Micros) + " µs, p99 " + Figure(latency.p99Micros) +
                        " µs, max " + Figure(latency.maxMicros) + " µs");
        std::vector<double> medians;
        medians.reserve(latency.blocks.size());
        for (const LatencyBlock& block : latency.blocks) medians.push_back(block.medianMicros);
        // An entry has no block until it fills its first one, eight returned presses at the
        // recorder's starting block size. The article is closed here because the continue skips
        // the closing below.
        if (medians.empty()) {
            fragment += "<p>Too few presses for a block of them.</p></article>";
            continue;
        }
        // The blocks are what the run keeps of every press: the histogram
        // counts their medians, the line follows them over the run.
        fragment += report::Histogram(medians, kLatencyBins,
                                      {"blocks of " + name + " presses by median latency", "µs"});
        // The same medians as the histogram, now in block order, so a rise over the run shows as a
        // climbing line.
        fragment += report::LineChart(medians, {"latency of " + name + " over the run", "µs"});
        fragment += "</article>";
    }
    return fragment;
}

}  // namespace

// The sections in page order, each with its anchor id, heading and HTML fragment.
std::vector<report::HtmlSection> SoakSections(const SoakResults& results) {
    return {{"totals", "Totals", Totals(results)},
            {"verdicts", "Verdicts", Verdicts(results)},
            {"faults", "Faults", Faults(results)},
            {"host", "The host", Host(results)},
            {"latency", "Latency per entry", Latency(results)}};
}

// The page's title, the run's identity and the five sections go to the shared page writer.
std::string WriteSoakHtml(const report::RunIdentity& identity, const SoakResults& results) {
    return report::WriteHtmlPage("Soak run", identity, SoakSections(results));
}

}  // namespace tavo::soak
