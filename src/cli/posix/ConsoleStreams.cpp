// On Linux a terminal takes the UTF-8 bytes as they are.
#include <unistd.h>

#include "ConsoleText.h"

namespace tavo::cli {

void UseConsoleTextForStandardStreams() {}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace tavo::cli
