// Writing a soak's figures.
#include "FigureText.h"

#include <cstdio>

namespace tavo::soak {

// Writes VALUE with DECIMALS digits after the point into a 64-byte buffer; returning the array
// builds a std::string.
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Divides by 1024 squared: 2621440 bytes gives 2.5, written "2.5 MiB".
std::string Mebibytes(double bytes) { return Fixed(bytes / (1024.0 * 1024.0), 1) + " MiB"; }

}  // namespace tavo::soak
