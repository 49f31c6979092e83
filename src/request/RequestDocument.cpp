// Request composition. Nothing is validated: every field goes out as typed.
#include "RequestDocument.h"

#include "ControlIds.h"
#include "TextConversion.h"

namespace tavo::request {

std::string ReadFieldNarrow(const form::TesterForm& form, int controlId) {
    return text::WideToNarrow(form.GetDlgItemText(controlId));
}

void StoreField(Json::Value& document, const char* key, const form::TesterForm& form,
                int controlId) {
    document[key] = Json::Value(ReadFieldNarrow(form, controlId));
}

void StoreCommonMembers(Json::Value& document, const form::TesterForm& form) {
    StoreField(document, key::kOrganizationNo, form, form::id::kOrganizationNo);
    StoreField(document, key::kMerchantId, form, form::id::kMerchantId);
    StoreField(document, key::kTerminalId, form, form::id::kTerminalId);
    StoreField(document, key::kOperId, form, form::id::kOperId);
    StoreField(document, key::kDevKey, form, form::id::kDevKey);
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
    const ClockReading reading = clock.now();
    std::string serialNumber = std::move(terminalId);
    serialNumber += '2';
    serialNumber += std::to_string(reading.seconds);
    serialNumber += std::to_string(reading.millisecond);
    if (form.IsDlgButtonChecked(form::id::kAutoSerialNumber) != form::kUnchecked)
        return serialNumber;
    return ReadFieldNarrow(form, form::id::kMerchantOrderNo);
}

void StoreMerchantTradeSN(Json::Value& document, form::TesterForm& form, Clock& clock) {
    document[key::kMerchantTradeSN] =
        Json::Value(MakeMerchantTradeSN(form, clock, document[key::kTerminalId].asString()));
    form.SetDlgItemText(form::id::kMerchantOrderNo,
                        text::NarrowToWide(document[key::kMerchantTradeSN].asString()));
}

}  // namespace tavo::request
