// A dialog window of the Win32 back end: the system's dialog made from the
// executable's dialog resource, run by a modal loop of its own so that the
// framework's PreTranslateMessage sees every message before the dialog
// manager does. The object is stored with the window at WM_INITDIALOG and
// every message is forwarded to its members; nothing is kept in globals.
#pragma once

#include "AfxTypes.h"
#include "DialogTemplate.h"
#include "WindowSystem.h"

#include <windows.h>

#include <optional>

// windows.h would rename the members of the framework's interface.
#undef DefWindowProc

namespace tavo::win32 {

namespace fw = tavo::framework;

// The device context of the WM_PAINT being handled.
class Win32PaintSurface final : public fw::PaintSurface {
  public:
    explicit Win32PaintSurface(HINSTANCE module) : m_module(module) {}
    void DrawIcon(int x, int y, fw::HICON icon) override;
    void FillBackground() override;

    PAINTSTRUCT m_paint{};
    HDC m_dc = nullptr;

  private:
    HINSTANCE m_module;
};

class Win32DialogWindow final : public fw::DialogWindow {
  public:
    Win32DialogWindow(HINSTANCE module, const fw::DialogTemplate& dialogTemplate,
                      fw::DialogWindowEvents& events, Win32DialogWindow* owner);
    ~Win32DialogWindow() override;
    Win32DialogWindow(const Win32DialogWindow&) = delete;
    Win32DialogWindow& operator=(const Win32DialogWindow&) = delete;

    fw::INT_PTR RunModal() override;
    void ShowModeless() override;
    void EndDialog(fw::INT_PTR result) override;
    fw::LRESULT DefWindowProc(fw::UINT message, fw::WPARAM wParam, fw::LPARAM lParam) override;

    [[nodiscard]] std::u16string GetItemText(int id) const override;
    void SetItemText(int id, std::u16string_view text) override;
    void SetItemTextA(int id, std::string_view text) override;
    [[nodiscard]] fw::UINT GetItemCheck(int id) const override;
    void SetItemCheck(int id, fw::UINT state) override;

    [[nodiscard]] bool HasSystemMenu() const override;
    void AppendSystemMenuItem(fw::UINT flags, fw::UINT_PTR commandId,
                              std::u16string_view text) override;

    [[nodiscard]] bool IsIconic() const override;
    [[nodiscard]] fw::RECT GetClientRect() const override;
    [[nodiscard]] fw::HDC BeginPaint() override;
    void EndPaint() override;

    // The system's window; null before it is made and after it is gone.
    [[nodiscard]] HWND Handle() const { return m_window; }

  private:
    // A message of the system's that the framework is handling; the
    // framework asks for the system's default handling through
    // DefWindowProc, which then falls to the dialog manager.
    struct ForwardedMessage {
        UINT message;
        bool wantsDefault;
    };

    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnInitDialog(HWND window);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Gives the framework's answer as a dialog procedure gives it: TRUE with
    // the result set, or FALSE for the dialog manager's default handling.
    INT_PTR Forward(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    [[nodiscard]] bool MakeWindow();
    void Centre();
    [[nodiscard]] HWND OwnerHandle() const {
        return m_owner != nullptr ? m_owner->m_window : nullptr;
    }

    HINSTANCE m_module;
    const fw::DialogTemplate& m_template;
    fw::DialogWindowEvents& m_events;
    Win32DialogWindow* m_owner;
    HWND m_window = nullptr;
    std::optional<fw::INT_PTR> m_result;
    ForwardedMessage* m_forwarded = nullptr;
    Win32PaintSurface m_paintSurface;
};

}  // namespace tavo::win32
