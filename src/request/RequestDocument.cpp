// Request composition. Nothing is validated: every field goes out as typed.
#include "RequestDocument.h"

#include "ControlIds.h"
#include "TextConversion.h"

namespace tavo::request {

std::string ReadFieldNarrow(const form::TesterForm& form, int controlId) {
    std::u16string storage;
    std::string narrow;
    text::WideToNarrow(form.ViewDlgItemText(controlId, storage), narrow);
    return narrow;
}

Json::Value LongTexts::value(std::string text) {
    // Below this a copy costs less than the bookkeeping.
    constexpr std::size_t kLongText = 64 * 1024;
    if (text.size() < kLongText || text.find('\0') != std::string::npos) return Json::Value(text);
    const std::string& held = m_texts.emplace_back(std::move(text));
    return Json::Value(Json::StaticString(held.c_str()));
}

void StoreField(Json::Value& document, const char* key, const form::TesterForm& form, int controlId,
                LongTexts& longTexts) {
    document[key] = longTexts.value(ReadFieldNarrow(form, controlId));
}

void StoreCommonMembers(Json::Value& document, const form::TesterForm& form, LongTexts& longTexts) {
    StoreField(document, key::kOrganizationNo, form, form::id::kOrganizationNo, longTexts);
    StoreField(document, key::kMerchantId, form, form::id::kMerchantId, longTexts);
    StoreField(document, key::kTerminalId, form, form::id::kTerminalId, longTexts);
    StoreField(document, key::kOperId, form, form::id::kOperId, longTexts);
    StoreField(document, key::kDevKey, form, form::id::kDevKey, longTexts);
}

void StorePayType(Json::Value& document, form::TesterForm& form) {
    switch (form.GetCheckedRadioButton(form::id::kFirstPayType, form::id::kLastPayType)) {
        case form::id::kWxPay:
            document[key::kPayType] = "WXPAY";
            break;
        case form::id::kAliPay:
            document[key::kPayType] = "ALIPAY";
            break;
        case form::id::kYlPay:
            document[key::kPayType] = "YLPAY";
            break;
        default:
            form.AfxMessageBox(kPayTypeNotSupported, form::kMbOk, 0);
            break;
    }
}

std::string MakeMerchantTradeSN(const form::TesterForm& form, Clock& clock,
                                std::string terminalId) {
    // With the box clear the clock's reading would be thrown away, so the
    // clock is left alone: a clock that keeps serial numbers distinct waits
    // out the millisecond of its last reading, and a manual serial number
    // must not pay for that.
    if (form.IsDlgButtonChecked(form::id::kAutoSerialNumber) == form::kUnchecked)
        return ReadFieldNarrow(form, form::id::kMerchantOrderNo);
    const ClockReading reading = clock.readingForSerialNumber(terminalId);
    std::string serialNumber = std::move(terminalId);
    serialNumber += '2';
    serialNumber += std::to_string(reading.seconds);
    serialNumber += std::to_string(reading.millisecond);
    return serialNumber;
}

void StoreMerchantTradeSN(Json::Value& document, form::TesterForm& form, Clock& clock) {
    document[key::kMerchantTradeSN] =
        Json::Value(MakeMerchantTradeSN(form, clock, document[key::kTerminalId].asString()));
    form.SetDlgItemText(form::id::kMerchantOrderNo,
                        text::NarrowToWide(document[key::kMerchantTradeSN].asString()));
}

}  // namespace tavo::request
