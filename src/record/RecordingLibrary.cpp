// The recording decorator.
#include "RecordingLibrary.h"

#include <string_view>

#include "PressWarnings.h"
#include "TextConversion.h"

namespace tavo::record {

namespace {

template <typename Call>
auto Timed(std::chrono::microseconds& total, Call&& call) {
    const auto start = std::chrono::steady_clock::now();
    auto answer = call();
    total += std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    return answer;
}

// An entry that could not be called was never handed the request, and the
// time spent finding that out is not the library's. A call that crashed or
// ran out of time was handed it, and its time was the library's.
template <typename Answer>
void NoteAnswer(CallRecord& record, const Answer& answer, std::optional<std::string> bytes,
                std::chrono::microseconds before) {
    if (!answer.endedBefore.empty()) record.hostEndedBefore = answer.endedBefore;
    if (!answer.fault.empty()) {
        record.called = true;
        record.fault = answer.fault;
        record.answerBytes.reset();
        return;
    }
    if (!answer.called()) {
        record.requestBytes.reset();
        record.emptyMembers.clear();
        record.timeInLibrary = before;
        return;
    }
    record.called = true;
    record.returnedNoText = answer.text == nullptr;
    record.answerBytes = std::move(bytes);
}

}  // namespace

paylib::WideAnswer RecordingLibrary::callWide(paylib::Entry entry,
                                              const paylib::WideChar* request) {
    const auto before = m_record.timeInLibrary;
    if (request != nullptr) {
        const std::u16string_view wide = paylib::AsChar16(request);
        m_record.emptyMembers = EmptyFieldMembers(wide);
        if (m_keep == CallBytes::Kept) m_record.requestBytes = text::ToUtf16LeBytes(wide);
    }
    paylib::WideAnswer answer =
        Timed(m_record.timeInLibrary, [&] { return m_inner.callWide(entry, request); });
    std::optional<std::string> bytes;
    if (answer.text != nullptr && m_keep == CallBytes::Kept) {
        bytes = text::ToUtf16LeBytes(paylib::AsChar16(answer.text));
    }
    NoteAnswer(m_record, answer, std::move(bytes), before);
    return answer;
}

paylib::NarrowAnswer RecordingLibrary::callNarrow(paylib::Entry entry, const char* request) {
    const auto before = m_record.timeInLibrary;
    if (request != nullptr) {
        const std::string_view narrow(request);
        m_record.emptyMembers = EmptyFieldMembers(narrow);
        if (m_keep == CallBytes::Kept) m_record.requestBytes = std::string(narrow);
    }
    paylib::NarrowAnswer answer =
        Timed(m_record.timeInLibrary, [&] { return m_inner.callNarrow(entry, request); });
    // Without a transcript the bytes serve only to tell where an answer that
    // is not code page 936 text goes wrong: a valid one, however long, is
    // not copied.
    std::optional<std::string> bytes;
    if (answer.text != nullptr &&
        (m_keep == CallBytes::Kept || !IsCodePage936Text(std::string_view(answer.text)))) {
        bytes = std::string(answer.text);
    }
    NoteAnswer(m_record, answer, std::move(bytes), before);
    return answer;
}

}  // namespace tavo::record
