// Composing a request document from the form: the per-field rule, the common
// members, the payment method and the merchant trade serial number.
#pragma once

#include <json/value.h>

#include <string>

#include "Clock.h"
#include "TesterForm.h"

namespace tavo::request {

// Every request's member names.
namespace key {
inline constexpr const char* kOrganizationNo = "organizationNo";
inline constexpr const char* kMerchantId = "merchantId";
inline constexpr const char* kTerminalId = "terminalId";
inline constexpr const char* kOperId = "operId";
inline constexpr const char* kDevKey = "devKey";
inline constexpr const char* kPayType = "payType";
inline constexpr const char* kMerchantTradeSN = "merchantTradeSN";
inline constexpr const char* kPaymentAmount = "paymentAmount";
inline constexpr const char* kOrderAmount = "orderAmount";
inline constexpr const char* kPaymentCode = "paymentCode";
inline constexpr const char* kOrderTitle = "orderTitle";
inline constexpr const char* kUserOrderNo = "userOrderNo";
inline constexpr const char* kDiscountComment = "discountComment";
inline constexpr const char* kAttachment = "attachment";
inline constexpr const char* kQueryCond = "queryCond";
inline constexpr const char* kPlatformOrderNo = "platformOrderNo";
inline constexpr const char* kAmount = "amount";
inline constexpr const char* kMerchantTSN = "merchantTSN";
}  // namespace key

inline constexpr const char16_t* kPayTypeNotSupported = u"pay type not supported.";

// A field's whole text in code page 936, as every member taken from a field.
std::string ReadFieldNarrow(const form::TesterForm& form, int controlId);

// The per-field rule: the field's text, converted, stored as a string member.
void StoreField(Json::Value& document, const char* key, const form::TesterForm& form,
                int controlId);

// organizationNo, merchantId, terminalId, operId and devKey, in this order.
void StoreCommonMembers(Json::Value& document, const form::TesterForm& form);

// payType from the checked radio button; with none checked, a message box
// and no member.
void StorePayType(Json::Value& document, form::TesterForm& form);

// Terminal id, "2", the seconds and the millisecond, unpadded; or, with the
// check box clear, the text of the merchant order number field.
std::string MakeMerchantTradeSN(const form::TesterForm& form, Clock& clock, std::string terminalId);

// Stores merchantTradeSN, made from the stored terminalId member, and writes
// it back into the merchant order number field.
void StoreMerchantTradeSN(Json::Value& document, form::TesterForm& form, Clock& clock);

}  // namespace tavo::request
