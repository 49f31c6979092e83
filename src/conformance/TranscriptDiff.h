// Two transcripts compared press by press: the command, the request's bytes
// (and its first differing member), and the answer member by member.
#pragma once

#include <json/value.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "SecretMasker.h"

namespace tavo::conformance {

struct Difference {
    std::size_t press = 0;  // from 1
    std::string command;    // A's, else B's
    std::string path;       // "answer refunds[0].amount", "request orderTitle", "command", ...
    std::string a;          // as shown: JSON text, "(absent)", or what the bytes are
    std::string b;
};

// The members that differ on every run by design, left out unless asked
// for: the times of the platform's and the transcript's own, the serial and
// platform numbers that each run makes anew, the query condition that
// carries one, the time in the library and the run's id.
inline constexpr std::string_view kDefaultIgnored[] = {
    "closeTime",       "createTime", "merchantTSN", "merchantTradeSN", "micros", "payTime",
    "platformOrderNo", "queryCond",  "refundNo",    "revokeNo",        "run",    "time"};

struct DiffOptions {
    // Member names left out at any depth, and paths from the top of a
    // request or an answer ("refunds[].amount" for every element,
    // "refunds[0].amount" for one): an entry with a "." or a "[" is a path.
    std::set<std::string> ignored;
    record::SecretDisplay secrets = record::SecretDisplay::Masked;
};

struct DiffOutcome {
    std::vector<Difference> differences;
    std::size_t pressesA = 0;
    std::size_t pressesB = 0;
};

// The lines of a transcript file; nothing, with what is wrong in error
// ("LINE: ..."), when a line is no transcript line. A line cut by a run that
// was killed in its write is left out and its number put in cutLines: the
// last line when it has no line end, and anywhere else a line that stops
// inside its object, or that one ends and a whole line follows on it (as a
// run that appended onto the fragment left it).
std::optional<std::vector<Json::Value>> ReadTranscriptLines(
    const std::filesystem::path& path, std::string& error,
    std::vector<std::size_t>* cutLines = nullptr);

// What --diff says of a cut line: "FILE:LINE: a cut line (no line end), left out".
std::string CutLineNote(const std::filesystem::path& path, std::size_t line);

// The lines of one run of the runner, by their run id; lines of a
// transcript from before run ids share the id "".
struct TranscriptRun {
    std::string id;
    std::vector<Json::Value> lines;
};

// The runs in the order of their first lines; runs that two runners wrote
// at once, line by line in turn, are told apart still.
std::vector<TranscriptRun> SplitRuns(std::vector<Json::Value> lines);

// The run that which names: empty for the last; "-N" for the Nth from the
// last, "N" for the Nth from the first; else a run id, or the start of the
// one id that starts so. Nothing, with why in error, when none fits.
std::optional<std::size_t> PickRun(const std::vector<TranscriptRun>& runs, const std::string& which,
                                   std::string& error);

DiffOutcome DiffTranscripts(const std::vector<Json::Value>& a, const std::vector<Json::Value>& b,
                            const DiffOptions& options);

// One line per difference, then the summary line.
std::string WriteDiff(const DiffOutcome& outcome);

}  // namespace tavo::conformance
