// Dialog templates 102 (the main window) and 100 (the About box): the one
// description of both windows that every back end builds from.
#pragma once

#include "DialogTemplate.h"

namespace tavo::ui {

const framework::DialogTemplate& MainDialogTemplate();
const framework::DialogTemplate& AboutDialogTemplate();

}  // namespace tavo::ui
