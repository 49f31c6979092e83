// A scenario file of any bytes: read, or refused with a usage error that
// names the file and one of its lines; nothing else escapes. What is read is
// whole: there are steps, a retry has a press to repeat and 1 to 100000
// times, the seconds are from 0 to 86400, every pattern compiled and every
// path reads again as the one it was read from.
#include <re2/re2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "InputFile.h"
#include "Scenario.h"
#include "SystemText.h"
#include "UsageError.h"

namespace {

using namespace tavo::scenario;

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool Seconds(double seconds) { return seconds >= 0 && seconds <= 86400; }

void CheckPath(const ValuePath& path) {
    const auto again = ParseValuePath(path.text);
    const auto* read = std::get_if<ValuePath>(&again);
    if (read == nullptr || read->field != path.field || read->steps != path.steps)
        Fail("a scenario's path does not read again as itself");
}

void CheckExpectations(const std::vector<Expectation>& expectations) {
    for (const Expectation& expectation : expectations) {
        CheckPath(expectation.path);
        if (expectation.kind == Expectation::Kind::Matches &&
            (expectation.pattern == nullptr || !expectation.pattern->ok())) {
            Fail("a scenario kept a pattern that did not compile");
        }
    }
}

void CheckScenario(const Scenario& scenario) {
    if (scenario.steps.empty()) Fail("a scenario without steps was read");
    for (const Step& step : scenario.steps) {
        CheckExpectations(step.expect);
        for (const Capture& capture : step.captures) CheckPath(capture.path);
        if (!Seconds(step.waitSeconds)) Fail("a wait out of range was read");
        if (step.retry) {
            if (step.press == nullptr) Fail("a retry without a press was read");
            if (step.retry->times < 1 || step.retry->times > 100000)
                Fail("a retry's times out of range was read");
            if (!Seconds(step.retry->intervalSeconds)) Fail("a retry's interval out of range");
            CheckExpectations(step.retry->until);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tavo::fuzzing::InputFile file("scenario.json");
    file.write(data, size);
    try {
        CheckScenario(ReadScenario(file.path()));
    } catch (const UsageError& error) {
        const std::size_t line =
            tavo::fuzzing::LineNamed(error.message(), tavo::text::PathToUtf8(file.path()));
        if (line == 0 ||
            line > tavo::fuzzing::LinesOf({reinterpret_cast<const char*>(data), size})) {
            std::fprintf(stderr, "usage error without a line of the file: %s\n",
                         error.message().c_str());
            std::abort();
        }
    }
    return 0;
}
