// The concurrency drill of a soak (--threads K): after each press, the same
// entry called by K threads of the host at once, each with a request of its
// own, and every answer checked to belong to its own request.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "HostedPaymentLibrary.h"
#include "SoakRecorder.h"
#include "SoakResults.h"

namespace tavo::soak {

// The rounds each thread of a drill calls: two, so that a thread's second
// call meets the others' first ones still under way.
inline constexpr std::uint32_t kDrillRounds = 2;

// The merchantTradeSN member's value in a request or an answer (narrow
// bytes or UTF-16 units alike, as the member's name and a serial number
// are ASCII); nothing without one.
[[nodiscard]] std::optional<std::string> SerialOf(const std::string& text);
[[nodiscard]] std::optional<std::string> SerialOf(const std::u16string& text);

// The request with its merchantTradeSN's last two characters made the
// thread's number (00 to 63): as long as the original and of its kind, and
// distinct for each thread of a drill. A request without one is unchanged.
[[nodiscard]] std::string WithThreadSerial(std::string request, std::size_t thread);
[[nodiscard]] std::u16string WithThreadSerial(std::u16string request, std::size_t thread);

// Wraps the library the console presses: each call goes through as it is,
// then, when it answered, the drill follows.
class DrillingLibrary final : public paylib::PaymentLibrary {
  public:
    using Driller = std::function<paylib::HostedPaymentLibrary::DrillReply(
        paylib::Entry, std::uint32_t, const std::vector<std::optional<std::string>>&)>;

    DrillingLibrary(paylib::PaymentLibrary& inner, Driller driller, std::size_t threads,
                    SoakRecorder& recorder)
        : m_inner(inner), m_driller(std::move(driller)), m_threads(threads), m_recorder(recorder) {}

    paylib::WideAnswer callWide(paylib::Entry entry, const paylib::WideChar* request) override;
    paylib::NarrowAnswer callNarrow(paylib::Entry entry, const char* request) override;

    // The verdict on what the drills found: failed when any answer crossed.
    [[nodiscard]] Verdict verdict() const;

  private:
    // What a drill is checked against: each thread's request as sent (its
    // bytes), its serial number, and the answer the entry gave alone.
    struct Alone {
        std::vector<std::optional<std::string>> requests;
        std::vector<std::optional<std::string>> serials;
        std::string answerBytes;
        bool echoesSerial = false;  // the lone answer carried its request's serial
        bool wide = false;
    };

    void drill(paylib::Entry entry, const Alone& alone);
    void crossed(const std::string& example);

    paylib::PaymentLibrary& m_inner;
    Driller m_driller;
    std::size_t m_threads;
    SoakRecorder& m_recorder;
    std::uint64_t m_drills = 0;
    std::uint64_t m_answers = 0;
    std::uint64_t m_crossed = 0;
    std::uint64_t m_faulted = 0;
    std::string m_firstCrossed;
    std::string m_firstFault;
};

}  // namespace tavo::soak
