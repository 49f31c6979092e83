// Certifying a payment library: each of the fifteen entries pressed once
// and its answer held against what the console relies on, and the file
// that was checked named beyond doubt.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AnswerProbe.h"
#include "Colour.h"
#include "PaymentLibrary.h"
#include "RunIdentity.h"

namespace tavo::conformance {

enum class Check { Bound, Answers, OwnStorage, Stable, Text, Json, Survives };
enum class Result { Pass, Fail, Skip };

// The checks in the order every report lists them, with their names there.
inline constexpr std::array<std::pair<Check, std::string_view>, 7> kChecks{{
    {Check::Bound, "bound"},
    {Check::Answers, "answers"},
    {Check::OwnStorage, "own storage"},
    {Check::Stable, "stable"},
    {Check::Text, "text"},
    {Check::Json, "JSON"},
    {Check::Survives, "survives"},
}};

std::string_view NameOf(Check check);
std::string_view NameOf(Result result);

struct CheckRow {
    paylib::Entry entry;
    Check check;
    Result result;
    std::string detail;                   // why it failed or was skipped; empty when it passed
    std::chrono::microseconds micros{0};  // the entry's call
};

// The file that was checked.
struct LibraryFacts {
    std::filesystem::path path;  // absolute
    std::optional<std::uintmax_t> size;
    std::optional<std::string> sha256;
    std::optional<std::string> modified;        // UTC, ISO 8601, to the second
    std::optional<std::string> fileVersion;     // the Windows version resource's
    std::optional<std::string> productVersion;  // the Windows version resource's
};

LibraryFacts ReadLibraryFacts(const std::filesystem::path& path);

// The version resource's file and product versions ("1.0.0.1"); none where
// the file has none or the platform keeps none.
struct VersionResource {
    std::string fileVersion;
    std::string productVersion;
};
std::optional<VersionResource> ReadVersionResource(const std::filesystem::path& path);

// Where the probes run: in the library's host, or in this process.
class ProbeTarget {
  public:
    virtual ~ProbeTarget() = default;
    virtual paylib::ProbeReply probe(paylib::Entry entry,
                                     const std::optional<std::string>& request) = 0;
    virtual paylib::RereadReply reread() = 0;
};

// What a check makes of one entry's call and of its answer read again just
// before the next call.
std::vector<CheckRow> JudgeEntry(paylib::Entry entry, const paylib::ProbeReply& call,
                                 const paylib::RereadReply& again);

// A payment library for the commands that sends every call through a probe
// and judges it: the commands compose the requests as they always do.
class ProbingLibrary final : public paylib::PaymentLibrary {
  public:
    explicit ProbingLibrary(ProbeTarget& target) : m_target(target) {}

    paylib::WideAnswer callWide(paylib::Entry entry, const paylib::WideChar* request) override;
    paylib::NarrowAnswer callNarrow(paylib::Entry entry, const char* request) override;

    // Judges the last call, reading its answer again first; then every row so far.
    std::vector<CheckRow> finish();

    // Called with each entry's rows as soon as they are judged: the check
    // takes seconds, and its table is shown as it grows.
    void onJudged(std::function<void(const std::vector<CheckRow>&)> judged) {
        m_judged = std::move(judged);
    }

  private:
    void judgePrevious();
    const paylib::ProbeReply& call(paylib::Entry entry, const std::optional<std::string>& request);

    ProbeTarget& m_target;
    std::optional<paylib::Entry> m_previous;
    paylib::ProbeReply m_reply;
    std::chrono::steady_clock::time_point m_returned;
    std::vector<CheckRow> m_rows;
    std::string m_narrowAnswer;
    std::u16string m_wideAnswer;
    std::function<void(const std::vector<CheckRow>&)> m_judged;
};

// An answer is read again no sooner than this after its call returned: the
// next press of an operator comes later still.
inline constexpr std::chrono::milliseconds kReadAgainAfter{150};

struct CheckCounts {
    std::size_t passed = 0;
    std::size_t failed = 0;
    std::size_t skipped = 0;
};
CheckCounts Count(const std::vector<CheckRow>& rows);

// The reports: a table for people, JSON, and JUnit XML with a test case
// per entry and check. loadFailure is empty when the library loaded.
std::string WriteCheckTable(const LibraryFacts& facts, const std::string& loadFailure,
                            const std::vector<CheckRow>& rows);
// The table in its three parts, printed as the check goes: the library and
// the columns' heads (or why it cannot be loaded), an entry's line from its
// rows, and the failures, the skips and the totals.
std::string WriteCheckHead(const LibraryFacts& facts, const std::string& loadFailure);
std::string WriteCheckLine(paylib::Entry entry, const std::vector<CheckRow>& rows,
                           support::Paint paint);
std::string WriteCheckTail(const std::vector<CheckRow>& rows);
std::string WriteCheckJson(const LibraryFacts& facts, const std::string& loadFailure,
                           const std::vector<CheckRow>& rows);
std::string WriteCheckJUnit(const LibraryFacts& facts, const std::string& loadFailure,
                            const std::vector<CheckRow>& rows,
                            const report::RunIdentity* identity = nullptr);
// The self-contained HTML page: the identity, the totals, a chart of each
// entry's call time, the table of entries and checks, and what failed.
std::string WriteCheckHtml(const report::RunIdentity& identity, const std::string& loadFailure,
                           const std::vector<CheckRow>& rows);

}  // namespace tavo::conformance
