// Calls through the host: one message out, one back, with the host's end
// turned into words when it dies or runs out of time.
#include "HostedPaymentLibrary.h"
#include "AnswerProbe.h"
#include "HostProcess.h"
#include "HostProtocol.h"
#include "SystemText.h"

#include <algorithm>
#include <new>

namespace tavo::paylib {

// What one exchange with the host produced. A non-empty fault means the host is gone and the other
// members are unset; otherwise exactly one of drilled, probed or answer carries the reply, and
// callers test them in that order.
struct HostedPaymentLibrary::Outcome {
    host::AnswerMessage answer;
    std::optional<host::ProbedMessage> probed;
    std::optional<host::DrilledMessage> drilled;
    std::string fault;  // words; empty when the host answered
    // Measured from just before the frame was sent, so it includes the time spent waiting for the
    // host.
    std::chrono::microseconds ran{0};
};

namespace {

// Each receive blocks for at most this long, so the waiter hears stillWaiting roughly every 30 ms
// and a time-out is noticed within about one slice of its limit.
constexpr std::chrono::milliseconds kWaitSlice{30};

// The most that the buffer of incoming messages keeps between calls.
constexpr std::size_t kKeptBufferBytes = std::size_t{1} << 20;

// Starting the host and loading the library is no call of an entry: a short
// time for the calls must not fail a start that a busy machine makes slow.
constexpr std::chrono::seconds kShortestLoadTime{60};

}  // namespace

// Nothing starts here: the host is spawned by the first call that reaches ensureStarted.
HostedPaymentLibrary::HostedPaymentLibrary(std::filesystem::path path, HostedOptions options)
    : m_path(std::move(path)), m_options(std::move(options)) {}

HostedPaymentLibrary::~HostedPaymentLibrary() = default;

// If a host is already running, this returns whatever its start recorded and starts nothing new.
const std::string& HostedPaymentLibrary::loadFailure() {
    ensureStarted();
    return m_loadFailure;
}

// The buffer is cleared so that bytes left by a dead host are never decoded as the reply of the
// next host. With m_host null, the next ensureStarted spawns a fresh one.
void HostedPaymentLibrary::endHost() {
    if (m_host) m_host->stop();
    m_host.reset();
    m_received.clear();
}

// When spawning fails, m_host stays null and m_loadFailure holds the reason, so every later call
// tries the spawn again. With a timeout of zero the load is unlimited; otherwise it gets at least
// 60 s. For example, callTimeout 5 s allows 60 s and 300 s allows 300 s.
void HostedPaymentLibrary::ensureStarted() {
    if (m_host) return;
    std::string reason;
    m_host = StartHostProcess(m_options.hostProgram, reason);
    if (!m_host) {
        m_loadFailure = reason;
        return;
    }
    const auto allowed = m_options.callTimeout.count() == 0
                             ? m_options.callTimeout
                             : std::max(m_options.callTimeout, kShortestLoadTime);
    const Outcome outcome =
        exchange(host::EncodeFrame(host::LoadMessage{text::PathToUtf8(m_path)}), allowed);
    // hostDied has already ended the host here, so callers see a null m_host and report this text
    // through notCallableText.
    if (!outcome.fault.empty()) {
        m_loadFailure = "the library's host ended while loading it: " + outcome.fault;
        return;
    }
    // A LoadedMessage comes back as a Text answer carrying the host's failure text, so an empty
    // value here means the library loaded.
    m_loadFailure = outcome.answer.bytes;
}

// Requires a live m_host. Complete frames still in the buffer are decoded, and the last Fault
// answer among them wins. Decoding stops at the first incomplete or malformed frame. Only when
// none supplied words is the host stopped and its exit status turned into words.
// DescribeProcessEnd never returns empty, so fault is always non-empty.
HostedPaymentLibrary::Outcome HostedPaymentLibrary::hostDied(std::string fallback,
                                                             std::chrono::microseconds ran) {
    // A host that noted how it is failing before it ended is believed.
    std::string words = std::move(fallback);
    for (;;) {
        const host::Decoded decoded = host::DecodeFrame(m_received);
        if (decoded.status != host::DecodeStatus::Complete) break;
        m_received.erase(0, decoded.consumed);
        const auto* answer = std::get_if<host::AnswerMessage>(&decoded.message);
        if (answer && answer->kind == host::AnswerKind::Fault) words = answer->bytes;
    }
    if (words.empty()) {
        m_host->stop();
        words = DescribeProcessEnd(m_host->waitForEnd());
    }
    endHost();
    Outcome outcome;
    outcome.fault = std::move(words);
    outcome.ran = ran;
    return outcome;
}

// Swapping with an empty string releases the buffer's capacity, which clear() alone would keep;
// the allocation failure is then rethrown to the caller.
HostedPaymentLibrary::Outcome HostedPaymentLibrary::exchange(const std::string& frame,
                                                             std::chrono::seconds allowed) {
    try {
        return exchangeOnce(frame, allowed);
    } catch (const std::bad_alloc&) {
        // An answer too long to hold was part read: the host's stream is out
        // of step with its messages now, so the next call goes to a host
        // started anew. The caller tells the press.
        std::string().swap(m_received);
        endHost();
        throw;
    }
}

// Requires a running host. Each pass through the loop first tries to finish a reply from what is
// already buffered, then checks the time limit, then waits one slice for more bytes.
HostedPaymentLibrary::Outcome HostedPaymentLibrary::exchangeOnce(const std::string& frame,
                                                                 std::chrono::seconds allowed) {
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    const auto ran = [&] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
    };
    const auto died = [&](std::string fallback) { return hostDied(std::move(fallback), ran()); };

    if (m_options.waiter) m_options.waiter->callStarted();
    // A destructor guard, so callEnded pairs with callStarted on every return and also when
    // bad_alloc escapes.
    struct Ended {
        CallWaiter* waiter;
        ~Ended() {
            if (waiter) waiter->callEnded();
        }
    } ended{m_options.waiter};

    // With an empty fallback, the words come from any Fault frame already buffered or else from
    // how the process ended.
    if (!m_host->send(frame)) return died({});
    for (;;) {
        // An answer, which can be long, is taken whole from the buffer.
        if (auto answer = host::TakeWholeAnswerFrame(m_received)) {
            if (answer->kind == host::AnswerKind::Fault) return died(std::move(answer->bytes));
            outcome.answer = *std::move(answer);
            outcome.ran = ran();
            return outcome;
        }
        // Malformed bytes mean the stream can no longer be trusted, so the host is ended rather
        // than resynchronised.
        host::Decoded decoded = host::DecodeFrame(m_received);
        if (decoded.status == host::DecodeStatus::Malformed) {
            return died("the library's host sent bytes that are no message");
        }
        if (decoded.status == host::DecodeStatus::Complete) {
            m_received.erase(0, decoded.consumed);
            // A long answer's buffer is let go, not kept for the next one.
            if (m_received.empty() && m_received.capacity() > kKeptBufferBytes) {
                std::string().swap(m_received);
            }
            auto* answer = std::get_if<host::AnswerMessage>(&decoded.message);
            auto* loaded = std::get_if<host::LoadedMessage>(&decoded.message);
            const auto* probed = std::get_if<host::ProbedMessage>(&decoded.message);
            // A DrilledMessage is returned as is; its per-call faults are judged by drill.
            if (auto* drilled = std::get_if<host::DrilledMessage>(&decoded.message)) {
                outcome.drilled = std::move(*drilled);
                outcome.ran = ran();
                return outcome;
            }
            if (answer && answer->kind == host::AnswerKind::Fault) return died(answer->bytes);
            if (probed) {
                outcome.probed = *probed;
                outcome.ran = ran();
                return outcome;
            }
            // Any other message type is a protocol breach, and the host is ended.
            if (!answer && !loaded) return died("the library's host sent a message out of turn");
            // Moved, not copied: an answer can be many megabytes.
            outcome.answer =
                answer ? std::move(*answer)
                       : host::AnswerMessage{host::AnswerKind::Text, std::move(loaded->failure)};
            outcome.ran = ran();
            return outcome;
        }
        // The frame is still incomplete: reserving the size the decoder reports lets the rest of a
        // long frame arrive without repeated reallocations.
        if (decoded.frameBytes > m_received.capacity()) m_received.reserve(decoded.frameBytes);
        // Zero means no limit. Because the check happens only between slices, a call can run up to
        // about 30 ms past allowed.
        if (allowed.count() > 0 && std::chrono::steady_clock::now() - start >= allowed) {
            return died(DescribeTimeOut(allowed));
        }
        // Data simply loops back to decode. Ended reports the host's end through hostDied with no
        // fallback words.
        switch (m_host->receive(m_received, kWaitSlice)) {
            case ReceiveStatus::Ended:
                return died({});
            case ReceiveStatus::Waiting:
                if (m_options.waiter) m_options.waiter->stillWaiting();
                break;
            case ReceiveStatus::Data:
                break;
        }
    }
}

std::string HostedPaymentLibrary::notCallableText(Entry entry, const std::string& reason) const {
    const EntryInfo& info = InfoOf(entry);
    return std::string(info.name) + " (ordinal " + std::to_string(info.ordinal) +
           ") cannot be called: the payment library " + text::PathToUtf8(m_path) +
           " could not be loaded: " + reason + "\n";
}

// Works for WideAnswer and NarrowAnswer alike. Returns true with text still null, so the caller
// returns at once. A fault fills both fault and the output line in unavailable.
template <typename Answer>
bool HostedPaymentLibrary::failed(Entry entry, const Outcome& outcome, Answer& answer) const {
    if (!outcome.fault.empty()) {
        answer.fault = outcome.fault;
        answer.unavailable = FaultLine(entry, outcome.fault, outcome.ran);
        return true;
    }
    if (outcome.answer.kind == host::AnswerKind::Unavailable) {
        answer.unavailable = outcome.answer.bytes;
        return true;
    }
    return false;
}

// Does anything only when a host exists and has already exited. Its remaining output is drained
// without waiting, so hostDied can find a crash note among it; then the host is ended, and the
// next ensureStarted replaces it. m_lastAnswered is not reset on restart.
std::string HostedPaymentLibrary::endedSinceLastCall() {
    if (!m_host || !m_host->hasEnded()) return {};
    // What the host wrote before it ended, a note of its crash among it.
    while (m_host->receive(m_received, std::chrono::milliseconds(0)) == ReceiveStatus::Data) {
    }
    const Outcome ended = hostDied({}, std::chrono::microseconds(0));
    const std::string after = m_lastAnswered.empty() ? std::string("after it was started")
                                                     : "after " + m_lastAnswered + " answered";
    return "the library's host ended between calls, " + after + ": " + ended.fault;
}

// Checking for an end between calls comes before ensureStarted, so that a dead host is reported as
// such and replaced instead of blamed on this call.
WideAnswer HostedPaymentLibrary::callWide(Entry entry, const WideChar* request) {
    std::string endedBefore = endedSinceLastCall();
    ensureStarted();
    if (!m_host) {
        WideAnswer missing{notCallableText(entry, m_loadFailure), nullptr};
        missing.endedBefore = std::move(endedBefore);
        return missing;
    }
    Outcome outcome = exchange(host::EncodeCallFrame(entry, request), m_options.callTimeout);
    WideAnswer answer;
    answer.endedBefore = std::move(endedBefore);
    if (failed(entry, outcome, answer)) return answer;
    // Recorded only for a call the library answered, a Null answer included.
    m_lastAnswered = InfoOf(entry).name;
    if (outcome.answer.kind == host::AnswerKind::Null) return answer;
    // The converted text lives in m_wideAnswer, so the returned pointer stays valid until the next
    // call or releaseLastAnswer.
    m_wideAnswer = host::BytesToWide(outcome.answer.bytes);
    answer.text = AsWideChars(m_wideAnswer.c_str());
    return answer;
}

NarrowAnswer HostedPaymentLibrary::callNarrow(Entry entry, const char* request) {
    std::string endedBefore = endedSinceLastCall();
    ensureStarted();
    if (!m_host) {
        NarrowAnswer missing{notCallableText(entry, m_loadFailure), nullptr};
        missing.endedBefore = std::move(endedBefore);
        return missing;
    }
    Outcome outcome = exchange(host::EncodeCallFrame(entry, request), m_options.callTimeout);
    NarrowAnswer answer;
    answer.endedBefore = std::move(endedBefore);
    if (failed(entry, outcome, answer)) return answer;
    m_lastAnswered = InfoOf(entry).name;
    if (outcome.answer.kind == host::AnswerKind::Null) return answer;
    // Moved rather than copied, since an answer can be very large; text points into
    // m_narrowAnswer.
    m_narrowAnswer = std::move(outcome.answer.bytes);
    answer.text = m_narrowAnswer.c_str();
    return answer;
}

ProbeReply HostedPaymentLibrary::probe(Entry entry, const std::optional<std::string>& request) {
    ProbeReply reply;
    reply.endedBefore = endedSinceLastCall();
    ensureStarted();
    if (!m_host) {
        reply.answer = {host::AnswerKind::Unavailable, host::AnswerStorage::Own,
                        notCallableText(entry, m_loadFailure)};
        return reply;
    }
    const Outcome outcome =
        exchange(host::EncodeFrame(host::ProbeMessage{entry, request}), m_options.callTimeout);
    // Set for faults too, so the caller can tell how long the failed call ran.
    reply.ran = outcome.ran;
    if (!outcome.fault.empty()) {
        reply.fault = outcome.fault;
    } else if (outcome.probed) {
        reply.answer = *outcome.probed;
        m_lastAnswered = InfoOf(entry).name;
    } else if (outcome.answer.kind == host::AnswerKind::Unavailable) {
        // A host that cannot probe calls it a call it cannot make.
        reply.answer = {host::AnswerKind::Unavailable, host::AnswerStorage::Own,
                        outcome.answer.bytes};
    } else {
        // The host replied with something other than a probe result, so the stream is out of step
        // and the host is ended.
        endHost();
        reply.fault = "the library's host sent a message out of turn";
    }
    return reply;
}

HostedPaymentLibrary::DrillReply HostedPaymentLibrary::drill(
    Entry entry, std::uint32_t rounds, const std::vector<std::optional<std::string>>& requests) {
    DrillReply reply;
    reply.endedBefore = endedSinceLastCall();
    ensureStarted();
    if (!m_host) {
        reply.unavailable = notCallableText(entry, m_loadFailure);
        return reply;
    }
    Outcome outcome = exchange(host::EncodeFrame(host::DrillMessage{entry, rounds, requests}),
                               m_options.callTimeout);
    if (!outcome.fault.empty()) {
        reply.fault = outcome.fault;
    } else if (outcome.drilled) {
        // A call that threw is a fault as a lone call's is: the host is done for.
        for (const host::DrillAnswer& answer : outcome.drilled->answers) {
            // The first faulted call decides the reply: its words become fault, the host is ended,
            // and all answers, the good ones included, are dropped.
            if (answer.kind != host::AnswerKind::Fault) continue;
            reply.fault = answer.bytes;
            endHost();
            return reply;
        }
        reply.answers = std::move(outcome.drilled->answers);
        m_lastAnswered = InfoOf(entry).name;
    } else if (outcome.answer.kind == host::AnswerKind::Unavailable) {
        reply.unavailable = outcome.answer.bytes;
    } else {
        endHost();
        reply.fault = "the library's host sent a message out of turn";
    }
    return reply;
}

// A host that exited on its own but has not yet been noticed by endedSinceLastCall still reports
// its process number here.
std::optional<long long> HostedPaymentLibrary::hostProcessId() const {
    if (!m_host) return std::nullopt;
    return m_host->processId();
}

RereadReply HostedPaymentLibrary::reread() {
    RereadReply reply;
    // Never starts a host: with none running, the reply stays empty.
    if (!m_host) return reply;
    const Outcome outcome =
        exchange(host::EncodeFrame(host::RereadMessage{}), m_options.callTimeout);
    if (!outcome.fault.empty()) {
        reply.fault = outcome.fault;
    } else if (outcome.answer.kind == host::AnswerKind::Text) {
        reply.bytes = outcome.answer.bytes;
    }
    return reply;
}

// Swapping with empty strings frees the memory, which clear() would keep. Any text pointer from
// the last answer is invalid afterwards.
void HostedPaymentLibrary::releaseLastAnswer() {
    std::string().swap(m_narrowAnswer);
    std::u16string().swap(m_wideAnswer);
}

}  // namespace tavo::paylib
