// The values the runner's options take, read; each throws UsageError saying
// what the option wants.
#pragma once

#include <optional>
#include <string_view>

#include "Clock.h"
#include "FormPresets.h"

namespace tavo::cli {

// A decimal number without a sign, or nothing.
std::optional<long long> ParseDecimal(std::string_view text);

// A decimal number, a fraction allowed, without a sign, or nothing.
std::optional<double> ParseNumber(std::string_view text);

// "--set"'s FIELD=TEXT, or "--set-file"'s FIELD=PATH read as the text.
scenario::FieldText ParseFieldText(std::string_view option, std::string_view value);

// "--clock"'s SECONDS.MMM.
request::ClockReading ParseClock(std::string_view value);

}  // namespace tavo::cli
