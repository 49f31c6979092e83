// The framework services that the application's start-up switches on. Each
// is what MFC needs to host controls and draw them in the native look; where
// neither back end has a counterpart they keep their settings and do
// nothing, as each says.
#pragma once

#include <optional>
#include <string>

#include "AfxTypes.h"
#include "WindowSystem.h"

namespace tavo::framework {

// Registration of the common control classes, by the window system: Win32
// registers them, Qt's widgets need none.
struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);

// Hosting of ActiveX controls. The dialogs hold none: nothing to switch on.
void AfxEnableControlContainer();

// Releases the framework's control-bar state; the dialogs here keep none.
void ControlBarCleanUp();

// The shell manager serves the framework's shell-browsing controls, which no
// dialog here uses; it exists while the dialog runs, as on Windows.
class CShellManager {
  public:
    CShellManager() = default;
};

// A class of visual manager, named where MFC passes RUNTIME_CLASS.
struct CRuntimeClass {
    const char* className;
};

class CMFCVisualManager {
  public:
    // Remembers the chosen look. Both back ends' controls already draw in
    // the platform's own style (on Windows through the manifest's common
    // controls 6), which is what the Windows look asks for.
    static void SetDefaultManager(const CRuntimeClass& managerClass);
    [[nodiscard]] static const CRuntimeClass* DefaultManager();
};

class CMFCVisualManagerWindows : public CMFCVisualManager {
  public:
    static constexpr CRuntimeClass kClass{"CMFCVisualManagerWindows"};
};

// An icon resource of the module, shown at the system's icon size; null when
// the module has none with that identifier.
HICON LoadIconW(HINSTANCE resources, UINT iconId);

// A string of the module's string table; nothing when it has none.
std::optional<std::u16string> LoadStringW(HINSTANCE resources, UINT stringId);

int GetSystemMetrics(int index);

}  // namespace tavo::framework
