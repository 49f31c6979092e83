// The framework's icons as the system's: each icon resource of the program
// is also linked into the executable under the same identifier.
#pragma once

#include "AfxTypes.h"

#include <windows.h>

namespace tavo::win32 {

// The executable's icon with the framework icon's identifier, at the
// system's icon size and shared, as LoadIconW gives it; null for none.
HICON NativeIcon(HINSTANCE module, tavo::framework::HICON icon);

}  // namespace tavo::win32
