// The result codes that every answer carries in resultCode, with the text of
// resultMsg. The numbers are part of the simulator's published behaviour:
// never renumber one, only add.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavo::simulator {

enum class ResultCode {
    Success,
    WaitingForScan,
    WaitingForConfirmation,
    PlatformTimeout,
    DuplicateSerialNumber,
    InsufficientFunds,
    PaymentCodeExpired,
    RiskDeclined,
    CustomerCancelled,
    BadEncoding,
    RequestTooLarge,
    NotJson,
    NotObject,
    MissingMember,
    MemberNotString,
    InvalidMember,
    BadAmount,
    PaymentAboveOrder,
    BadPaymentCode,
    BadPayType,
    UnknownInstitution,
    UnknownMerchant,
    UnknownTerminal,
    UnknownOperator,
    DeviceKeyMismatch,
    OrderNotFound,
    OrderNotPaid,
    RefundExceedsBalance,
    OrderStateForbids,
    SerialNumberConflict,
    SimulatorUnavailable,
    DatabaseFailure,
    BadFaultSetting,
};

struct ResultInfo {
    ResultCode code;
    std::string_view number;   // the four digits of resultCode
    std::string_view message;  // UTF-8: Chinese, " / ", English
};

const ResultInfo& InfoOf(ResultCode code);
std::optional<ResultCode> ResultCodeFromNumber(std::string_view number);

// resultMsg: the code's message, then ": " and the detail when there is one.
std::string ResultMessage(ResultCode code, std::string_view detail);

}  // namespace tavo::simulator
