// Calls an entry of a library bound in this process and looks at the answer
// where it lies: inside the request or not, and the same bytes when read
// again later. The host runs it for a hosted library, the check itself for
// one inside the console.
#pragma once

#include <optional>
#include <string>

#include "DynamicPaymentLibrary.h"
#include "HostedPaymentLibrary.h"

namespace tavo::conformance {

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

}  // namespace tavo::conformance
