// tavoRelixCli: the console's commands without a window.
#include <iostream>

#include "Runner.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tavo::cli::RunTesterCli(args, tavo::settings::DefaultSettingsSources(), std::cout,
                                   std::cerr);
}
