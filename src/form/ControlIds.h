// The main dialog's control identifiers. The commands, the in-memory form and
// the window template all name controls by these numbers.
#pragma once

namespace tavo::form::id {

// Closing buttons.
constexpr int kOk = 1;
constexpr int kCancel = 2;

// Command buttons.
constexpr int kRefund = 1000;
constexpr int kMerchantScanPay = 1001;
constexpr int kCustomerScanPay = 1002;
constexpr int kOrderQuery = 1003;
constexpr int kGetVersion = 1004;
constexpr int kRefundSyncA = 1022;
constexpr int kCustomerScanPayA = 1024;
constexpr int kOrderQueryA = 1025;
constexpr int kGetVersionA = 1026;
constexpr int kMerchantScanPaySyncA = 1027;
constexpr int kCustomerScanPaySyncA = 1028;
constexpr int kOrderQuerySyncA = 1029;
constexpr int kRevoke = 1031;
constexpr int kRevokeA = 1032;
constexpr int kRevokeSyncA = 1033;

// Text fields.
constexpr int kOutput = 1005;
constexpr int kPaymentCode = 1006;
constexpr int kPaymentAmount = 1007;
constexpr int kPlatformOrderNo = 1008;
constexpr int kOrganizationNo = 1009;
constexpr int kMerchantId = 1010;
constexpr int kTerminalId = 1011;
constexpr int kOperId = 1012;
constexpr int kDevKey = 1013;
constexpr int kOrderAmount = 1014;
constexpr int kOrderTitle = 1018;
constexpr int kUserOrderNo = 1019;
constexpr int kDiscountComment = 1020;
constexpr int kAttachment = 1021;
constexpr int kMerchantOrderNo = 1030;
constexpr int kRevokeMerchantOrderNo = 1034;

// Payment method radio buttons, in ascending order, and the check box.
constexpr int kWxPay = 1015;
constexpr int kAliPay = 1016;
constexpr int kYlPay = 1017;
constexpr int kFirstPayType = kWxPay;
constexpr int kLastPayType = kYlPay;
constexpr int kAutoSerialNumber = 1023;

}  // namespace tavo::form::id
