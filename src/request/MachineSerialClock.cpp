// The machine-wide serial number clock and its ledger's text: one line a
// terminal, its id in hexadecimal (any bytes may stand in an id) and the
// millisecond since 1970 last used for it.
#include "MachineSerialClock.h"

#include <charconv>
#include <chrono>
#include <system_error>

#include "SystemText.h"

namespace tavo::request {

namespace {

using Ledger = std::map<std::string, std::int64_t, std::less<>>;

// Entries this much older than the newest reading cannot be met again on a
// clock that goes forward, so the ledger stays small.
constexpr std::int64_t kKeptMilliseconds = 10 * 60 * 1000;
// A clock set back by more than this is not waited for: the readings before
// the step lie too far from those after it to meet.
constexpr std::int64_t kLongestWait = 1000;

std::int64_t MillisecondsOf(const ClockReading& reading) {
    return reading.seconds * 1000 + reading.millisecond;
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

// A line that does not read (one cut short, say) is left out: the worst it
// costs is one serial number that another process may have used too.
Ledger Parse(std::string_view text) {
    Ledger ledger;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const auto space = line.find(' ');
        if (space == std::string_view::npos || end == std::string_view::npos) continue;
        std::int64_t last = 0;
        const std::string_view number = line.substr(space + 1);
        const auto [rest, error] =
            std::from_chars(number.data(), number.data() + number.size(), last);
        if (error == std::errc() && rest == number.data() + number.size()) {
            ledger[std::string(line.substr(0, space))] = last;
        }
    }
    return ledger;
}

std::string Text(const Ledger& ledger) {
    std::string text;
    for (const auto& [terminal, last] : ledger) {
        text += terminal;
        text += ' ';
        text += std::to_string(last);
        text += '\n';
    }
    return text;
}

}  // namespace

MachineSerialClock::MachineSerialClock(Clock& inner, std::unique_ptr<SerialLedgerFile> ledger)
    : m_inner(inner), m_ledger(std::move(ledger)) {}

MachineSerialClock::~MachineSerialClock() = default;

ClockReading MachineSerialClock::readingAfter(std::int64_t last) {
    ClockReading reading = m_inner.now();
    while (MillisecondsOf(reading) <= last && last - MillisecondsOf(reading) < kLongestWait) {
        NapTowardNextMillisecond(m_inner);
        reading = m_inner.now();
    }
    return reading;
}

ClockReading MachineSerialClock::readingForSerialNumber(std::string_view terminalId) {
    const std::lock_guard<std::mutex> turn(m_turn);
    const std::string key = Hex(terminalId);
    const auto own = m_ownLast.find(key);
    std::int64_t last = own == m_ownLast.end() ? INT64_MIN : own->second;
    if (!m_ledger || !m_ledger->lock()) {
        const ClockReading reading = readingAfter(last);
        m_ownLast[key] = MillisecondsOf(reading);
        return reading;
    }
    Ledger ledger = Parse(m_ledger->read().value_or(""));
    if (const auto shared = ledger.find(key); shared != ledger.end() && shared->second > last) {
        last = shared->second;
    }
    const ClockReading reading = readingAfter(last);
    const std::int64_t used = MillisecondsOf(reading);
    m_ownLast[key] = used;
    ledger[key] = used;
    std::erase_if(ledger,
                  [used](const auto& entry) { return entry.second < used - kKeptMilliseconds; });
    (void)m_ledger->replace(Text(ledger));
    m_ledger->unlock();
    return reading;
}

std::unique_ptr<SerialLedgerFile> OpenSerialLedger(const std::filesystem::path& path,
                                                   std::string& reason) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        reason = "cannot create " + text::PathToUtf8(path.parent_path()) + ": " + error.message();
        return nullptr;
    }
    return OpenLedgerFile(path, reason);
}

std::unique_ptr<MachineSerialClock> MakeMachineSerialClock(Clock& inner, std::string& problem) {
    std::unique_ptr<SerialLedgerFile> ledger;
    if (const auto path = DefaultSerialLedgerPath()) {
        ledger = OpenSerialLedger(*path, problem);
    } else {
        problem = "no folder for the serial number ledger (neither XDG_CACHE_HOME nor HOME is set)";
    }
    if (ledger) problem.clear();
    return std::make_unique<MachineSerialClock>(inner, std::move(ledger));
}

}  // namespace tavo::request
