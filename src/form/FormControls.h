// Every control of the main form that an operation can address, with its
// kind, for buttons and check boxes its caption and for text fields a stable
// name: the one list of them, which the window's template and the command
// table take their ids, kinds and captions from. Labels and the group box
// carry no id and belong to the window alone.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <string_view>

#include "ControlIds.h"

namespace tavo::form {

enum class ControlKind {
    SingleLineField,
    MaskedField,
    MultiLineField,
    OutputBox,
    RadioButton,
    CheckBox,
    PushButton,
};

struct ControlInfo {
    int id;
    ControlKind kind;
    std::u16string_view caption;  // the button's text; empty for fields
    // A text field's stable name, which scripts may use instead of its id;
    // empty for the other controls.
    std::string_view name;
};

constexpr bool IsTextField(ControlKind kind) {
    return kind == ControlKind::SingleLineField || kind == ControlKind::MaskedField ||
           kind == ControlKind::MultiLineField || kind == ControlKind::OutputBox;
}
constexpr bool HasCheckState(ControlKind kind) {
    return kind == ControlKind::RadioButton || kind == ControlKind::CheckBox;
}

namespace detail {

using enum ControlKind;

// In identifier order, each text field named by the request member it feeds
// where there is one.
inline constexpr std::array kControls{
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

static_assert(std::is_sorted(kControls.begin(), kControls.end(),
                             [](const ControlInfo& a, const ControlInfo& b) {
                                 return a.id < b.id;
                             }));

// Scripts name fields by these, so every text field has one and no other control does.
static_assert(std::all_of(kControls.begin(), kControls.end(), [](const ControlInfo& c) {
    return IsTextField(c.kind) != c.name.empty();
}));

}  // namespace detail

constexpr std::span<const ControlInfo> FormControls() { return detail::kControls; }

// The control of that id, or null.
constexpr const ControlInfo* FindControl(int id) {
    const auto& controls = detail::kControls;
    const auto it = std::lower_bound(controls.begin(), controls.end(), id,
                                     [](const ControlInfo& c, int value) { return c.id < value; });
    return it != controls.end() && it->id == id ? &*it : nullptr;
}

// The text field of that stable name, or null.
constexpr const ControlInfo* FindFieldByName(std::string_view name) {
    if (name.empty()) return nullptr;
    const auto& controls = detail::kControls;
    const auto it = std::find_if(controls.begin(), controls.end(),
                                 [&](const ControlInfo& c) { return c.name == name; });
    return it != controls.end() ? &*it : nullptr;
}

// The text field named by its id ("1009") or its stable name
// ("organizationNo"), as the command line and the settings name fields; null
// when the text names no text field.
inline const ControlInfo* FindTextField(std::string_view idOrName) {
    const ControlInfo* control = FindFieldByName(idOrName);
    // from_chars takes a leading minus, and "+1009" is no id as written.
    if (control == nullptr && !idOrName.empty() && idOrName.front() != '-' &&
        idOrName.front() != '+') {
        int id = 0;
        const auto [end, error] =
            std::from_chars(idOrName.data(), idOrName.data() + idOrName.size(), id);
        if (error == std::errc() && end == idOrName.data() + idOrName.size()) {
            control = FindControl(id);
        }
    }
    return control != nullptr && IsTextField(control->kind) ? control : nullptr;
}

}  // namespace tavo::form
