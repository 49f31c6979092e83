// The JUnit writer: counts, outcomes and text that XML cannot hold as it is.
#include <gtest/gtest.h>

#include "JUnitReport.h"

namespace {

using namespace tavo::report;

// Totals are derived from the cases: suite "one" has three cases, one failed and one skipped, and
// its time is 0.5 + 0.25 + 0 = 0.750, written with three decimals. The empty suite "two" still
// gets an element with zero counts, and the root sums both suites.
TEST(JUnitReport, CountsEachSuiteAndTheWhole) {
    const std::vector<TestSuite> suites = {
        {"one",
         {{"a", "one", 0.5, CaseOutcome::Passed, {}, ""},
          {"b", "one", 0.25, CaseOutcome::Failed, CaseFailure{"why", "expected\nactual\n"}, "out"},
          {"c", "one", 0, CaseOutcome::Skipped, {}, ""}}},
        {"two", {}},
    };
    // A passed case with no output closes in a single tag. A failed case holds its failure text
    // with the line breaks kept, followed by its captured output in system-out.
    EXPECT_EQ(WriteJUnitXml(suites),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<testsuites tests=\"3\" failures=\"1\" errors=\"0\" skipped=\"1\" time=\"0.750\">\n"
              "  <testsuite name=\"one\" tests=\"3\" failures=\"1\" errors=\"0\" skipped=\"1\" "
              "time=\"0.750\">\n"
              "    <testcase name=\"a\" classname=\"one\" time=\"0.500\"/>\n"
              "    <testcase name=\"b\" classname=\"one\" time=\"0.250\">\n"
              "      <failure message=\"why\" type=\"expectation\">expected\nactual\n</failure>\n"
              "      <system-out>out</system-out>\n"
              "    </testcase>\n"
              "    <testcase name=\"c\" classname=\"one\" time=\"0.000\">\n"
              "      <skipped/>\n"
              "    </testcase>\n"
              "  </testsuite>\n"
              "  <testsuite name=\"two\" tests=\"0\" failures=\"0\" errors=\"0\" skipped=\"0\" "
              "time=\"0.000\">\n"
              "  </testsuite>\n"
              "</testsuites>\n");
}

TEST(JUnitReport, EscapesWhatXmlCannotHoldAsItIs) {
    struct Case {
        const char* name;
        std::string text;
        const char* attribute;
        const char* content;
    };
    // Each row gives the input, then how it must read inside an attribute and inside element
    // content. Quotes and line breaks are escaped only in attributes. Control bytes and invalid
    // UTF-8 become the same replacement sequence in both places.
    const Case kCases[] = {
        {"markup", "<a & \"b\">", "&lt;a &amp; &quot;b&quot;&gt;", "&lt;a &amp; \"b\"&gt;"},
        {"line breaks", "a\r\nb\tc", "a&#13;&#10;b&#9;c", "a&#13;\nb\tc"},
        {"control characters", std::string("a\x01") + "b",
         "a\xEF\xBF\xBD"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"invalid UTF-8",
         "a\xFF"
         "b\xC3",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},
        {"Chinese", "订单", "订单", "订单"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The text serves as both the case name and its output, so one document checks both the
        // attribute and the content forms.
        const std::string xml =
            WriteJUnitXml({{"s", {{c.text, "s", 0, CaseOutcome::Passed, {}, c.text}}}});
        EXPECT_NE(xml.find("<testcase name=\"" + std::string(c.attribute) + "\""),
                  std::string::npos)
            << xml;
        EXPECT_NE(xml.find("<system-out>" + std::string(c.content) + "</system-out>"),
                  std::string::npos)
            << xml;
    }
}

}  // namespace
