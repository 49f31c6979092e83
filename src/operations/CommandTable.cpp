// The command table, in the order of the form's command list.
#include <array>

#include "ControlIds.h"
#include "TesterCommands.h"

namespace tavo::operations {

namespace {

using paylib::Entry;
namespace id = form::id;

constexpr std::array<CommandInfo, 15> kCommands{{
    {"getVersion", id::kGetVersion, Entry::getVersion, &TesterCommands::getVersion},
    {"getVersionA", id::kGetVersionA, Entry::getVersionA, &TesterCommands::getVersionA},
    {"merchantScanPay", id::kMerchantScanPay, Entry::merchantScanPay,
     &TesterCommands::merchantScanPay},
    {"customerScanPay", id::kCustomerScanPay, Entry::customerScanPay,
     &TesterCommands::customerScanPay},
    {"customerScanPayA", id::kCustomerScanPayA, Entry::customerScanPayA,
     &TesterCommands::customerScanPayA},
    {"merchantScanPaySyncA", id::kMerchantScanPaySyncA, Entry::merchantScanPaySyncA,
     &TesterCommands::merchantScanPaySyncA},
    {"customerScanPaySyncA", id::kCustomerScanPaySyncA, Entry::customerScanPaySyncA,
     &TesterCommands::customerScanPaySyncA},
    {"orderQuery", id::kOrderQuery, Entry::orderQuery, &TesterCommands::orderQuery},
    {"orderQueryA", id::kOrderQueryA, Entry::orderQueryA, &TesterCommands::orderQueryA},
    {"orderQuerySyncA", id::kOrderQuerySyncA, Entry::orderQuerySyncA,
     &TesterCommands::orderQuerySyncA},
    {"Refund", id::kRefund, Entry::Refund, &TesterCommands::Refund},
    {"RefundSyncA", id::kRefundSyncA, Entry::RefundSyncA, &TesterCommands::RefundSyncA},
    {"revoke", id::kRevoke, Entry::revoke, &TesterCommands::revoke},
    {"revokeA", id::kRevokeA, Entry::revokeA, &TesterCommands::revokeA},
    {"revokeSyncA", id::kRevokeSyncA, Entry::revokeSyncA, &TesterCommands::revokeSyncA},
}};

// Each command calls the entry that bears its caption.
static_assert([] {
    for (const CommandInfo& command : kCommands) {
        if (command.caption != paylib::InfoOf(command.entry).name) return false;
    }
    return true;
}());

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
