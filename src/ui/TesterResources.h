// The program's resources: templates 102 and 100, icon 128 and string 101.
#pragma once

#include "Resources.h"

namespace tavo::ui {

// The same as framework::ProgramResources().
const framework::ResourceModule& TesterResources();

}  // namespace tavo::ui
