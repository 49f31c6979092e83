// tavoRelixCli: the console's commands without a window.
#include <iostream>

#include "ConsoleText.h"
#include "Runner.h"

int main(int argc, char** argv) {
    // Skips argv[0], the program's own name, so with no arguments argc is 1 and the list is empty.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Set up before the runner writes anything.
    tavo::cli::UseConsoleTextForStandardStreams();
    return tavo::cli::RunTesterCli(args, tavo::settings::DefaultSettingsSources(), std::cout,
                                   std::cerr, tavo::cli::StandardStreamTerminals());
}
