// Two transcripts compared press by press: the command, the request's bytes
// (and its first differing member), and the answer member by member.
#pragma once

#include <json/value.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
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

struct DiffOptions {
    std::set<std::string> ignored;  // member names left out at any depth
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

DiffOutcome DiffTranscripts(const std::vector<Json::Value>& a, const std::vector<Json::Value>& b,
                            const DiffOptions& options);

// One line per difference, then the summary line.
std::string WriteDiff(const DiffOutcome& outcome);

}  // namespace tavo::conformance
