// The program's dialog templates, strings and icon as a resource script for
// the Windows resource compiler, so that the executable carries the same
// resources that the table describes.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

#include "Resources.h"

namespace tavo::ui::tools {

struct ScriptContents {
    std::span<const framework::UINT> dialogIds;
    std::span<const framework::UINT> stringIds;
    framework::UINT iconId;
    framework::WORD iconLanguage;
    std::string_view iconFileName;  // found on the resource compiler's include path
};

void WriteResourceScript(std::ostream& out, const framework::ResourceModule& resources,
                         const ScriptContents& contents);

}  // namespace tavo::ui::tools
