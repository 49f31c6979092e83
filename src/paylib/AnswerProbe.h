// Probing: calling an entry and looking at the answer where it lies, inside
// the request or not, and the same bytes when read again later. AnswerProbe
// does it for a library bound in this process; the host runs it for a hosted
// library, the check itself for one inside the console.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "HostProtocol.h"

namespace tavo::paylib {

class DynamicPaymentLibrary;

// A probed call's outcome: the answer, where it lay and how long the call
// took; fault holds the words when the call did not come back.
struct ProbeReply {
    host::ProbedMessage answer;
    std::string fault;
    std::chrono::microseconds ran{0};
    // Set when the library's host had ended on its own since the call
    // before, as a call's answer tells it; the probe went to a new host.
    std::string endedBefore{};
};

// The last probed answer read again: its bytes (none when there was no
// answer), or the words for what reading it did to the library.
struct RereadReply {
    std::optional<std::string> bytes;
    std::string fault;
};

class AnswerProbe {
  public:
    explicit AnswerProbe(paylib::DynamicPaymentLibrary& library) : m_library(library) {}

    // The request is narrow bytes, or UTF-16LE for a UTF-16 entry; none for
    // the version entries. It stays alive until the next probe, so that an
    // answer lying in it can still be read.
    paylib::ProbeReply probe(paylib::Entry entry, const std::optional<std::string>& request);

    // The last answer read again at the address the entry gave, up to its
    // terminating zero; no bytes when there was no answer.
    [[nodiscard]] paylib::RereadReply reread() const;

  private:
    paylib::DynamicPaymentLibrary& m_library;
    std::string m_narrowRequest;
    std::u16string m_wideRequest;
    const void* m_answer = nullptr;
    paylib::TextWidth m_width = paylib::TextWidth::Narrow;
};

}  // namespace tavo::paylib
