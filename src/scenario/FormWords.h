// The words that name a command or a payment method, as the command line and
// scenario files write them.
#pragma once

#include <string>
#include <string_view>

namespace tavo::operations {
struct CommandInfo;
}

namespace tavo::scenario {

// A command by caption or button id; throws UsageError.
const operations::CommandInfo* ParseCommand(const std::string& word);

// For messages: "getVersion (1004), getVersionA (1026), ...".
std::string ValidCommands();

// "--pay-type"'s words: WXPay, ALIPay, YLPay, none; throws UsageError
// naming what.
int ParsePayType(const std::string& what, std::string_view value);

}  // namespace tavo::scenario
