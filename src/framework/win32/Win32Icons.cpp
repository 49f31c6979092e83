// Looking up the system's icon for a framework icon.
#include "Win32Icons.h"

#include "Resources.h"

namespace tavo::win32 {

HICON NativeIcon(HINSTANCE module, tavo::framework::HICON icon) {
    if (icon == nullptr) return nullptr;
    return ::LoadIconW(module, MAKEINTRESOURCEW(icon->id));
}

}  // namespace tavo::win32
