// Wraps the payment library to note, for the transcript, the exact bytes of
// each request and answer, the time spent inside the library and any fault of its.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "PaymentLibrary.h"

namespace tavo::record {

struct CallRecord {
    // False until an entry was actually called: a missing library or entry
    // leaves no request bytes and no time behind.
    bool called = false;
    std::optional<std::string> requestBytes;  // UTF-16LE or code page 936, no terminating zero
    std::optional<std::string> answerBytes;   // the same forms; empty when the answer was null
    std::chrono::microseconds timeInLibrary{0};
    std::optional<std::string> fault;  // what happened to the library, in words
};

class RecordingLibrary final : public paylib::PaymentLibrary {
  public:
    explicit RecordingLibrary(paylib::PaymentLibrary& inner) : m_inner(inner) {}

    paylib::WideAnswer callWide(paylib::Entry entry, const paylib::WideChar* request) override;
    paylib::NarrowAnswer callNarrow(paylib::Entry entry, const char* request) override;

    // What the calls since the last take recorded.
    CallRecord take() { return std::exchange(m_record, {}); }

  private:
    paylib::PaymentLibrary& m_inner;
    CallRecord m_record;
};

}  // namespace tavo::record
