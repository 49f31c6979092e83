// A test report in the JUnit XML form that CI servers read: suites of cases,
// each passed, failed, in error or skipped, with what it printed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "RunIdentity.h"

namespace tavo::report {

struct CaseFailure {
    std::string message;  // one line
    std::string details;  // the expected and actual values, one per line
    // What kind of failure or error: a CI server shows it beside the message.
    std::string type = "expectation";
};

// Failed: the case ran and what it checked did not hold. Error: the case
// could not be judged (the library could not be called, or failed), as
// JUnit's consumers tell the two apart.
enum class CaseOutcome { Passed, Failed, Error, Skipped };

struct TestCase {
    std::string name;
    std::string className;
    double seconds = 0;
    CaseOutcome outcome = CaseOutcome::Passed;
    // Set when the case failed or is in error; for a skipped case, why it
    // was skipped (its message alone is written).
    std::optional<CaseFailure> failure;
    std::string systemOut;
};

struct TestSuite {
    std::string name;
    std::vector<TestCase> cases;
};

// The whole document, UTF-8, every text escaped; characters that XML 1.0
// cannot hold become U+FFFD. With the run's identity, each suite carries
// its start time and machine (timestamp, hostname) and names the library
// and the runner in its properties, which CI servers show beside the cases.
std::string WriteJUnitXml(const std::vector<TestSuite>& suites,
                          const RunIdentity* identity = nullptr);

}  // namespace tavo::report
