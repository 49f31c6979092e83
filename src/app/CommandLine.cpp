// The window program's own options, answered before the window system starts,
// so that they work without a display.
#include "VersionText.h"
#include "WinApp.h"

namespace tavo::framework {

std::optional<int> AnswerBeforeStart(const std::vector<std::string>& args, std::string& out) {
    if (!version::AsksForVersion(args)) return std::nullopt;
    out = version::VersionText("tavoRelixTester");
    return 0;
}

}  // namespace tavo::framework
