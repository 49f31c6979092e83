// What names a run beyond doubt: the library file (where, how big, its
// digest, what its version entries answered), how it was run, by which
// runner, on which machine and when. Gathered once per run; every report
// that names the run reads it from here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavo::report {

struct VersionAnswer {
    std::string entry;   // "getVersion"
    std::string answer;  // the answer as UTF-8, or what kept it from being one, in words
};

struct RunIdentity {
    std::string libraryPath;  // absolute, UTF-8
    std::optional<std::uintmax_t> librarySize;
    std::optional<std::string> librarySha256;
    std::vector<VersionAnswer> versionAnswers;
    std::string isolation;  // "process" or "none"
    std::string runner;     // "tavoRelixCli 1.0.0.1 (commit 1a2b3c4)"
    std::string hostName;
    std::string started;  // UTC, ISO 8601 to the second: "2026-12-17T20:12:36Z"
};

// The identity as name and value pairs, in the order the reports list them:
// "library.path", "library.size", "library.sha256", "library.getVersion", ...,
// "isolation", "runner". An unknown size or digest reads "unknown".
std::vector<std::pair<std::string, std::string>> IdentityProperties(const RunIdentity& identity);

}  // namespace tavo::report
