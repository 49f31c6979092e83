// The run's identity.
#include "RunFacts.h"

#include <chrono>
#include <ctime>

#include "JsonText.h"
#include "SystemText.h"
#include "TextConversion.h"

namespace tavo::conformance {

namespace {

// Both AskVersions and TellVersionsNotAsked walk this list, so versionAnswers holds the same names
// in the same order whether the versions were asked or not.
constexpr paylib::Entry kVersionEntries[] = {paylib::Entry::getVersion, paylib::Entry::getVersionA};

// The answer on one line where it reads as JSON, as a report's property
// holds it; as it stands where it does not.
template <typename Answer>
std::string Told(const Answer& answer, std::string text) {
    // The checks run in order. A fault wins over everything, then an entry that was never called
    // tells why, then a null text. Only text that parses, tolerantly, as JSON is compacted onto
    // one line; any other text comes back as it stands.
    if (!answer.fault.empty()) return "the library failed: " + answer.fault;
    if (!answer.called()) return answer.unavailable;
    if (answer.text == nullptr) return "returned no text";
    if (const support::JsonReading reading = support::ReadJson(text, support::kTolerantJson);
        reading.value) {
        return support::CompactJson(*reading.value);
    }
    return text;
}

}  // namespace

report::RunIdentity IdentifyRun(const LibraryFacts& facts, std::string isolation,
                                std::string runner) {
    // versionAnswers is left empty here and filled later by AskVersions or TellVersionsNotAsked;
    // started is the moment of this call.
    report::RunIdentity identity;
    identity.libraryPath = text::PathToUtf8(facts.path);
    identity.librarySize = facts.size;
    identity.librarySha256 = facts.sha256;
    identity.isolation = std::move(isolation);
    identity.runner = std::move(runner);
    identity.hostName = MachineName();
    identity.started = UtcNow();
    return identity;
}

void AskVersions(report::RunIdentity& identity, paylib::PaymentLibrary& library,
                 const record::SecretMasker& masker) {
    // Cleared first so that asking twice replaces the answers instead of appending a second set.
    identity.versionAnswers.clear();
    for (const paylib::Entry entry : kVersionEntries) {
        const paylib::EntryInfo& info = paylib::InfoOf(entry);
        std::string told;
        // The entry's declared text width decides which call is made; neither is given a request.
        if (info.width == paylib::TextWidth::Utf16) {
            const paylib::WideAnswer answer = library.callWide(entry, nullptr);
            // The text is converted only when the entry was called and returned text. Otherwise
            // the empty string is passed, and Told never reads it because it returns earlier.
            told = Told(answer, answer.text != nullptr && answer.called()
                                    ? text::Utf16ToUtf8(paylib::AsChar16(answer.text))
                                    : std::string());
        } else {
            const paylib::NarrowAnswer answer = library.callNarrow(entry, nullptr);
            // The narrow answer goes through UTF-16 on its way to UTF-8, the same route the wide
            // answer takes.
            told = Told(answer, answer.text != nullptr && answer.called()
                                    ? text::Utf16ToUtf8(text::NarrowToWide(answer.text))
                                    : std::string());
        }
        // The masking runs on the finished text, so a secret echoed inside a fault message or
        // inside compacted JSON is hidden as well.
        identity.versionAnswers.push_back({std::string(info.name), masker.maskUtf8(told)});
    }
}

void AskVersionsOnceDone(report::RunIdentity& identity, bool loaded, bool failedInTheRun,
                         const std::function<void(report::RunIdentity&)>& ask) {
    // A library that never loaded is reported as such even when the run is also marked as failed.
    if (!loaded) {
        TellVersionsNotAsked(identity, "not asked: the library was not loaded");
    } else if (failedInTheRun) {
        TellVersionsNotAsked(identity, "not asked: the library failed in this run");
    } else {
        ask(identity);
    }
}

void TellVersionsNotAsked(report::RunIdentity& identity, const std::string& why) {
    identity.versionAnswers.clear();
    for (const paylib::Entry entry : kVersionEntries)
        identity.versionAnswers.push_back({std::string(paylib::InfoOf(entry).name), why});
}

// Any failure to break the time down or to format it gives "unknown" rather than an empty or
// partial stamp.
std::string UtcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
#if defined(_WIN32)
    if (gmtime_s(&utc, &now) != 0) return "unknown";
#else
    if (gmtime_r(&now, &utc) == nullptr) return "unknown";
#endif
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) return "unknown";
    return text;
}

}  // namespace tavo::conformance
