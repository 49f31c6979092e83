// Composing a request document from the form: the per-field rule, the common
// members, the payment method and the merchant trade serial number.
#pragma once

#include <json/value.h>

#include <deque>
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

// The long member texts that a document refers to rather than copies: a
// field of many megabytes is then held once, here, while the document is
// written. It must outlive every document that refers to it.
class LongTexts {
  public:
    // The text as a member value: a copy when it is short, else a reference
    // to the text now held here. A field's narrow text has no zero byte, so
    // its end is its terminating zero.
    Json::Value value(std::string text);

  private:
    // A deque, so that holding another moves none of those held.
    std::deque<std::string> m_texts;
};

// The per-field rule: the field's text, converted, stored as a string member.
void StoreField(Json::Value& document, const char* key, const form::TesterForm& form, int controlId,
                LongTexts& longTexts);

// organizationNo, merchantId, terminalId, operId and devKey, in this order.
void StoreCommonMembers(Json::Value& document, const form::TesterForm& form, LongTexts& longTexts);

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
