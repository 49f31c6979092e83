// On Linux a terminal takes the UTF-8 bytes as they are.
#include "ConsoleText.h"

namespace tavo::cli {

void UseConsoleTextForStandardStreams() {}

}  // namespace tavo::cli
