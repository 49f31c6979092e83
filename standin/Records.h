// What the simulator keeps: payments (orders), their refunds and revokes.
// No record holds a device key or a payment code; an order keeps at most the
// payment code's last four digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ResultCodes.h"

namespace tavo::simulator {

enum class OrderStatus { Paying, Paid, PartiallyRefunded, Refunded, Closed, Reversed, Failed };

// "PAYING", "PAID", ...: the status member of the answers and the column.
std::string_view StatusName(OrderStatus status);
// The Chinese and English words for the status, for statusMsg.
std::string_view StatusMessage(OrderStatus status);
std::optional<OrderStatus> StatusFromName(std::string_view name);

// Paid, refunded, closed or failed: nothing more happens by itself.
inline bool IsSettled(OrderStatus status) { return status != OrderStatus::Paying; }

enum class PaymentKind { MerchantScan, CustomerScan };

struct OrderRecord {
    std::int64_t id = 0;
    std::string platformOrderNo;
    std::string organizationNo;
    std::string merchantId;
    std::string terminalId;
    std::string operId;
    std::string merchantTradeSN;
    PaymentKind kind = PaymentKind::MerchantScan;
    std::string payType;
    std::int64_t paymentAmount = 0;
    std::int64_t orderAmount = 0;
    std::int64_t refundedAmount = 0;
    OrderStatus status = OrderStatus::Paying;
    // The code the payment was answered with while it was made or settled:
    // a pending code, a decline, or Success.
    ResultCode resultCode = ResultCode::Success;
    std::string paymentCodeLast4;
    // UTF-8, as the merchant sent them.
    std::string orderTitle;
    std::string userOrderNo;
    std::string discountComment;
    std::string attachment;
    std::int64_t createdAtMs = 0;
    // A paying order settles by itself at this moment, to this status and code.
    std::optional<std::int64_t> settlesAtMs;
    OrderStatus settlesTo = OrderStatus::Paid;
    ResultCode settleCode = ResultCode::Success;
    std::optional<std::int64_t> paidAtMs;
    std::optional<std::int64_t> closedAtMs;

    [[nodiscard]] std::int64_t refundable() const {
        return status == OrderStatus::Paid || status == OrderStatus::PartiallyRefunded
                   ? paymentAmount - refundedAmount
                   : 0;
    }
};

struct RefundRecord {
    std::int64_t id = 0;
    std::string refundNo;
    std::int64_t orderId = 0;
    std::string platformOrderNo;
    std::string merchantId;
    std::string merchantTradeSN;
    std::int64_t amount = 0;
    // The order as the refund left it, so that a repeated request answers the same.
    std::int64_t refundedAfter = 0;
    OrderStatus statusAfter = OrderStatus::PartiallyRefunded;
    std::int64_t createdAtMs = 0;
};

struct RevokeRecord {
    std::int64_t id = 0;
    std::string revokeNo;
    std::int64_t orderId = 0;
    std::string platformOrderNo;
    std::string merchantId;
    std::string merchantTradeSN;  // the revoke's own
    std::string merchantTSN;      // the payment's
    std::int64_t reversedAmount = 0;
    OrderStatus statusAfter = OrderStatus::Closed;
    std::int64_t createdAtMs = 0;
};

}  // namespace tavo::simulator
