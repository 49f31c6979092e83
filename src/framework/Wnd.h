// CCmdTarget and CWnd: message-map dispatch, and the window operations that
// the program's dialogs call, forwarded to the window made by the back end.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "AfxTypes.h"
#include "MessageMap.h"
#include "WindowSystem.h"

namespace tavo::framework {

class CCmdTarget {
  public:
    virtual ~CCmdTarget() = default;
    [[nodiscard]] virtual const MessageMap* GetMessageMap() const { return GetThisMessageMap(); }
    static const MessageMap* GetThisMessageMap();

    // Runs the handler of a command or control notification; FALSE when no
    // map along the route has one.
    virtual BOOL OnCmdMsg(UINT id, UINT code);

  protected:
    [[nodiscard]] const MessageMapEntry* FindEntry(UINT message, UINT code, UINT id) const;
};

class CWnd;

// The window menu of a window.
class CMenu {
  public:
    explicit CMenu(DialogWindow& window) : m_window(window) {}
    BOOL AppendMenuW(UINT flags, UINT_PTR commandId = 0, const char16_t* text = nullptr);

  private:
    DialogWindow& m_window;
};

class CWnd : public CCmdTarget {
  public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    ~CWnd() override;

    [[nodiscard]] HWND GetSafeHwnd() const { return m_window.get(); }
    // Every message of the window passes here: the maps, else the default.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT SendMessageW(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* message);
    BOOL OnCmdMsg(UINT id, UINT code) override;

    // Dialog item operations.
    [[nodiscard]] std::u16string GetDlgItemText(int id) const;
    // Takes the text before the first zero code unit.
    void SetDlgItemText(int id, const std::u16string& text);
    // Takes the text before the first zero byte, decoded in the system's
    // ANSI code page.
    void SetDlgItemTextA(int id, const std::string& text);
    [[nodiscard]] UINT IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, UINT state);
    void CheckRadioButton(int firstId, int lastId, int checkId);
    [[nodiscard]] int GetCheckedRadioButton(int firstId, int lastId) const;

    // Window operations.
    CMenu* GetSystemMenu(BOOL revert);
    HICON SetIcon(HICON icon, BOOL bigIcon);
    [[nodiscard]] BOOL IsIconic() const;
    void GetClientRect(RECT* rect) const;

  protected:
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default handling that the handlers of the program call on.
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();

    // Made by the back end for the life of the window; registered so that a
    // dialog without a parent finds the window it stands over.
    void AttachWindow(std::unique_ptr<DialogWindow> window);
    void DetachWindow();

  private:
    std::unique_ptr<DialogWindow> m_window;
    std::optional<CMenu> m_systemMenu;
};

// The window that a new dialog or message box without a parent stands over:
// the most recently created window still open, or null.
CWnd* AfxGetActiveOwner();

// Painting between BeginPaint and EndPaint of a WM_PAINT.
class CPaintDC {
  public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    [[nodiscard]] HDC GetSafeHdc() const { return m_dc; }
    BOOL DrawIcon(int x, int y, HICON icon);

  private:
    DialogWindow* m_window;
    HDC m_dc;
};

}  // namespace tavo::framework
