// The table of result codes. 0xxx success, 1xxx pending or already done,
// 2xxx declined by the (simulated) customer's bank, 3xxx a malformed request,
// 4xxx an unknown or unauthorised identity, 5xxx refused by the order's
// state, 9xxx the simulator itself.
#include "ResultCodes.h"

#include <array>

namespace tavo::simulator {

namespace {

// Each row pairs a ResultCode with its number as text and its Chinese and English message. Rows
// must stay in the enum's order because InfoOf uses the code's value as the index. The size 33
// must equal the number of rows: with fewer rows, the rest would be filled with code value 0, and
// the check below would fail.
constexpr std::array<ResultInfo, 33> kResults{{
    {ResultCode::Success, "0000", "成功 / success"},
    {ResultCode::WaitingForScan, "1001",
     "订单已创建，等待顾客扫码支付 / order created; waiting for the customer to scan and pay"},
    {ResultCode::WaitingForConfirmation, "1002",
     "等待顾客在手机上确认支付 / waiting for the customer to confirm the payment"},
    {ResultCode::PlatformTimeout, "1003",
     "支付平台超时，结果未知，请查询订单 / platform time-out; the outcome is unknown, query the "
     "order"},
    {ResultCode::DuplicateSerialNumber, "1004",
     "商户单号已使用，返回原交易，未重复扣款 / merchantTradeSN already used; the existing "
     "transaction is answered and nothing is charged again"},
    {ResultCode::InsufficientFunds, "2001", "余额不足 / declined: insufficient funds"},
    {ResultCode::PaymentCodeExpired, "2002",
     "付款码已过期 / declined: the payment code has expired"},
    {ResultCode::RiskDeclined, "2003", "交易存在风险，已拒绝 / declined by risk control"},
    {ResultCode::CustomerCancelled, "2004", "顾客取消了支付 / the customer cancelled the payment"},
    {ResultCode::BadEncoding, "3001",
     "请求文本编码无效 / the request text is not valid code page 936"},
    {ResultCode::RequestTooLarge, "3002", "请求过大 / the request is too large"},
    {ResultCode::NotJson, "3003", "请求不是 JSON 文本 / the request is not JSON"},
    {ResultCode::NotObject, "3004", "请求不是 JSON 对象 / the request is not a JSON object"},
    {ResultCode::MissingMember, "3005", "缺少成员 / missing member"},
    {ResultCode::MemberNotString, "3006", "成员不是字符串 / member is not a string"},
    {ResultCode::InvalidMember, "3007", "成员无效 / invalid member"},
    {ResultCode::BadAmount, "3008",
     "金额必须是以分为单位的正整数，如 100 表示 1 元 / an amount must be a whole number of fen "
     "written in decimal, such as 100 for 1 yuan"},
    {ResultCode::PaymentAboveOrder, "3009",
     "支付金额超过订单金额 / paymentAmount exceeds orderAmount"},
    {ResultCode::BadPaymentCode, "3010",
     "付款码必须是 6 到 24 位数字 / the payment code must be 6 to 24 digits"},
    {ResultCode::BadPayType, "3011",
     "不支持的支付方式，可用 WXPAY、ALIPAY、YLPAY / unsupported payType; use WXPAY, ALIPAY or "
     "YLPAY"},
    {ResultCode::UnknownInstitution, "4001", "机构号未登记 / unknown organizationNo"},
    {ResultCode::UnknownMerchant, "4002", "商户号未登记 / unknown merchantId"},
    {ResultCode::UnknownTerminal, "4003",
     "终端号不属于该商户 / terminalId unknown for this merchant"},
    {ResultCode::UnknownOperator, "4004", "操作员不属于该商户 / operId unknown for this merchant"},
    {ResultCode::DeviceKeyMismatch, "4005",
     "设备密钥与终端不符 / the device key does not belong to the terminal"},
    {ResultCode::OrderNotFound, "5001", "订单不存在 / no such order for this merchant"},
    {ResultCode::OrderNotPaid, "5002",
     "订单未支付，不能退款 / the order is not paid; nothing to refund"},
    {ResultCode::RefundExceedsBalance, "5003",
     "退款金额超过可退金额 / the refund exceeds what was paid minus what was refunded"},
    {ResultCode::OrderStateForbids, "5004",
     "订单状态不允许此操作 / the order's state forbids this"},
    {ResultCode::SerialNumberConflict, "5005",
     "商户单号已被其他交易使用 / merchantTradeSN already used by another transaction"},
    {ResultCode::SimulatorUnavailable, "9001", "模拟器无法启动 / the simulator cannot start"},
    {ResultCode::DatabaseFailure, "9002", "模拟器数据库错误 / the simulator's database failed"},
    {ResultCode::BadFaultSetting, "9003", "故障注入设置无效 / invalid fault injection setting"},
}};

// Runs at compile time over every row: row i must hold the code whose value is i. If BadEncoding,
// the tenth row, were moved above WaitingForScan, row 1 would hold value 9 and the build would
// stop with this message.
static_assert(
    [] {
        for (std::size_t i = 0; i < kResults.size(); ++i) {
            if (static_cast<std::size_t>(kResults[i].code) != i) return false;
        }
        return true;
    }(),
    "kResults is indexed by ResultCode");

}  // namespace

// The code must be one of the enumerators, since its value is used directly as the index into the
// 33 rows.
const ResultInfo& InfoOf(ResultCode code) { return kResults[static_cast<std::size_t>(code)]; }

// Compares the number text exactly, so "2001" finds InsufficientFunds but "2001 " or "02001" gives
// nothing; it is a plain scan of all rows, first match wins, and the numbers in the table are
// distinct.
std::optional<ResultCode> ResultCodeFromNumber(std::string_view number) {
    for (const ResultInfo& info : kResults) {
        if (info.number == number) return info.code;
    }
    return std::nullopt;
}

// The message always starts with the table's text. A non-empty detail is added after ": ", so
// MissingMember with detail "merchantId" gives the 3005 message followed by ": merchantId". An
// empty detail leaves the message as it is, with no colon.
std::string ResultMessage(ResultCode code, std::string_view detail) {
    std::string message(InfoOf(code).message);
    if (!detail.empty()) {
        message += ": ";
        message += detail;
    }
    return message;
}

}  // namespace tavo::simulator
