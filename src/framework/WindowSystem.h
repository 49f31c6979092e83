// The interface that a window-system back end implements (Qt Widgets on
// Linux, plain Win32 on Windows). The framework's classes build every window through it and
// receive every message back through DialogWindowEvents.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "AfxTypes.h"
#include "DialogTemplate.h"

namespace tavo::framework {

// What the framework's dialog class answers for its window. The back end
// calls these on the user-interface thread.
class DialogWindowEvents {
  public:
    virtual ~DialogWindowEvents() = default;
    // WM_INITDIALOG, after the controls exist and before the window shows.
    // TRUE: give the focus to the first control with WS_TABSTOP.
    virtual BOOL HandleInitDialog() = 0;
    // Every keyboard message of the window and its controls, before the
    // back end's own handling; TRUE when it was handled and must go no further.
    virtual BOOL HandlePreTranslateMessage(MSG& message) = 0;
    // Every other message: commands, system commands, painting.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Where painting goes while a WM_PAINT is handled.
class PaintSurface {
  public:
    virtual ~PaintSurface() = default;
    virtual void DrawIcon(int x, int y, HICON icon) = 0;
    virtual void FillBackground() = 0;
};

// One window made from a dialog template: the HWND of this layer.
class DialogWindow {
  public:
    virtual ~DialogWindow() = default;

    // Shows the window and runs its modal loop until EndDialog; gives the result.
    virtual INT_PTR RunModal() = 0;
    // Shows the window without a loop of its own.
    virtual void ShowModeless() = 0;
    virtual void EndDialog(INT_PTR result) = 0;
    // The toolkit's default handling of a message the framework left alone.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    // Control state; an id that names no control reads as empty or clear and
    // takes no writes.
    [[nodiscard]] virtual std::u16string GetItemText(int id) const = 0;
    virtual void SetItemText(int id, std::u16string_view text) = 0;
    // Narrow text, decoded in the system's ANSI code page (936 for this
    // program's users) as SetDlgItemTextA decodes it.
    virtual void SetItemTextA(int id, std::string_view text) = 0;
    [[nodiscard]] virtual UINT GetItemCheck(int id) const = 0;
    virtual void SetItemCheck(int id, UINT state) = 0;

    // The window menu; false when the window has none (no WS_SYSMENU).
    [[nodiscard]] virtual bool HasSystemMenu() const = 0;
    virtual void AppendSystemMenuItem(UINT flags, UINT_PTR commandId, std::u16string_view text) = 0;

    [[nodiscard]] virtual bool IsIconic() const = 0;
    [[nodiscard]] virtual RECT GetClientRect() const = 0;
    // The surface of the WM_PAINT being handled; null outside painting.
    [[nodiscard]] virtual HDC BeginPaint() = 0;
    virtual void EndPaint() = 0;
};

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // owner: the window that the new one stands over, or null for none.
    virtual std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialogTemplate,
                                                             HINSTANCE resources,
                                                             DialogWindowEvents& events,
                                                             DialogWindow* owner) = 0;
    // A modal message box over owner (or over nothing); gives IDOK and the like.
    virtual int MessageBox(DialogWindow* owner, std::u16string_view text,
                           std::u16string_view caption, UINT type) = 0;
    [[nodiscard]] virtual int GetSystemMetrics(int index) const = 0;
    // The running program's own file.
    [[nodiscard]] virtual std::filesystem::path ModuleFileName() const = 0;
    // The application's own message loop, for an InitInstance that returns TRUE.
    virtual int RunMessageLoop() = 0;
    // Registers the common control classes named by the ICC_ flags; TRUE
    // when the system did.
    virtual BOOL RegisterControlClasses(DWORD classes) = 0;

    // While a long call runs on the user-interface thread: BeginWait shows
    // the wait cursor, ServeWhileWaiting lets the windows paint (and nothing
    // else: the operator's clicks, keys and close requests in the meantime
    // are dropped), EndWait puts the cursor back.
    virtual void BeginWait() = 0;
    virtual void ServeWhileWaiting() = 0;
    virtual void EndWait() = 0;
};

// The process's one window system: a process has one toolkit, as it has one
// set of framework module state. Set by the start-up code or by a test.
WindowSystem* AfxGetWindowSystem();
void AfxSetWindowSystem(WindowSystem* windowSystem);

}  // namespace tavo::framework
