// Probing one entry where the library is.
#include "AnswerProbe.h"

#include <chrono>
#include <cstdint>

#include "DynamicPaymentLibrary.h"

namespace tavo::paylib {

namespace {

using paylib::host::AnswerKind;
using paylib::host::AnswerStorage;

// Addresses are compared as numbers: the answer and the request are no
// parts of one array as far as the language knows.
bool LiesWithin(const void* answer, const void* begin, std::size_t bytes) {
    const auto at = reinterpret_cast<std::uintptr_t>(answer);
    const auto first = reinterpret_cast<std::uintptr_t>(begin);
    // Unsigned subtraction keeps the sum first + bytes from overflowing: with a request at 1000 of
    // 10 bytes, an answer at 1009 lies within it and one at 1010 does not.
    return at >= first && at - first < bytes;
}

}  // namespace

paylib::ProbeReply AnswerProbe::probe(paylib::Entry entry,
                                      const std::optional<std::string>& request) {
    const paylib::EntryInfo& info = paylib::InfoOf(entry);
    // Cleared before the call, so a fault, an unavailable entry or a null answer leaves reread()
    // with nothing to read.
    m_answer = nullptr;
    m_width = info.width;
    paylib::ProbeReply reply;
    const auto start = std::chrono::steady_clock::now();
    const void* requestBegin = nullptr;
    std::size_t requestBytes = 0;
    std::string unavailable;
    std::string fault;
    std::string bytes;
    const void* text = nullptr;
    if (info.width == paylib::TextWidth::Utf16) {
        // Kept in a member rather than a local, so an answer pointing into the request can still
        // be read by reread() until the next probe.
        m_wideRequest = paylib::host::BytesToWide(request.value_or(""));
        requestBegin = m_wideRequest.data();
        // The terminating zero counts: three UTF-16 units span 8 bytes, so an answer at the
        // terminator still counts as inside the request.
        requestBytes = (m_wideRequest.size() + 1) * sizeof(char16_t);
        const paylib::WideAnswer answer = m_library.callWide(
            entry, request ? paylib::AsWideChars(m_wideRequest.c_str()) : nullptr);
        unavailable = answer.unavailable;
        fault = answer.fault;
        text = answer.text;
        if (answer.text != nullptr) bytes = paylib::host::WideToBytes(answer.text);
    } else {
        m_narrowRequest = request.value_or("");
        requestBegin = m_narrowRequest.data();
        requestBytes = m_narrowRequest.size() + 1;
        const paylib::NarrowAnswer answer =
            m_library.callNarrow(entry, request ? m_narrowRequest.c_str() : nullptr);
        unavailable = answer.unavailable;
        fault = answer.fault;
        text = answer.text;
        if (answer.text != nullptr) bytes = answer.text;
    }
    reply.ran = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    // A fault outranks unavailability, which outranks a null answer.
    if (!fault.empty()) {
        reply.fault = fault;
    } else if (!unavailable.empty()) {
        reply.answer = {AnswerKind::Unavailable, AnswerStorage::Own, unavailable};
    } else if (text == nullptr) {
        reply.answer = {AnswerKind::Null, AnswerStorage::Own, {}};
    } else {
        m_answer = text;
        // Without a request the empty member's buffer is still measured, so the test is skipped to
        // keep an answer there from counting as in the request.
        const bool inRequest = request && LiesWithin(text, requestBegin, requestBytes);
        reply.answer = {AnswerKind::Text, inRequest ? AnswerStorage::InRequest : AnswerStorage::Own,
                        std::move(bytes)};
    }
    return reply;
}

paylib::RereadReply AnswerProbe::reread() const {
    paylib::RereadReply reply;
    if (m_answer == nullptr) return reply;
    if (m_width == paylib::TextWidth::Utf16) {
        // Only meaningful while the request members are untouched since the probe, since the
        // answer may lie inside them.
        reply.bytes = paylib::host::WideToBytes(static_cast<const paylib::WideChar*>(m_answer));
    } else {
        reply.bytes = std::string(static_cast<const char*>(m_answer));
    }
    return reply;
}

}  // namespace tavo::paylib
