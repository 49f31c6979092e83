// A scriptable payment library for tests: records every call and answers
// what the test set, or null, or "cannot be called".
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "PaymentLibrary.h"

namespace tavo::test_support {

struct RecordedCall {
    paylib::Entry entry;
    bool hadRequest;
    std::u16string wideRequest;  // for UTF-16 entries
    std::string narrowRequest;   // for narrow entries
};

class FakePaymentLibrary final : public paylib::PaymentLibrary {
  public:
    // The answer every UTF-16 / narrow entry gives unless set per entry.
    void answerWide(paylib::Entry entry, std::u16string answer) {
        m_wide[entry] = std::move(answer);
    }
    void answerNarrow(paylib::Entry entry, std::string answer) {
        m_narrow[entry] = std::move(answer);
    }
    void answerNull(paylib::Entry entry) { m_null[entry] = true; }
    void makeUnavailable(paylib::Entry entry, std::string reason) {
        m_unavailable[entry] = std::move(reason);
    }
    // Answers from the argument's own storage, as a careless library might.
    void answerWithRequestStorage(paylib::Entry entry) { m_echoStorage[entry] = true; }

    paylib::WideAnswer callWide(paylib::Entry entry, const paylib::WideChar* request) override;
    paylib::NarrowAnswer callNarrow(paylib::Entry entry, const char* request) override;

    [[nodiscard]] const std::vector<RecordedCall>& calls() const { return m_calls; }
    [[nodiscard]] const RecordedCall& lastCall() const { return m_calls.back(); }

  private:
    std::map<paylib::Entry, std::u16string> m_wide;
    std::map<paylib::Entry, std::string> m_narrow;
    std::map<paylib::Entry, bool> m_null;
    std::map<paylib::Entry, bool> m_echoStorage;
    std::map<paylib::Entry, std::string> m_unavailable;
    std::vector<RecordedCall> m_calls;
    std::u16string m_wideAnswer;
    std::string m_narrowAnswer;
};

}  // namespace tavo::test_support
