// Commands and payment methods by the words that name them.
#include "FormWords.h"

#include <charconv>
#include <optional>

#include "ControlIds.h"
#include "TesterCommands.h"
#include "UsageError.h"

namespace tavo::scenario {

namespace {

// A button id: decimal digits alone, no sign, within an int.
std::optional<int> ParseButtonId(std::string_view text) {
    // A sign is refused before from_chars sees the text, since it would take a "-" itself; the
    // whole text must be read, so "12a" gives nothing, and a number beyond int gives nothing
    // through from_chars's error.
    int value = 0;
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string ValidCommands() {
    std::string list;
    for (const auto& command : operations::CommandTable()) {
        if (!list.empty()) list += ", ";
        list += std::string(command.caption) + " (" + std::to_string(command.buttonId) + ")";
    }
    return list;
}

// The caption is tried first, so a word is read as a button id only when no caption matches it; a
// number that names no button ends in the same UsageError, which lists every command.
const operations::CommandInfo* ParseCommand(const std::string& word) {
    const operations::CommandInfo* command = operations::FindCommandByCaption(word);
    if (command == nullptr) {
        if (const auto id = ParseButtonId(word)) command = operations::FindCommandByButtonId(*id);
    }
    if (command == nullptr) {
        throw UsageError("unknown command \"" + word + "\"; the commands are " + ValidCommands());
    }
    return command;
}

// The words are compared exactly, case included, so "wxpay" is refused; "none" gives 0, which
// FormPresets takes as no payment method.
int ParsePayType(const std::string& what, std::string_view value) {
    if (value == "WXPay") return form::id::kWxPay;
    if (value == "ALIPay") return form::id::kAliPay;
    if (value == "YLPay") return form::id::kYlPay;
    if (value == "none") return 0;
    throw UsageError(what + " wants WXPay, ALIPay, YLPay or none; got \"" + std::string(value) +
                     "\"");
}

}  // namespace tavo::scenario
