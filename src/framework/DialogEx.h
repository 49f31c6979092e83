// CDialogEx: a window made from a dialog template, run modally or modeless.
// "OK" and "Cancel" end it through OnOK and OnCancel, as the dialog base
// does when the program's own map has no handler for them.
#pragma once

#include "Wnd.h"

namespace tavo::framework {

class CDialogEx : public CWnd, private DialogWindowEvents {
  public:
    explicit CDialogEx(UINT templateId, CWnd* parent = nullptr);
    ~CDialogEx() override;

    // Builds the window, runs it until it ends and destroys it; gives the
    // result of EndDialog, or -1 when the window could not be made.
    virtual INT_PTR DoModal();
    // Builds and shows the window without a loop of its own.
    BOOL Create();
    void DestroyWindow();
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* message) override;
    virtual void OnOK();
    virtual void OnCancel();

    [[nodiscard]] const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
    static const MessageMap* GetThisMessageMap();

  protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    [[nodiscard]] bool MakeWindow();
    BOOL HandleInitDialog() override { return OnInitDialog(); }
    BOOL HandlePreTranslateMessage(MSG& message) override { return PreTranslateMessage(&message); }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        return WindowProc(message, wParam, lParam);
    }

    UINT m_templateId;
    CWnd* m_parent;
};

}  // namespace tavo::framework
