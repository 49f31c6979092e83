// Building a drill's requests, and checking its answers against them.
#include "ThreadDrill.h"

#include <algorithm>

namespace tavo::soak {

namespace {

using paylib::host::AnswerKind;

// Returns the index just past the opening quote of the first "merchantTradeSN" key's string value,
// allowing whitespace around the colon. For "merchantTradeSN" : "A17" it points at A. The key is
// rebuilt in Text's character type, so the same code serves narrow and UTF-16 text.
template <typename Text>
std::optional<std::size_t> SerialAt(const Text& text) {
    constexpr std::string_view kName = "\"merchantTradeSN\"";
    const Text name(kName.begin(), kName.end());
    std::size_t at = text.find(name);
    if (at == Text::npos) return std::nullopt;
    at += name.size();
    const auto skip = [&] {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t'))
            ++at;
    };
    skip();
    if (at >= text.size() || text[at] != ':') return std::nullopt;
    ++at;
    skip();
    if (at >= text.size() || text[at] != '"') return std::nullopt;
    return at + 1;
}

template <typename Text>
std::optional<std::string> SerialIn(const Text& text) {
    const auto at = SerialAt(text);
    if (!at) return std::nullopt;
    // The serial ends at the next quote. Each code unit is cast to char when copied.
    const std::size_t end = text.find(static_cast<typename Text::value_type>('"'), *at);
    if (end == Text::npos) return std::nullopt;
    std::string serial;
    for (std::size_t i = *at; i < end; ++i) serial += static_cast<char>(text[i]);
    return serial;
}

// Replaces the serial's last two characters with the thread's last two decimal digits: thread 7
// turns "A12345" into "A12307". A request without a serial comes back unchanged.
template <typename Text>
Text ThreadSerial(Text request, std::size_t thread) {
    const auto at = SerialAt(request);
    if (!at) return request;
    const std::size_t end = request.find(static_cast<typename Text::value_type>('"'), *at);
    if (end == Text::npos) return request;
    const char digits[] = {static_cast<char>('0' + thread / 10 % 10),
                           static_cast<char>('0' + thread % 10)};
    // A serial too short to give up two characters grows by them instead.
    const std::size_t from = end - *at >= 2 ? end - 2 : end;
    request.replace(from, end - from, Text(std::begin(digits), std::end(digits)));
    return request;
}

// An answer's text as words in an example: at most a line of it.
std::string Shortened(std::string text) {
    // Newlines become spaces and anything past 160 characters is cut, so one example fits on one
    // line of a verdict's detail.
    constexpr std::size_t kMost = 160;
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (text.size() > kMost) text = text.substr(0, kMost) + "...";
    return text;
}

}  // namespace

std::optional<std::string> SerialOf(const std::string& text) { return SerialIn(text); }
std::optional<std::string> SerialOf(const std::u16string& text) { return SerialIn(text); }

std::string WithThreadSerial(std::string request, std::size_t thread) {
    return ThreadSerial(std::move(request), thread);
}
std::u16string WithThreadSerial(std::u16string request, std::size_t thread) {
    return ThreadSerial(std::move(request), thread);
}

// The inner library answers first, and its answer is returned unchanged. The drill runs only after
// a call that was made and gave text. A null request still fills one empty slot per thread, so
// serials has m_threads entries for drill to index. echoesSerial records whether the answer
// repeats the request's own serial.
paylib::WideAnswer DrillingLibrary::callWide(paylib::Entry entry, const paylib::WideChar* request) {
    paylib::WideAnswer answer = m_inner.callWide(entry, request);
    if (!answer.called() || answer.text == nullptr) return answer;
    Alone alone;
    alone.wide = true;
    const std::u16string own = request ? std::u16string(paylib::AsChar16(request)) : u"";
    for (std::size_t thread = 0; thread < m_threads; ++thread) {
        if (request == nullptr) {
            alone.requests.emplace_back();
            alone.serials.emplace_back();
            continue;
        }
        const std::u16string mine = WithThreadSerial(own, thread);
        alone.requests.emplace_back(paylib::host::WideToBytes(paylib::AsWideChars(mine.c_str())));
        alone.serials.push_back(SerialOf(mine));
    }
    const std::u16string told(paylib::AsChar16(answer.text));
    alone.answerBytes = paylib::host::WideToBytes(answer.text);
    alone.echoesSerial = request != nullptr && SerialOf(own) && SerialOf(told) == SerialOf(own);
    drill(entry, alone);
    return answer;
}

paylib::NarrowAnswer DrillingLibrary::callNarrow(paylib::Entry entry, const char* request) {
    paylib::NarrowAnswer answer = m_inner.callNarrow(entry, request);
    if (!answer.called() || answer.text == nullptr) return answer;
    Alone alone;
    const std::string own = request ? std::string(request) : std::string();
    for (std::size_t thread = 0; thread < m_threads; ++thread) {
        if (request == nullptr) {
            alone.requests.emplace_back();
            alone.serials.emplace_back();
            continue;
        }
        // The serial is taken before mine is moved into the requests.
        std::string mine = WithThreadSerial(own, thread);
        alone.serials.push_back(SerialOf(mine));
        alone.requests.emplace_back(std::move(mine));
    }
    alone.answerBytes = answer.text;
    alone.echoesSerial =
        request != nullptr && SerialOf(own) && SerialOf(alone.answerBytes) == SerialOf(own);
    drill(entry, alone);
    return answer;
}

// Counts every crossed answer but keeps only the first as the example.
void DrillingLibrary::crossed(const std::string& example) {
    ++m_crossed;
    if (m_firstCrossed.empty()) m_firstCrossed = example;
}

// Sends the per-thread requests for kDrillRounds rounds. A host that ended before the drill is
// recorded as a fault first. A fault among the threads ends the drill without checking any
// answers.
void DrillingLibrary::drill(paylib::Entry entry, const Alone& alone) {
    const std::string name(paylib::InfoOf(entry).name);
    const paylib::HostedPaymentLibrary::DrillReply reply =
        m_driller(entry, kDrillRounds, alone.requests);
    ++m_drills;
    if (!reply.endedBefore.empty()) m_recorder.faulted(entry, reply.endedBefore);
    if (!reply.fault.empty()) {
        // A crash or a hang among the threads: a fault of the press, whose
        // next press goes to a host started anew.
        ++m_faulted;
        const std::string words =
            name + " with " + std::to_string(m_threads) + " threads at once: " + reply.fault;
        if (m_firstFault.empty())
            m_firstFault = "press " + std::to_string(m_recorder.presses()) + ", " + words;
        m_recorder.faulted(entry, words);
        return;
    }
    // Entries without an argument must answer exactly as they did alone. The other entries are
    // checked through the serial each answer carries.
    const bool version = paylib::InfoOf(entry).argument == paylib::Argument::None;
    for (const paylib::host::DrillAnswer& answer : reply.answers) {
        ++m_answers;
        const std::size_t thread = answer.thread;
        // Answers from a thread with no slot are ignored.
        if (thread >= alone.serials.size()) continue;
        const std::string where = "press " + std::to_string(m_recorder.presses()) + ", " + name +
                                  " thread " + std::to_string(thread + 1) + " round " +
                                  std::to_string(answer.round + 1) + ": ";
        if (version) {
            if (answer.kind != AnswerKind::Text || answer.bytes != alone.answerBytes) {
                const std::string shown = alone.wide
                                              ? "the answer differs from the one given alone"
                                              : "answered " + Shortened(answer.bytes) + ", alone " +
                                                    Shortened(alone.answerBytes);
                crossed(where + shown);
            }
            continue;
        }
        if (answer.kind != AnswerKind::Text) continue;
        const std::optional<std::string> serial =
            alone.wide ? SerialOf(paylib::host::BytesToWide(answer.bytes)) : SerialOf(answer.bytes);
        const std::optional<std::string>& own = alone.serials[thread];
        // Answers that are not text, carry no serial, have no request serial to compare with, or
        // match their own serial are not crossed.
        if (!serial || !own || *serial == *own) continue;
        const auto sibling = std::find(alone.serials.begin(), alone.serials.end(), serial);
        // A foreign serial counts only if it is a sibling thread's or the library echoes serials.
        // Otherwise the library may simply make up its own.
        if (!alone.echoesSerial && sibling == alone.serials.end()) continue;
        std::string shown = where + "the answer carries merchantTradeSN " + *serial;
        if (sibling != alone.serials.end()) {
            shown += ", thread " + std::to_string(sibling - alone.serials.begin() + 1) + "'s";
        }
        crossed(shown + ", not its own " + *own);
    }
}

// Crashes and hangs do not fail this verdict; they reach the run's faults through the recorder.
// With no drills at all, the verdict is not judged, and that detail replaces the one built above.
Verdict DrillingLibrary::verdict() const {
    Verdict verdict{"threads-crosstalk",
                    VerdictResult::Passed,
                    static_cast<double>(m_crossed),
                    "crossed answers",
                    {}};
    verdict.result = m_crossed > 0 ? VerdictResult::Failed : VerdictResult::Passed;
    verdict.detail = std::to_string(m_drills) + " drills of " + std::to_string(m_threads) +
                     " threads at once, " + std::to_string(m_answers) +
                     " answers: " + std::to_string(m_crossed) + " crossed";
    if (!m_firstCrossed.empty()) verdict.detail += " (the first, " + m_firstCrossed + ")";
    verdict.detail += "; " + std::to_string(m_faulted) + " crashed or hung";
    if (!m_firstFault.empty()) verdict.detail += " (the first, " + m_firstFault + ")";
    if (m_drills == 0) {
        verdict.result = VerdictResult::NotJudged;
        verdict.detail = "no press answered, so no drill was made";
    }
    return verdict;
}

}  // namespace tavo::soak
