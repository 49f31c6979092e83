// A transcript of any bytes, as --diff reads it: its lines read, or refused
// with the number of one of its lines. The lines read differ in nothing from
// themselves; against the same lines shifted by one press, every difference
// names a press of the two, and the report has a line for each and the
// summary.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "InputFile.h"
#include "TranscriptDiff.h"

namespace {

using namespace tavo::conformance;

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void CheckLines(const std::vector<Json::Value>& lines, tavo::record::SecretDisplay secrets) {
    for (const Json::Value& line : lines) {
        if (!line.isObject() || !line["command"].isString())
            Fail("a line without a command was read");
    }
    DiffOptions options;
    options.secrets = secrets;
    const DiffOutcome same = DiffTranscripts(lines, lines, options);
    if (!same.differences.empty()) Fail("a transcript differs from itself");
    if (WriteDiff(same).rfind("no differences in ", 0) != 0) Fail("no differences, told wrong");

    const std::vector<Json::Value> shifted(lines.begin() + (lines.empty() ? 0 : 1), lines.end());
    const DiffOutcome outcome = DiffTranscripts(lines, shifted, options);
    for (const Difference& difference : outcome.differences) {
        if (difference.press < 1 || difference.press > lines.size())
            Fail("a difference names no press");
    }
    std::size_t reportLines = 0;
    for (const char c : WriteDiff(outcome)) reportLines += c == '\n' ? 1 : 0;
    if (reportLines != outcome.differences.size() + 1) Fail("the report is not a line each");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tavo::fuzzing::InputFile file("transcript.jsonl");
    file.write(data, size);
    std::string error;
    const auto lines = ReadTranscriptLines(file.path(), error);
    if (!lines) {
        // "LINE: what"
        std::size_t line = 0;
        std::size_t at = 0;
        while (at < error.size() && error[at] >= '0' && error[at] <= '9' && line < 100000000)
            line = line * 10 + static_cast<std::size_t>(error[at++] - '0');
        if (line == 0 || error.compare(at, 2, ": ") != 0 ||
            line > tavo::fuzzing::LinesOf({reinterpret_cast<const char*>(data), size})) {
            std::fprintf(stderr, "refused without a line of the file: %s\n", error.c_str());
            std::abort();
        }
        return 0;
    }
    // The first byte chooses whether secrets are shown, so both ways are fuzzed.
    CheckLines(*lines, size > 0 && data[0] % 2 == 1 ? tavo::record::SecretDisplay::Shown
                                                    : tavo::record::SecretDisplay::Masked);
    return 0;
}
