// The control list of the main form, in identifier order.
#include "FormControls.h"

#include <algorithm>
#include <array>

#include "ControlIds.h"

namespace tavo::form {

namespace {

using enum ControlKind;

constexpr std::array kControls{
    ControlInfo{id::kOk, PushButton, u"OK"},
    ControlInfo{id::kCancel, PushButton, u"Cancel"},
    ControlInfo{id::kRefund, PushButton, u"Refund"},
    ControlInfo{id::kMerchantScanPay, PushButton, u"merchantScanPay"},
    ControlInfo{id::kCustomerScanPay, PushButton, u"customerScanPay"},
    ControlInfo{id::kOrderQuery, PushButton, u"orderQuery"},
    ControlInfo{id::kGetVersion, PushButton, u"getVersion"},
    ControlInfo{id::kOutput, OutputBox, u""},
    ControlInfo{id::kPaymentCode, MaskedField, u""},
    ControlInfo{id::kPaymentAmount, SingleLineField, u""},
    ControlInfo{id::kPlatformOrderNo, SingleLineField, u""},
    ControlInfo{id::kOrganizationNo, SingleLineField, u""},
    ControlInfo{id::kMerchantId, SingleLineField, u""},
    ControlInfo{id::kTerminalId, SingleLineField, u""},
    ControlInfo{id::kOperId, SingleLineField, u""},
    ControlInfo{id::kDevKey, MaskedField, u""},
    ControlInfo{id::kOrderAmount, SingleLineField, u""},
    ControlInfo{id::kWxPay, RadioButton, u"WXPay"},
    ControlInfo{id::kAliPay, RadioButton, u"ALIPay"},
    ControlInfo{id::kYlPay, RadioButton, u"YLPay"},
    ControlInfo{id::kOrderTitle, MultiLineField, u""},
    ControlInfo{id::kUserOrderNo, MultiLineField, u""},
    ControlInfo{id::kDiscountComment, MultiLineField, u""},
    ControlInfo{id::kAttachment, MultiLineField, u""},
    ControlInfo{id::kRefundSyncA, PushButton, u"RefundSyncA"},
    ControlInfo{id::kAutoSerialNumber, CheckBox, u"自动生成商户单号"},
    ControlInfo{id::kCustomerScanPayA, PushButton, u"customerScanPayA"},
    ControlInfo{id::kOrderQueryA, PushButton, u"orderQueryA"},
    ControlInfo{id::kGetVersionA, PushButton, u"getVersionA"},
    ControlInfo{id::kMerchantScanPaySyncA, PushButton, u"merchantScanPaySyncA"},
    ControlInfo{id::kCustomerScanPaySyncA, PushButton, u"customerScanPaySyncA"},
    ControlInfo{id::kOrderQuerySyncA, PushButton, u"orderQuerySyncA"},
    ControlInfo{id::kMerchantOrderNo, SingleLineField, u""},
    ControlInfo{id::kRevoke, PushButton, u"revoke"},
    ControlInfo{id::kRevokeA, PushButton, u"revokeA"},
    ControlInfo{id::kRevokeSyncA, PushButton, u"revokeSyncA"},
    ControlInfo{id::kRevokeMerchantOrderNo, SingleLineField, u""},
};

static_assert(std::is_sorted(kControls.begin(), kControls.end(),
                             [](const ControlInfo& a, const ControlInfo& b) {
                                 return a.id < b.id;
                             }));

}  // namespace

std::span<const ControlInfo> FormControls() { return kControls; }

const ControlInfo* FindControl(int id) {
    const auto it = std::lower_bound(kControls.begin(), kControls.end(), id,
                                     [](const ControlInfo& c, int value) { return c.id < value; });
    return it != kControls.end() && it->id == id ? &*it : nullptr;
}

}  // namespace tavo::form
