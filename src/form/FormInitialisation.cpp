// The initial texts and the order in which the dialog's set-up writes them.
#include "FormInitialisation.h"

#include "ControlIds.h"

namespace tavo::form {

std::u16string DefaultOrderTitle() {
    // Two characters 订 (U+8BA2), a backslash, then 125 more: a backslash
    // among two-byte characters, to show that it is escaped on its own.
    return u"订订\\" + std::u16string(125, u'订');
}

std::u16string DefaultDiscountComment() { return u"null订单\\//\\"; }

std::u16string DefaultAttachment() { return u"null\\//\\\\\\\\34\\\\23423423\\\\\\\\"; }

void InitialiseForm(TesterForm& form, const InitialFieldTexts& settings) {
    form.SetDlgItemText(id::kPaymentCode, settings.paymentCode);
    form.SetDlgItemText(id::kPaymentAmount, u"1");
    form.SetDlgItemText(id::kOrderAmount, u"1");
    form.SetDlgItemText(id::kPlatformOrderNo, u"2017071375200299");
    form.CheckRadioButton(id::kFirstPayType, id::kLastPayType, id::kWxPay);
    form.SetDlgItemText(id::kMerchantId, u"800290000000457");
    form.SetDlgItemText(id::kOrganizationNo, u"517");
    form.SetDlgItemText(id::kTerminalId, u"95007268");
    form.SetDlgItemText(id::kOperId, u"000001");
    form.SetDlgItemText(id::kDevKey, settings.devKey);
    form.SetDlgItemText(id::kOrderTitle, DefaultOrderTitle());
    form.SetDlgItemText(id::kDiscountComment, DefaultDiscountComment());
    form.SetDlgItemText(id::kAttachment, DefaultAttachment());
    form.CheckDlgButton(id::kAutoSerialNumber, kChecked);
    for (const FieldValue& field : settings.profile) form.SetDlgItemText(field.id, field.text);
}

}  // namespace tavo::form
