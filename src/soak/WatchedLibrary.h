// The payment library as a soak run presses it: every call is timed and
// told to the recorder, whichever command or scenario step made it.
#pragma once

#include "PaymentLibrary.h"
#include "SoakRecorder.h"

namespace tavo::soak {

class WatchedLibrary final : public paylib::PaymentLibrary {
  public:
    WatchedLibrary(paylib::PaymentLibrary& inner, SoakRecorder& recorder)
        : m_inner(inner), m_recorder(recorder) {}

    paylib::WideAnswer callWide(paylib::Entry entry, const paylib::WideChar* request) override;
    paylib::NarrowAnswer callNarrow(paylib::Entry entry, const char* request) override;

  private:
    template <typename Answer, typename Call>
    Answer watched(paylib::Entry entry, Call call);

    paylib::PaymentLibrary& m_inner;
    SoakRecorder& m_recorder;
};

}  // namespace tavo::soak
