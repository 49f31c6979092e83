// The order statuses' names and words.
#include "Records.h"

#include <array>

namespace tavo::simulator {

namespace {

struct StatusInfo {
    OrderStatus status;
    std::string_view name;
    std::string_view message;
};

// Rows follow the order of the OrderStatus enum, because StatusName and StatusMessage use the
// enum's value as the index; a new status needs its row at the same position and a larger array
// size, and nothing in this file checks that order.
constexpr std::array<StatusInfo, 7> kStatuses{{
    {OrderStatus::Paying, "PAYING", "支付中 / paying"},
    {OrderStatus::Paid, "PAID", "已支付 / paid"},
    {OrderStatus::PartiallyRefunded, "PARTIAL_REFUND", "部分退款 / partially refunded"},
    {OrderStatus::Refunded, "REFUNDED", "已全额退款 / fully refunded"},
    {OrderStatus::Closed, "CLOSED", "已撤销关闭 / closed by a revoke before payment"},
    {OrderStatus::Reversed, "REVERSED", "已撤销冲正 / revoked after payment and refunded in full"},
    {OrderStatus::Failed, "FAILED", "支付失败 / payment failed"},
}};

}  // namespace

// The status's underlying value picks the row, so Refunded, the fourth enumerator, reads the
// fourth row and gives "REFUNDED".
std::string_view StatusName(OrderStatus status) {
    return kStatuses[static_cast<std::size_t>(status)].name;
}

std::string_view StatusMessage(OrderStatus status) {
    return kStatuses[static_cast<std::size_t>(status)].message;
}

// Scans the rows for an exact, case-sensitive match, so "paid" or " PAID" gives no status.
std::optional<OrderStatus> StatusFromName(std::string_view name) {
    for (const StatusInfo& info : kStatuses) {
        if (info.name == name) return info.status;
    }
    return std::nullopt;
}

}  // namespace tavo::simulator
