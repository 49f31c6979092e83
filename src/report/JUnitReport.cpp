// The JUnit XML writer.
#include "JUnitReport.h"

#include <cstdio>

namespace tavo::report {

namespace {

// Decodes one UTF-8 character at at, or gives 0xFFFFFFFF for an invalid one
// (then consuming one byte).
char32_t NextCodePoint(const std::string& text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = lead < 0x80         ? 1
                 : (lead >> 5) == 6  ? 2
                 : (lead >> 4) == 14 ? 3
                 : (lead >> 3) == 30 ? 4
                                     : 0;
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return 0xFFFFFFFF;
    }
    char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) {
            ++at;
            return 0xFFFFFFFF;
        }
        codePoint = codePoint << 6 | (next & 0x3F);
    }
    at += static_cast<std::size_t>(length);
    return codePoint;
}

bool XmlAllows(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

enum class Context { Attribute, Content };

std::string Escaped(const std::string& text, Context context = Context::Attribute) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t c = NextCodePoint(text, at);
        if (!XmlAllows(c)) {
            out += "\xEF\xBF\xBD";
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"' && context == Context::Attribute) {
            out += "&quot;";
        } else if (c == '\r' || (c < 0x20 && context == Context::Attribute)) {
            // Kept as they are, where a parser would turn them into spaces or line feeds.
            out += "&#" + std::to_string(static_cast<unsigned>(c)) + ";";
        } else {
            out.append(text, start, at - start);
        }
    }
    return out;
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds < 0 ? 0.0 : seconds);
    return text;
}

struct Counts {
    std::size_t tests = 0;
    std::size_t failures = 0;
    std::size_t errors = 0;
    std::size_t skipped = 0;
    double seconds = 0;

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

void WriteCase(std::string& xml, const TestCase& testCase) {
    xml += "    <testcase name=\"" + Escaped(testCase.name) + "\" classname=\"" +
           Escaped(testCase.className) + "\" time=\"" + Seconds(testCase.seconds) + "\"";
    const bool failed = testCase.outcome == CaseOutcome::Failed;
    const bool errored = testCase.outcome == CaseOutcome::Error;
    if (testCase.outcome == CaseOutcome::Passed && testCase.systemOut.empty()) {
        xml += "/>\n";
        return;
    }
    xml += ">\n";
    if (testCase.outcome == CaseOutcome::Skipped) xml += "      <skipped/>\n";
    if (failed || errored) {
        const char* element = failed ? "failure" : "error";
        const CaseFailure failure =
            testCase.failure.value_or(CaseFailure{failed ? "failed" : "error", "", "expectation"});
        xml += std::string("      <") + element + " message=\"" + Escaped(failure.message) +
               "\" type=\"" + Escaped(failure.type) + "\">" +
               Escaped(failure.details, Context::Content) + "</" + element + ">\n";
    }
    if (!testCase.systemOut.empty()) {
        xml += "      <system-out>" + Escaped(testCase.systemOut, Context::Content) +
               "</system-out>\n";
    }
    xml += "    </testcase>\n";
}

}  // namespace

std::string WriteJUnitXml(const std::vector<TestSuite>& suites) {
    std::string body;
    Counts total;
    for (const TestSuite& suite : suites) {
        Counts counts;
        for (const TestCase& testCase : suite.cases) counts.add(testCase);
        total.add(counts);
        body += "  <testsuite name=\"" + Escaped(suite.name) + "\"" + counts.attributes() + ">\n";
        for (const TestCase& testCase : suite.cases) WriteCase(body, testCase);
        body += "  </testsuite>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" + total.attributes() + ">\n" +
           body + "</testsuites>\n";
}

}  // namespace tavo::report
