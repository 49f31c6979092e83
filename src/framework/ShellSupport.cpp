// Start-up services and resource loading.
#include "ShellSupport.h"

#include "Resources.h"

namespace tavo::framework {

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) {
    WindowSystem* windowSystem = AfxGetWindowSystem();
    // A null request or a missing window system fails. dwSize is not checked, and the dwICC flags
    // go to the back end as they are.
    if (windowSystem == nullptr || controls == nullptr) return FALSE;
    return windowSystem->RegisterControlClasses(controls->dwICC);
}

void AfxEnableControlContainer() {}

void ControlBarCleanUp() {}

namespace {
const CRuntimeClass* g_defaultVisualManager = nullptr;
}  // namespace

void CMFCVisualManager::SetDefaultManager(const CRuntimeClass& managerClass) {
    // Only the address is kept, so the class passed must outlive every DefaultManager call; the
    // static kClass does.
    g_defaultVisualManager = &managerClass;
}

const CRuntimeClass* CMFCVisualManager::DefaultManager() { return g_defaultVisualManager; }

HICON LoadIconW(HINSTANCE resources, UINT iconId) {
    // A null module gives a null icon.
    return resources != nullptr ? resources->FindIcon(iconId) : nullptr;
}

std::optional<std::u16string> LoadStringW(HINSTANCE resources, UINT stringId) {
    if (resources == nullptr) return std::nullopt;
    const auto text = resources->FindString(stringId);
    // The view is copied into an owned string. A missing string stays nothing, which is distinct
    // from a present empty string.
    return text ? std::optional<std::u16string>(*text) : std::nullopt;
}

int GetSystemMetrics(int index) {
    const WindowSystem* windowSystem = AfxGetWindowSystem();
    // Without a window system every metric reads 0.
    return windowSystem != nullptr ? windowSystem->GetSystemMetrics(index) : 0;
}

}  // namespace tavo::framework
