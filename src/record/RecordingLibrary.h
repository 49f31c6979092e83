// Wraps the payment library to note, for the transcript, the exact bytes of
// each request and answer, the time spent inside the library and any fault of its.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PaymentLibrary.h"

namespace tavo::record {

struct CallRecord {
    // False until an entry was actually called: a missing library or entry
    // leaves no request bytes and no time behind.
    bool called = false;
    std::optional<std::string> requestBytes;  // UTF-16LE or code page 936, no terminating zero
    // The members of fields that the request carried as empty texts, noted
    // whether or not its bytes are kept.
    std::vector<const char*> emptyMembers;
    std::optional<std::string> answerBytes;  // the same forms; empty when the answer was null
    // The entry was called and gave a null pointer, no text at all: the output
    // box then holds the console's words, which no check should read as JSON.
    bool returnedNoText = false;
    std::chrono::microseconds timeInLibrary{0};
    std::optional<std::string> fault;  // what happened to the library, in words
    // The library's host had ended on its own before this call: in words.
    std::optional<std::string> hostEndedBefore;
};

// Whether a call's request and UTF-16 answer bytes are kept: only a
// transcript shows them, and a copy of many megabytes costs about as much as
// making the text. A narrow answer is always kept: its warning tells where
// it stops being code page 936 text.
enum class CallBytes { Kept, Dropped };

class RecordingLibrary final : public paylib::PaymentLibrary {
  public:
    explicit RecordingLibrary(paylib::PaymentLibrary& inner) : m_inner(inner) {}

    paylib::WideAnswer callWide(paylib::Entry entry, const paylib::WideChar* request) override;
    paylib::NarrowAnswer callNarrow(paylib::Entry entry, const char* request) override;
    void releaseLastAnswer() override { m_inner.releaseLastAnswer(); }

    // What the calls since the last take recorded.
    CallRecord take() { return std::exchange(m_record, {}); }

    void keepCallBytes(CallBytes keep) { m_keep = keep; }

  private:
    paylib::PaymentLibrary& m_inner;
    CallRecord m_record;
    CallBytes m_keep = CallBytes::Kept;
};

}  // namespace tavo::record
