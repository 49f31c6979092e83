// On Linux a terminal takes the UTF-8 bytes, and the colours, as they are.
#include "ConsoleText.h"

#include <unistd.h>

namespace tavo::cli {

void UseConsoleTextForStandardStreams() {}

StandardTerminals StandardStreamTerminals() {
    return {isatty(STDOUT_FILENO) == 1, isatty(STDERR_FILENO) == 1};
}

}  // namespace tavo::cli
