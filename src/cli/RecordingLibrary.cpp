// The recording decorator.
#include "RecordingLibrary.h"

#include <string_view>

#include "TextConversion.h"

namespace tavo::cli {

namespace {

// Runs the call and adds its duration, in whole microseconds, to the record's time in the library,
// since that time accumulates over calls. A non-empty fault in the answer replaces the record's
// fault; an empty one leaves any earlier fault in place.
template <typename Call>
auto Timed(CallRecord& record, Call&& call) {
    const auto start = std::chrono::steady_clock::now();
    auto answer = call();
    record.timeInLibrary += std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    if (!answer.fault.empty()) record.fault = answer.fault;
    return answer;
}

}  // namespace

paylib::WideAnswer RecordingLibrary::callWide(paylib::Entry entry,
                                              const paylib::WideChar* request) {
    // A null request leaves the record's earlier request bytes as they were.
    if (request != nullptr) {
        // The wide request is kept as UTF-16 little-endian bytes.
        m_record.requestBytes = text::ToUtf16LeBytes(paylib::AsChar16(request));
    }
    return Timed(m_record, [&] { return m_inner.callWide(entry, request); });
}

paylib::NarrowAnswer RecordingLibrary::callNarrow(paylib::Entry entry, const char* request) {
    if (request != nullptr) m_record.requestBytes = std::string(request);
    return Timed(m_record, [&] { return m_inner.callNarrow(entry, request); });
}

}  // namespace tavo::cli
