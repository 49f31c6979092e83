// The name the runner's messages begin with, as the programs it is built
// into are called.
#pragma once

namespace tavo::cli {

inline constexpr const char* kProgram = "tavoRelixCli";

}  // namespace tavo::cli
