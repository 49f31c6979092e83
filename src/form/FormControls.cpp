// The control list of the main form, in identifier order, with each text
// field's stable name: the request member it feeds where there is one.
#include "FormControls.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "ControlIds.h"

namespace tavo::form {

namespace {

using enum ControlKind;

// FindControl binary-searches this table, so a new control must go in at its id's place; each text
// field's name is the request member it feeds, so fields 1030 and 1034 are named "merchantTradeSN"
// and "merchantTSN", not after their identifiers.
constexpr std::array kControls{
    ControlInfo{id::kOk, PushButton, u"OK", ""},
    ControlInfo{id::kCancel, PushButton, u"Cancel", ""},
    ControlInfo{id::kRefund, PushButton, u"Refund", ""},
    ControlInfo{id::kMerchantScanPay, PushButton, u"merchantScanPay", ""},
    ControlInfo{id::kCustomerScanPay, PushButton, u"customerScanPay", ""},
    ControlInfo{id::kOrderQuery, PushButton, u"orderQuery", ""},
    ControlInfo{id::kGetVersion, PushButton, u"getVersion", ""},
    ControlInfo{id::kOutput, OutputBox, u"", "output"},
    ControlInfo{id::kPaymentCode, MaskedField, u"", "paymentCode"},
    ControlInfo{id::kPaymentAmount, SingleLineField, u"", "paymentAmount"},
    ControlInfo{id::kPlatformOrderNo, SingleLineField, u"", "platformOrderNo"},
    ControlInfo{id::kOrganizationNo, SingleLineField, u"", "organizationNo"},
    ControlInfo{id::kMerchantId, SingleLineField, u"", "merchantId"},
    ControlInfo{id::kTerminalId, SingleLineField, u"", "terminalId"},
    ControlInfo{id::kOperId, SingleLineField, u"", "operId"},
    ControlInfo{id::kDevKey, MaskedField, u"", "devKey"},
    ControlInfo{id::kOrderAmount, SingleLineField, u"", "orderAmount"},
    ControlInfo{id::kWxPay, RadioButton, u"WXPay", ""},
    ControlInfo{id::kAliPay, RadioButton, u"ALIPay", ""},
    ControlInfo{id::kYlPay, RadioButton, u"YLPay", ""},
    ControlInfo{id::kOrderTitle, MultiLineField, u"", "orderTitle"},
    ControlInfo{id::kUserOrderNo, MultiLineField, u"", "userOrderNo"},
    ControlInfo{id::kDiscountComment, MultiLineField, u"", "discountComment"},
    ControlInfo{id::kAttachment, MultiLineField, u"", "attachment"},
    ControlInfo{id::kRefundSyncA, PushButton, u"RefundSyncA", ""},
    ControlInfo{id::kAutoSerialNumber, CheckBox, u"自动生成商户单号", ""},
    ControlInfo{id::kCustomerScanPayA, PushButton, u"customerScanPayA", ""},
    ControlInfo{id::kOrderQueryA, PushButton, u"orderQueryA", ""},
    ControlInfo{id::kGetVersionA, PushButton, u"getVersionA", ""},
    ControlInfo{id::kMerchantScanPaySyncA, PushButton, u"merchantScanPaySyncA", ""},
    ControlInfo{id::kCustomerScanPaySyncA, PushButton, u"customerScanPaySyncA", ""},
    ControlInfo{id::kOrderQuerySyncA, PushButton, u"orderQuerySyncA", ""},
    ControlInfo{id::kMerchantOrderNo, SingleLineField, u"", "merchantTradeSN"},
    ControlInfo{id::kRevoke, PushButton, u"revoke", ""},
    ControlInfo{id::kRevokeA, PushButton, u"revokeA", ""},
    ControlInfo{id::kRevokeSyncA, PushButton, u"revokeSyncA", ""},
    ControlInfo{id::kRevokeMerchantOrderNo, SingleLineField, u"", "merchantTSN"},
};

// A control added out of id order stops the build here rather than making FindControl miss it at
// run time.
static_assert(std::is_sorted(kControls.begin(), kControls.end(),
                             [](const ControlInfo& a, const ControlInfo& b) {
                                 return a.id < b.id;
                             }));

// Scripts name fields by these, so every text field has one and no other control does.
static_assert(std::all_of(kControls.begin(), kControls.end(), [](const ControlInfo& c) {
    return IsTextField(c.kind) != c.name.empty();
}));

}  // namespace

// The span views a static table, so it stays valid for the program's life.
std::span<const ControlInfo> FormControls() { return kControls; }

// Returns the first entry whose name matches, by a linear scan.
const ControlInfo* FindFieldByName(std::string_view name) {
    // Every control that is not a text field has an empty name, so without this check an empty
    // name would return the OK button.
    if (name.empty()) return nullptr;
    const auto it = std::find_if(kControls.begin(), kControls.end(),
                                 [&](const ControlInfo& c) { return c.name == name; });
    return it != kControls.end() ? &*it : nullptr;
}

// lower_bound finds the first entry whose id is not below the one asked for, and the equality test
// rejects a gap: 999 lands on 1000 and gives null, and 1035 runs off the end and gives null.
const ControlInfo* FindControl(int id) {
    const auto it = std::lower_bound(kControls.begin(), kControls.end(), id,
                                     [](const ControlInfo& c, int value) { return c.id < value; });
    return it != kControls.end() && it->id == id ? &*it : nullptr;
}

// Tries the stable name first, then the whole text as a decimal id: "1009" matches no name, parses
// to 1009 and finds organizationNo.
const ControlInfo* FindTextField(std::string_view idOrName) {
    const ControlInfo* control = FindFieldByName(idOrName);
    // from_chars takes a leading minus, and "+1009" is no id as written.
    if (control == nullptr && !idOrName.empty() && idOrName.front() != '-' &&
        idOrName.front() != '+') {
        int id = 0;
        const auto [end, error] =
            std::from_chars(idOrName.data(), idOrName.data() + idOrName.size(), id);
        // Both the parse and the whole text must succeed: "1009x" stops before its end and an
        // out-of-range number such as "99999999999" returns an error, so neither reaches
        // FindControl.
        if (error == std::errc() && end == idOrName.data() + idOrName.size()) {
            control = FindControl(id);
        }
    }
    // A name can only find a text field, but an id can land on any control: "1" parses to the OK
    // button, which this check turns into null.
    return control != nullptr && IsTextField(control->kind) ? control : nullptr;
}

}  // namespace tavo::form
