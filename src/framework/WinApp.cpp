// The application object and the framework's process-wide state.
#include "WinApp.h"

#include "Resources.h"

namespace tavo::framework {

namespace {

// The framework's module state: one application, one resource module and
// one window system per process.
struct ModuleState {
    CWinApp* app = nullptr;
    HINSTANCE resources = nullptr;
    WindowSystem* windowSystem = nullptr;
};

ModuleState& State() {
    // A function-local static is built on first use, so it exists before any global CWinApp
    // constructor writes to it, whatever the order of static initialisation across files.
    static ModuleState state;
    return state;
}

}  // namespace

CWinApp::CWinApp(const char16_t* appName) {
    if (appName != nullptr) m_pszAppName = appName;
    // The most recently constructed application becomes the current one.
    State().app = this;
}

CWinApp::~CWinApp() {
    // The slot is cleared only if it still points here, so destroying an older object leaves a
    // newer registration in place.
    if (State().app == this) State().app = nullptr;
}

// The application's own map routes ID_HELP here when it wants help.
const MessageMap* CWinApp::GetThisMessageMap() {
    static constexpr MessageMap kMap{&CCmdTarget::GetThisMessageMap, {}};
    return &kMap;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run() {
    WindowSystem* windowSystem = AfxGetWindowSystem();
    if (windowSystem != nullptr) windowSystem->RunMessageLoop();
    // The process's exit code is ExitInstance's value; the loop's own return value is dropped.
    return ExitInstance();
}

int CWinApp::ExitInstance() { return 0; }

void CWinApp::SetRegistryKey(const char16_t* companyName) { m_pszRegistryKey = companyName; }

void CWinApp::OnHelp() {}

CWinApp* AfxGetApp() { return State().app; }

HINSTANCE AfxGetResourceHandle() { return State().resources; }

void AfxSetResourceHandle(HINSTANCE resources) { State().resources = resources; }

WindowSystem* AfxGetWindowSystem() { return State().windowSystem; }

void AfxSetWindowSystem(WindowSystem* windowSystem) { State().windowSystem = windowSystem; }

std::u16string AfxGetAppName() {
    // A non-empty own name wins. Otherwise the executable's stem is used, e.g. "tester" from a
    // file named tester.exe; with no window system the name is empty.
    if (const CWinApp* app = AfxGetApp(); app != nullptr && !app->m_pszAppName.empty()) {
        return app->m_pszAppName;
    }
    const WindowSystem* windowSystem = AfxGetWindowSystem();
    return windowSystem != nullptr ? windowSystem->ModuleFileName().stem().u16string()
                                   : std::u16string();
}

int AfxMessageBox(const std::u16string& text, UINT type, UINT /*helpContext*/) {
    WindowSystem* windowSystem = AfxGetWindowSystem();
    if (windowSystem == nullptr) return 0;
    // An icon is added only when the type has none. MB_OK (0) becomes 0x30, the warning icon;
    // MB_YESNO (4) gets MB_ICONQUESTION. The help context is ignored, and with no window system
    // the result is 0, which matches no button.
    if ((type & MB_ICONMASK) == 0) {
        const UINT buttons = type & MB_TYPEMASK;
        type |= buttons == MB_OK || buttons == MB_OKCANCEL ? MB_ICONWARNING : MB_ICONQUESTION;
    }
    CWnd* owner = AfxGetActiveOwner();
    return windowSystem->MessageBox(owner != nullptr ? owner->GetSafeHwnd() : nullptr, text,
                                    AfxGetAppName(), type);
}

int AfxWinMain(WindowSystem& windowSystem, HINSTANCE resources) {
    // Both are set before InitInstance, so dialogs made there find their templates and back end.
    AfxSetWindowSystem(&windowSystem);
    AfxSetResourceHandle(resources);
    CWinApp* app = AfxGetApp();
    // Stays 1 when no application object was constructed.
    int exitCode = 1;
    if (app != nullptr) {
        if (app->m_pszAppName.empty())
            app->m_pszAppName = windowSystem.ModuleFileName().stem().u16string();
        // When InitInstance fails, the message loop is skipped but ExitInstance still supplies the
        // exit code.
        exitCode = app->InitInstance() ? app->Run() : app->ExitInstance();
    }
    // Only the window system is cleared on return; the resource handle stays set.
    AfxSetWindowSystem(nullptr);
    return exitCode;
}

}  // namespace tavo::framework
