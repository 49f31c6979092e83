// The payment library loaded in a host process of its own: a library that
// crashes, exits or hangs ends the host, not the console. The host starts at
// the first call and again at the first call after one ended.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostProtocol.h"
#include "PaymentLibrary.h"

namespace tavo::paylib {

class HostProcess;
struct ProbeReply;
struct RereadReply;

// Told while a call is under way, so that a window can keep painting and
// show that it waits; all three run on the calling thread.
class CallWaiter {
  public:
    virtual ~CallWaiter() = default;
    virtual void callStarted() = 0;
    // Every few tens of milliseconds while the library has not answered.
    virtual void stillWaiting() = 0;
    virtual void callEnded() = 0;
};

struct HostedOptions {
    std::filesystem::path hostProgram;
    // Zero: wait for as long as the library takes.
    std::chrono::seconds callTimeout{300};
    CallWaiter* waiter = nullptr;  // not owned; may be null
};

class HostedPaymentLibrary final : public PaymentLibrary {
  public:
    HostedPaymentLibrary(std::filesystem::path path, HostedOptions options);
    ~HostedPaymentLibrary() override;

    // Empty when the library loaded in the host; else why it did not. Starts
    // the host when none runs.
    [[nodiscard]] const std::string& loadFailure();

    WideAnswer callWide(Entry entry, const WideChar* request) override;
    NarrowAnswer callNarrow(Entry entry, const char* request) override;
    void releaseLastAnswer() override;

    // Calls an entry and has the host tell where its answer lies; the request
    // is narrow bytes, or UTF-16LE for a UTF-16 entry. The replies are those
    // of AnswerProbe.h.
    ProbeReply probe(Entry entry, const std::optional<std::string>& request);
    // Has the host read the last probed answer again where it lies.
    RereadReply reread();

    // A concurrency drill: entry called by one host thread per request
    // (bytes as probe takes them), started together, rounds times each.
    // fault is set when the library crashed or hung (the host is ended),
    // unavailable when the entry could not be called; else every answer
    // with its thread and round.
    struct DrillReply {
        std::string fault;
        std::string unavailable;
        std::vector<host::DrillAnswer> answers;
        std::string endedBefore;
    };
    DrillReply drill(Entry entry, std::uint32_t rounds,
                     const std::vector<std::optional<std::string>>& requests);

    // The running host's process number; nothing while none runs (before
    // the first call, after one ended).
    [[nodiscard]] std::optional<long long> hostProcessId() const;

  private:
    // What came back for one message; it holds the host's messages, which
    // only this library's own source reads.
    struct Outcome;

    void ensureStarted();
    // A host that ended on its own since the last call (a library thread
    // that crashed after its entry returned, say) is told as such, never
    // blamed on the call about to be made, which goes to a new host.
    [[nodiscard]] std::string endedSinceLastCall();
    void endHost();
    // Sends one framed message and waits for the host's reply within allowed (0: no limit).
    // Throws std::bad_alloc, with the host ended, when a reply cannot be held.
    Outcome exchange(const std::string& frame, std::chrono::seconds allowed);
    Outcome exchangeOnce(const std::string& frame, std::chrono::seconds allowed);
    // The outcome of a call whose host ended, or is ended now, with fallback
    // as the words when the host told none.
    Outcome hostDied(std::string fallback, std::chrono::microseconds ran);
    [[nodiscard]] std::string notCallableText(Entry entry, const std::string& reason) const;
    template <typename Answer>
    [[nodiscard]] bool failed(Entry entry, const Outcome& outcome, Answer& answer) const;

    std::filesystem::path m_path;
    HostedOptions m_options;
    std::unique_ptr<HostProcess> m_host;
    std::string m_received;
    std::string m_loadFailure;
    // The entry whose answer came last, for the words of an end between calls.
    std::string m_lastAnswered;
    // The last answer, kept until the next call as the library keeps its own.
    std::string m_narrowAnswer;
    std::u16string m_wideAnswer;
};

}  // namespace tavo::paylib
