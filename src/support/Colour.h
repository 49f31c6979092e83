// The outcome words coloured for a terminal: the runner's step lines and the
// library check's table say passed, failed and skipped at a glance.
#pragma once

#include <string>
#include <string_view>

namespace tavo::support {

// Whether a stream's words are coloured at all: a file or a pipe reads the
// escape sequences as noise, so only a terminal gets them.
enum class Paint { Plain, Coloured };

enum class Hue { Green, Red, Yellow };

// The word between the ANSI escape sequences of the hue and of the default,
// which terminals and Windows consoles with virtual terminal processing
// take; the word as it is when plain.
std::string Painted(std::string_view word, Hue hue, Paint paint);

}  // namespace tavo::support
