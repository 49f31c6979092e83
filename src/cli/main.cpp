// tavoRelixCli: the console's commands without a window.
#include <iostream>

#include "Runner.h"
#include "VersionText.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (tavo::version::AsksForVersion(args)) {
        std::cout << tavo::version::VersionText("tavoRelixCli");
        return 0;
    }
    return tavo::cli::RunTesterCli(args, tavo::settings::DefaultSettingsSources(), std::cout,
                                   std::cerr);
}
