// The scriptable payment library.
#include "FakePaymentLibrary.h"

namespace tavo::test_support {

paylib::WideAnswer FakePaymentLibrary::callWide(paylib::Entry entry,
                                                const paylib::WideChar* request) {
    // Each call is logged first, with whether a request came and its text, so tests can check
    // calls even when the answer is scripted to fail.
    m_calls.push_back(
        {entry, request != nullptr, request ? std::u16string(paylib::AsChar16(request)) : u"", ""});
    // The checks run in order: unavailable, then null, then echo, then a scripted or default
    // answer.
    if (auto it = m_unavailable.find(entry); it != m_unavailable.end())
        return {it->second, nullptr};
    if (m_null[entry]) return {{}, nullptr};
    // Echo hands back the caller's own request pointer as the answer.
    if (m_echoStorage[entry]) return {{}, request};
    auto it = m_wide.find(entry);
    // The answer lives in a member so the returned pointer stays valid after return, until the
    // next wide call replaces it.
    m_wideAnswer = it != m_wide.end() ? it->second : u"answer";
    return {{}, paylib::AsWideChars(m_wideAnswer.c_str())};
}

paylib::NarrowAnswer FakePaymentLibrary::callNarrow(paylib::Entry entry, const char* request) {
    m_calls.push_back({entry, request != nullptr, u"", request ? std::string(request) : ""});
    if (auto it = m_unavailable.find(entry); it != m_unavailable.end())
        return {it->second, nullptr};
    if (m_null[entry]) return {{}, nullptr};
    if (m_echoStorage[entry]) return {{}, request};
    auto it = m_narrow.find(entry);
    // As with wide calls, the next narrow call overwrites this string and the pointer to it.
    m_narrowAnswer = it != m_narrow.end() ? it->second : "answer";
    return {{}, m_narrowAnswer.c_str()};
}

}  // namespace tavo::test_support
