// Test payment codes: like a card network's test numbers, a payment code that
// begins with one of these prefixes makes a merchant-scan payment take a
// chosen outcome; every other valid payment code pays at once.
#pragma once

#include <array>
#include <string_view>

#include "ResultCodes.h"

namespace tavo::simulator {

enum class PaymentOutcome {
    Paid,                  // paid at once
    Declined,              // failed at once, with the decline's result code
    ConfirmThenPaid,       // paying until the confirmation delay, then paid
    ConfirmThenCancelled,  // paying until the confirmation delay, then failed
    TimeoutThenPaid,       // answered as a time-out; paid after the settle delay
};

struct TestPaymentCode {
    std::string_view prefix;
    PaymentOutcome outcome;
    ResultCode declineCode;  // for Declined and ConfirmThenCancelled
    std::string_view description;
};

inline constexpr std::array<TestPaymentCode, 6> kTestPaymentCodes{{
    {"990001", PaymentOutcome::Declined, ResultCode::InsufficientFunds,
     "declined: insufficient funds"},
    {"990002", PaymentOutcome::Declined, ResultCode::PaymentCodeExpired, "declined: expired code"},
    {"990003", PaymentOutcome::Declined, ResultCode::RiskDeclined, "declined by risk control"},
    {"990004", PaymentOutcome::ConfirmThenPaid, ResultCode::Success,
     "the customer must confirm; paying, then paid"},
    {"990005", PaymentOutcome::ConfirmThenCancelled, ResultCode::CustomerCancelled,
     "the customer must confirm, then cancels; paying, then failed"},
    {"990006", PaymentOutcome::TimeoutThenPaid, ResultCode::Success,
     "platform time-out; paying, then paid"},
}};

// The test code that the payment code selects, or null for an ordinary one.
const TestPaymentCode* FindTestPaymentCode(std::string_view paymentCode);

}  // namespace tavo::simulator
