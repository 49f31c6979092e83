// The version line.
#include "ProgramVersion.h"

#include "VersionText.h"

namespace tavo::version {

// The build-time macro's text, seen through a view that stays valid for the whole run.
std::string_view ProgramVersion() { return TAVO_VERSION_TEXT; }

std::string VersionText(std::string_view program) {
    std::string text(program);
    // The line reads: program name, space, version, " (commit ", build commit, ")" and a line
    // feed.
    text.append(" ")
        .append(ProgramVersion())
        .append(" (commit ")
        .append(kBuildCommit)
        .append(")\n");
    return text;
}

}  // namespace tavo::version
