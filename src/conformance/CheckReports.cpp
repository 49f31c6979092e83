// The library check's three reports: the table, JSON and JUnit XML.
#include <json/value.h>

#include <cstdio>
#include <map>

#include "Colour.h"
#include "HtmlPage.h"
#include "JUnitReport.h"
#include "JsonText.h"
#include "LibraryCheck.h"
#include "SvgChart.h"
#include "SystemText.h"

namespace tavo::conformance {

namespace {

// Microseconds as milliseconds to three places: 1234 µs gives "1.234 ms".
std::string Milliseconds(std::chrono::microseconds micros) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", static_cast<double>(micros.count()) / 1000.0);
    return text;
}

// Width of the entry column; a longer label is not cut, so it pushes that row's later columns to
// the right.
constexpr std::size_t kEntryWidth = 28;

// Pads on the right with spaces; text already at or over the width is returned as it is.
std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// An entry whose name is Foo and whose ordinal is 7 reads "Foo (7)".
std::string EntryLabel(paylib::Entry entry) {
    const paylib::EntryInfo& info = paylib::InfoOf(entry);
    return std::string(info.name) + " (" + std::to_string(info.ordinal) + ")";
}

// The entries in the order their rows came, each once.
std::vector<paylib::Entry> EntriesOf(const std::vector<CheckRow>& rows) {
    std::vector<paylib::Entry> entries;
    for (const CheckRow& row : rows) {
        // Only the last kept entry is compared, so this relies on each entry's rows lying
        // together, as JudgeEntry returns them.
        if (entries.empty() || entries.back() != row.entry) entries.push_back(row.entry);
    }
    return entries;
}

// For 12 rows with 9 passed, 1 failed and 2 skipped: "12 checks: 9 passed, 1 failed, 2 skipped".
std::string Summary(const std::vector<CheckRow>& rows) {
    const CheckCounts counts = Count(rows);
    return std::to_string(rows.size()) + " checks: " + std::to_string(counts.passed) + " passed, " +
           std::to_string(counts.failed) + " failed, " + std::to_string(counts.skipped) +
           " skipped";
}

}  // namespace

// The table's head: the library's facts, one line each, then either the load failure or the column
// headings.
std::string WriteCheckHead(const LibraryFacts& facts, const std::string& loadFailure) {
    std::string table = "library: " + text::PathToUtf8(facts.path) + "\n";
    // A missing size, hash or time shows as "unknown"; a missing version leaves its line out.
    table += "size: " + (facts.size ? std::to_string(*facts.size) + " bytes" : "unknown") + "\n";
    table += "SHA-256: " + facts.sha256.value_or("unknown") + "\n";
    table += "modified: " + facts.modified.value_or("unknown") + "\n";
    if (facts.fileVersion) table += "file version: " + *facts.fileVersion + "\n";
    if (facts.productVersion) table += "product version: " + *facts.productVersion + "\n";
    // A library that failed to load gets no column headings, since no rows follow.
    if (!loadFailure.empty()) return table + "cannot be loaded: " + loadFailure + "\n";
    table += "\n" + Padded("entry", kEntryWidth);
    // Each check's column is its name plus two spaces, the width WriteCheckLine pads its result
    // to, so every cell lines up under its heading.
    for (const auto& [check, name] : kChecks) table += Padded(std::string(name), name.size() + 2);
    return table + "time\n";
}

// One table row for an entry: each check's result in its column, "-" where the entry has no row
// for that check, and then the time.
std::string WriteCheckLine(paylib::Entry entry, const std::vector<CheckRow>& rows,
                           support::Paint paint) {
    std::string line = Padded(EntryLabel(entry), kEntryWidth);
    std::chrono::microseconds micros{0};
    for (const auto& [check, name] : kChecks) {
        std::string result = "-";
        std::optional<Result> found;
        // Every row is scanned for each check; when several match, the last one wins.
        for (const CheckRow& row : rows) {
            if (row.entry == entry && row.check == check) {
                result = NameOf(row.result);
                found = row.result;
                // The time shown is the last matching row's; JudgeEntry gives all rows of one call
                // the same time.
                micros = row.micros;
            }
        }
        // Padded as the plain word, so that the colours keep the columns.
        const std::string padding(Padded(result, name.size() + 2).substr(result.size()));
        // Only a found result is coloured: pass green, fail red, skip yellow; a "-" stays plain.
        if (found) {
            result = support::Painted(result,
                                      *found == Result::Pass   ? support::Hue::Green
                                      : *found == Result::Fail ? support::Hue::Red
                                                               : support::Hue::Yellow,
                                      paint);
        }
        // The padding comes after the colour codes, so the codes themselves take no column width.
        line += result + padding;
    }
    // An entry for which no check was found shows 0.000 ms.
    return line + Milliseconds(micros) + "\n";
}

// The table's end: the failed rows and then the skipped rows, each with its detail, then the
// summary line.
std::string WriteCheckTail(const std::vector<CheckRow>& rows) {
    std::string failed;
    std::string skipped;
    for (const CheckRow& row : rows) {
        const std::string line = "  " + EntryLabel(row.entry) + " " +
                                 std::string(NameOf(row.check)) + ": " + row.detail + "\n";
        if (row.result == Result::Fail) failed += line;
        if (row.result == Result::Skip) skipped += line;
    }
    std::string tail;
    // Each heading appears only when at least one row falls under it.
    if (!failed.empty()) tail += "\nfailed:\n" + failed;
    if (!skipped.empty()) tail += "\nskipped:\n" + skipped;
    return tail + "\n" + Summary(rows) + "\n";
}

// Uses Paint::Plain, so the text holds no colour codes.
std::string WriteCheckTable(const LibraryFacts& facts, const std::string& loadFailure,
                            const std::vector<CheckRow>& rows) {
    std::string table = WriteCheckHead(facts, loadFailure);
    // A load failure ends the table at the head, with no tail or summary.
    if (!loadFailure.empty()) return table;
    for (const paylib::Entry entry : EntriesOf(rows)) {
        table += WriteCheckLine(entry, rows, support::Paint::Plain);
    }
    return table + WriteCheckTail(rows);
}

// The JSON form: a library object in which every missing fact is null, and one object per row in
// row order.
std::string WriteCheckJson(const LibraryFacts& facts, const std::string& loadFailure,
                           const std::vector<CheckRow>& rows) {
    const auto optionalText = [](const std::optional<std::string>& text) {
        return text ? Json::Value(*text) : Json::Value(Json::nullValue);
    };
    Json::Value document(Json::objectValue);
    Json::Value& library = document["library"] = Json::Value(Json::objectValue);
    library["path"] = text::PathToUtf8(facts.path);
    // null when the size is unknown, like the other missing facts.
    library["size"] = facts.size ? Json::Value(static_cast<Json::UInt64>(*facts.size))
                                 : Json::Value(Json::nullValue);
    library["sha256"] = optionalText(facts.sha256);
    library["modified"] = optionalText(facts.modified);
    library["fileVersion"] = optionalText(facts.fileVersion);
    library["productVersion"] = optionalText(facts.productVersion);
    // An empty load failure becomes null rather than an empty string.
    library["loadFailure"] =
        loadFailure.empty() ? Json::Value(Json::nullValue) : Json::Value(loadFailure);
    Json::Value& checks = document["checks"] = Json::Value(Json::arrayValue);
    for (const CheckRow& row : rows) {
        const paylib::EntryInfo& info = paylib::InfoOf(row.entry);
        Json::Value check(Json::objectValue);
        check["entry"] = std::string(info.name);
        check["ordinal"] = info.ordinal;
        check["check"] = std::string(NameOf(row.check));
        check["result"] = std::string(NameOf(row.result));
        check["detail"] = row.detail;
        check["micros"] = static_cast<Json::Int64>(row.micros.count());
        checks.append(std::move(check));
    }
    // The indented document followed by a newline.
    return support::IndentedJson(document) + "\n";
}

namespace {

// The case that the entry's call time belongs to: the call answering, or,
// where it gave no answer to judge, the check that the call itself failed
// (survives, bound). The other checks look at what the call left, and take
// no time of the library's; a suite's time is then the calls' time, once.
bool TakesTheCallTime(const CheckRow& row, const std::vector<CheckRow>& rows) {
    // The first of Answers, Survives and Bound that this entry has with a result other than skip
    // takes the time. A crashed call has Answers skipped and Survives failed, so Survives takes
    // it; an unbound entry has both skipped, so Bound takes it.
    for (const Check check : {Check::Answers, Check::Survives, Check::Bound}) {
        for (const CheckRow& other : rows) {
            if (other.entry == row.entry && other.check == check && other.result != Result::Skip)
                return row.check == check;
        }
    }
    // Reached only when all three of these checks are skipped or absent; then no row of the entry
    // carries the time.
    return false;
}

}  // namespace

// The JUnit form: one suite for the library, with one case per row, plus a load case first when
// the library could not be loaded.
std::string WriteCheckJUnit(const LibraryFacts& facts, const std::string& loadFailure,
                            const std::vector<CheckRow>& rows,
                            const report::RunIdentity* identity) {
    // The suite is named after the library's path, and its cases start empty.
    report::TestSuite suite{"library check: " + text::PathToUtf8(facts.path), {}};
    // A library that cannot be loaded, or whose call crashed, ended its
    // process or ran out of time, could not be judged: an error, as CI
    // servers tell it apart from a check that did not hold.
    if (!loadFailure.empty()) {
        // A zero time, because loading is not timed here.
        report::TestCase testCase{
            "load",
            suite.name,
            0,
            report::CaseOutcome::Error,
            report::CaseFailure{"cannot be loaded: " + loadFailure, loadFailure + "\n", "fault"},
            {}};
        suite.cases.push_back(std::move(testCase));
    }
    for (const CheckRow& row : rows) {
        report::TestCase testCase;
        testCase.name = EntryLabel(row.entry) + " " + std::string(NameOf(row.check));
        testCase.className = std::string(paylib::InfoOf(row.entry).name);
        // Microseconds become seconds: 2500 µs gives 0.0025. A row that does not take the call
        // time keeps the case's default.
        if (TakesTheCallTime(row, rows)) {
            testCase.seconds = static_cast<double>(row.micros.count()) / 1e6;
        }
        // A failed Survives is an error with the fault type, like the load case; every other
        // failure is an ordinary failed case.
        if (row.result == Result::Fail && row.check == Check::Survives) {
            testCase.outcome = report::CaseOutcome::Error;
            testCase.failure = report::CaseFailure{"the library failed: " + row.detail,
                                                   row.detail + "\n", "fault"};
        } else if (row.result == Result::Fail) {
            testCase.outcome = report::CaseOutcome::Failed;
            testCase.failure = report::CaseFailure{row.detail, row.detail + "\n"};
        } else if (row.result == Result::Skip) {
            testCase.outcome = report::CaseOutcome::Skipped;
            // A skipped case carries its reason both as the skip message and in system-out.
            testCase.failure = report::CaseFailure{row.detail, "", "skipped"};
            testCase.systemOut = row.detail;
        }
        suite.cases.push_back(std::move(testCase));
    }
    // identity may be null and is passed on unchanged.
    return report::WriteJUnitXml({suite}, identity);
}

// The HTML form: totals, a time chart, the check table, and then the failed and skipped rows, as
// page sections in that order.
std::string WriteCheckHtml(const report::RunIdentity& identity, const std::string& loadFailure,
                           const std::vector<CheckRow>& rows) {
    using report::Element;
    std::vector<report::HtmlSection> sections;
    const CheckCounts counts = Count(rows);
    std::string totals = "<p class=\"totals\">";
    // A load failure gives a page with the totals section alone.
    if (!loadFailure.empty()) {
        totals += Element("span", "failed", "cannot be loaded: " + loadFailure) + "</p>";
        sections.push_back({"totals", "Totals", totals});
        return report::WriteHtmlPage("Library check", identity, sections);
    }
    totals += std::to_string(rows.size()) +
              " checks: " + Element("span", "passed", std::to_string(counts.passed) + " passed") +
              ", " + Element("span", "failed", std::to_string(counts.failed) + " failed") + ", " +
              Element("span", "skipped", std::to_string(counts.skipped) + " skipped") + "</p>";
    sections.push_back({"totals", "Totals", totals});

    // Rows are grouped by entry, so each cell searches only that entry's rows. The pointers stay
    // valid because rows is not changed here.
    std::map<paylib::Entry, std::vector<const CheckRow*>> byEntry;
    for (const CheckRow& row : rows) byEntry[row.entry].push_back(&row);
    std::vector<report::ChartBar> bars;
    std::string table = "<table class=\"checks\"><thead><tr><th>entry</th>";
    for (const auto& [check, name] : kChecks) table += Element("th", "", name);
    table += "<th class=\"number\">time</th></tr></thead><tbody>";
    // Entries follow EntriesOf's order, not the map's, so this table lists them in the same order
    // as the text table.
    for (const paylib::Entry entry : EntriesOf(rows)) {
        std::chrono::microseconds micros{0};
        bool failed = false;
        table += "<tr>" + Element("td", "", EntryLabel(entry));
        for (const auto& [check, name] : kChecks) {
            std::string result = "-";
            // As in the text table, the last matching row wins, and its time is the one shown.
            for (const CheckRow* row : byEntry[entry]) {
                if (row->check != check) continue;
                result = NameOf(row->result);
                micros = row->micros;
                // An entry's bar is marked failed when any of its checks failed; skips do not
                // count.
                failed = failed || row->result == Result::Fail;
            }
            // A cell's class is its result word, pass, fail or skip, and is empty for "-".
            table += Element("td", result == "-" ? "" : result, result);
        }
        table += Element("td", "number", Milliseconds(micros)) + "</tr>";
        // The bar's length is in milliseconds: 1500 µs is 1.5.
        bars.push_back({EntryLabel(entry), static_cast<double>(micros.count()) / 1000.0,
                        failed ? "failed" : "passed"});
    }
    table += "</tbody></table>";
    sections.push_back(
        {"time", "Time per entry", report::BarChart(bars, {"time of each entry's call", "ms"})});
    sections.push_back({"checks", "Checks", table});

    // Every row that did not pass gets a collapsible block, and the failed ones start open.
    std::string problems;
    for (const CheckRow& row : rows) {
        if (row.result == Result::Pass) continue;
        const std::string status(NameOf(row.result));
        problems +=
            "<details class=\"check " + status + "\"" +
            (row.result == Result::Fail ? " open" : "") + "><summary>" +
            Element("span", "status " + status, status) +
            Element("span", "name", EntryLabel(row.entry) + " " + std::string(NameOf(row.check))) +
            "</summary>" + Element("pre", "detail", row.detail) + "</details>";
    }
    // This section is left out when every row passed.
    if (!problems.empty()) sections.push_back({"problems", "Failed and skipped", problems});
    return report::WriteHtmlPage("Library check", identity, sections);
}

}  // namespace tavo::conformance
