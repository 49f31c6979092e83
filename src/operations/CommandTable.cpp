// The command table, in the order of the form's command list.
#include <algorithm>
#include <array>

#include "ControlIds.h"
#include "FormControls.h"
#include "TesterCommands.h"

namespace tavo::operations {

namespace {

using paylib::Entry;
namespace id = form::id;

// A command calls the entry that bears its caption: the name comes from the
// entry table, and the form's button must show the same text.
constexpr CommandInfo Command(int buttonId, Entry entry, void (TesterCommands::*run)()) {
    return {paylib::InfoOf(entry).name, buttonId, entry, run};
}

constexpr bool SameText(std::u16string_view wide, std::string_view ascii) {
    return std::equal(wide.begin(), wide.end(), ascii.begin(), ascii.end(),
                      [](char16_t unit, char byte) { return unit == static_cast<char16_t>(byte); });
}

constexpr std::array<CommandInfo, 15> kCommands{{
    Command(id::kGetVersion, Entry::getVersion, &TesterCommands::getVersion),
    Command(id::kGetVersionA, Entry::getVersionA, &TesterCommands::getVersionA),
    Command(id::kMerchantScanPay, Entry::merchantScanPay, &TesterCommands::merchantScanPay),
    Command(id::kCustomerScanPay, Entry::customerScanPay, &TesterCommands::customerScanPay),
    Command(id::kCustomerScanPayA, Entry::customerScanPayA, &TesterCommands::customerScanPayA),
    Command(id::kMerchantScanPaySyncA, Entry::merchantScanPaySyncA,
            &TesterCommands::merchantScanPaySyncA),
    Command(id::kCustomerScanPaySyncA, Entry::customerScanPaySyncA,
            &TesterCommands::customerScanPaySyncA),
    Command(id::kOrderQuery, Entry::orderQuery, &TesterCommands::orderQuery),
    Command(id::kOrderQueryA, Entry::orderQueryA, &TesterCommands::orderQueryA),
    Command(id::kOrderQuerySyncA, Entry::orderQuerySyncA, &TesterCommands::orderQuerySyncA),
    Command(id::kRefund, Entry::Refund, &TesterCommands::Refund),
    Command(id::kRefundSyncA, Entry::RefundSyncA, &TesterCommands::RefundSyncA),
    Command(id::kRevoke, Entry::revoke, &TesterCommands::revoke),
    Command(id::kRevokeA, Entry::revokeA, &TesterCommands::revokeA),
    Command(id::kRevokeSyncA, Entry::revokeSyncA, &TesterCommands::revokeSyncA),
}};

// Each command's button on the form shows the entry's name. Matched by
// value rather than through a found pointer: the sanitizer build's compiler
// does not take a pointer test as a constant.
static_assert(std::all_of(kCommands.begin(), kCommands.end(), [](const CommandInfo& command) {
    const auto controls = form::FormControls();
    return std::any_of(controls.begin(), controls.end(), [&](const form::ControlInfo& button) {
        return button.id == command.buttonId && button.kind == form::ControlKind::PushButton &&
               SameText(button.caption, command.caption);
    });
}));

}  // namespace

std::span<const CommandInfo> CommandTable() { return kCommands; }

const CommandInfo* FindCommandByCaption(std::string_view caption) {
    for (const CommandInfo& command : kCommands) {
        if (command.caption == caption) return &command;
    }
    return nullptr;
}

const CommandInfo* FindCommandByButtonId(int buttonId) {
    for (const CommandInfo& command : kCommands) {
        if (command.buttonId == buttonId) return &command;
    }
    return nullptr;
}

}  // namespace tavo::operations
