// The outcome words' escape sequences.
#include "Colour.h"

namespace tavo::support {

std::string Painted(std::string_view word, Hue hue, Paint paint) {
    if (paint == Paint::Plain) return std::string(word);
    // The eight basic colours, not the bright ones: every terminal has them,
    // and they read on a dark background and a light one.
    const char* start = hue == Hue::Green ? "\x1b[32m" : hue == Hue::Red ? "\x1b[31m" : "\x1b[33m";
    return start + std::string(word) + "\x1b[0m";
}

}  // namespace tavo::support
