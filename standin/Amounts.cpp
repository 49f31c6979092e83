// Parsing amounts strictly: "1.00", "+1", "01" and " 1" are all refused, so
// that what the operator typed is never silently reinterpreted.
#include "Amounts.h"

namespace tavo::simulator {

std::optional<std::int64_t> ParseFen(std::string_view text) {
    if (text.empty() || text.size() > 12 || text.front() == '0') return std::nullopt;
    std::int64_t fen = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        fen = fen * 10 + (c - '0');
    }
    return fen;
}

std::string FenText(std::int64_t fen) { return std::to_string(fen); }

}  // namespace tavo::simulator
