// A soak's figures as the summary, the progress line and the verdicts'
// evidence write them.
#pragma once

#include <string>

namespace tavo::soak {

// VALUE with DECIMALS digits after the point: "12.5".
std::string Fixed(double value, int decimals);
// BYTES in mebibytes with one decimal: "2.5 MiB".
std::string Mebibytes(double bytes);

}  // namespace tavo::soak
