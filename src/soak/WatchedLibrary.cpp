// Timing each call and telling its fault.
#include "WatchedLibrary.h"

namespace tavo::soak {

template <typename Answer, typename Call>
Answer WatchedLibrary::watched(paylib::Entry entry, Call call) {
    const auto start = SoakRecorder::Clock::now();
    Answer answer = call();
    const auto latency = SoakRecorder::Clock::now() - start;
    // A host that ended between calls is a fault of the press before, found
    // at this one; this call itself went to a host started anew.
    if (!answer.endedBefore.empty()) m_recorder.endedBefore(entry, answer.endedBefore);
    m_recorder.pressed(entry, latency, answer.fault);
    return answer;
}

paylib::WideAnswer WatchedLibrary::callWide(paylib::Entry entry, const paylib::WideChar* request) {
    return watched<paylib::WideAnswer>(entry, [&] { return m_inner.callWide(entry, request); });
}

paylib::NarrowAnswer WatchedLibrary::callNarrow(paylib::Entry entry, const char* request) {
    return watched<paylib::NarrowAnswer>(entry, [&] { return m_inner.callNarrow(entry, request); });
}

}  // namespace tavo::soak
