// The JUnit XML writer.
#include "JUnitReport.h"

#include <cstdio>

#include "Quoting.h"

namespace tavo::report {

namespace {

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds < 0 ? 0.0 : seconds);
    return text;
}

// Tallies one suite's cases; the root element's totals are the sum of every suite's Counts, so
// they always agree with the suites written beneath it.
struct Counts {
    std::size_t tests = 0;
    std::size_t failures = 0;
    std::size_t errors = 0;
    std::size_t skipped = 0;
    double seconds = 0;

    // Each case adds one to tests and, unless it passed, one to exactly one of failures, errors or
    // skipped; its seconds add to the time.
    void add(const TestCase& testCase) {
        ++tests;
        if (testCase.outcome == CaseOutcome::Failed) ++failures;
        if (testCase.outcome == CaseOutcome::Error) ++errors;
        if (testCase.outcome == CaseOutcome::Skipped) ++skipped;
        seconds += testCase.seconds;
    }
    void add(const Counts& other) {
        tests += other.tests;
        failures += other.failures;
        errors += other.errors;
        skipped += other.skipped;
        seconds += other.seconds;
    }
    [[nodiscard]] std::string attributes() const {
        return " tests=\"" + std::to_string(tests) + "\" failures=\"" + std::to_string(failures) +
               "\" errors=\"" + std::to_string(errors) + "\" skipped=\"" + std::to_string(skipped) +
               "\" time=\"" + Seconds(seconds) + "\"";
    }
};

// A passed case with no output closes at once; every other case opens an element whose children
// are written in the order skipped, failure or error, then system-out.
void WriteCase(std::string& xml, const TestCase& testCase) {
    xml += "    <testcase name=\"" + support::EscapeXmlAttribute(testCase.name) +
           "\" classname=\"" + support::EscapeXmlAttribute(testCase.className) + "\" time=\"" +
           Seconds(testCase.seconds) + "\"";
    const bool failed = testCase.outcome == CaseOutcome::Failed;
    const bool errored = testCase.outcome == CaseOutcome::Error;
    // A passed case that printed something still takes the open form, so that its system-out can
    // be written inside it.
    if (testCase.outcome == CaseOutcome::Passed && testCase.systemOut.empty()) {
        xml += "/>\n";
        return;
    }
    xml += ">\n";
    // A skipped case writes only the failure's message; its details and type are never written.
    if (testCase.outcome == CaseOutcome::Skipped) {
        // Why it was skipped, where it says: a CI server shows the message.
        xml += testCase.failure
                   ? "      <skipped message=\"" +
                         support::EscapeXmlAttribute(testCase.failure->message) + "\"/>\n"
                   : std::string("      <skipped/>\n");
    }
    if (failed || errored) {
        const char* element = failed ? "failure" : "error";
        // A failed or errored case with no failure set still gets its element: message "failed" or
        // "error", empty details and type "expectation".
        const CaseFailure failure =
            testCase.failure.value_or(CaseFailure{failed ? "failed" : "error", "", "expectation"});
        xml += std::string("      <") + element + " message=\"" +
               support::EscapeXmlAttribute(failure.message) + "\" type=\"" +
               support::EscapeXmlAttribute(failure.type) + "\">" +
               support::EscapeXmlText(failure.details) + "</" + element + ">\n";
    }
    if (!testCase.systemOut.empty()) {
        xml +=
            "      <system-out>" + support::EscapeXmlText(testCase.systemOut) + "</system-out>\n";
    }
    xml += "    </testcase>\n";
}

// The suite's timestamp and hostname attributes, and its properties.
struct SuiteIdentity {
    std::string attributes;
    std::string properties;
};

// A null identity leaves both strings empty, so each suite is written with no timestamp, hostname
// or properties element.
SuiteIdentity IdentityOf(const RunIdentity* identity) {
    SuiteIdentity written;
    if (identity == nullptr) return written;
    // JUnit's timestamp is ISO 8601 without a zone: the time is UTC.
    std::string timestamp = identity->started;
    // Drops the trailing Z of the UTC time, since the attribute has no zone; a time without it is
    // written unchanged.
    if (timestamp.ends_with('Z')) timestamp.pop_back();
    written.attributes = " timestamp=\"" + support::EscapeXmlAttribute(timestamp) +
                         "\" hostname=\"" + support::EscapeXmlAttribute(identity->hostName) + "\"";
    written.properties = "    <properties>\n";
    for (const auto& [name, value] : IdentityProperties(*identity)) {
        written.properties += "      <property name=\"" + support::EscapeXmlAttribute(name) +
                              "\" value=\"" + support::EscapeXmlAttribute(value) + "\"/>\n";
    }
    written.properties += "    </properties>\n";
    return written;
}

}  // namespace

// The identity is worked out once and repeated in every suite. The body is built first because the
// root's attributes need the totals; an empty list gives a root with zero counts and time "0.000".
std::string WriteJUnitXml(const std::vector<TestSuite>& suites, const RunIdentity* identity) {
    const SuiteIdentity suiteIdentity = IdentityOf(identity);
    std::string body;
    Counts total;
    for (const TestSuite& suite : suites) {
        Counts counts;
        for (const TestCase& testCase : suite.cases) counts.add(testCase);
        total.add(counts);
        body += "  <testsuite name=\"" + support::EscapeXmlAttribute(suite.name) + "\"" +
                counts.attributes() + suiteIdentity.attributes + ">\n" + suiteIdentity.properties;
        for (const TestCase& testCase : suite.cases) WriteCase(body, testCase);
        body += "  </testsuite>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" + total.attributes() + ">\n" +
           body + "</testsuites>\n";
}

}  // namespace tavo::report
