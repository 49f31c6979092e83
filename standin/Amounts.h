// Amounts travel as text: a whole number of fen written in decimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::simulator {

// The largest amount accepted: 12 digits, ten thousand million yuan, far
// below where sums of refunds could overflow.
inline constexpr std::int64_t kMaxAmountFen = 999'999'999'999;

// The amount in fen for text such as "1" or "2500": digits only, no sign,
// no leading zero, at least 1 and at most kMaxAmountFen.
std::optional<std::int64_t> ParseFen(std::string_view text);

std::string FenText(std::int64_t fen);

}  // namespace tavo::simulator
