// The Win32 dialog: its making, its modal loop, the messages that the
// framework answers, and the control operations.
#include "Win32DialogWindow.h"

#include "Resources.h"
#include "SystemText.h"
#include "Win32Icons.h"

#include <string>
#include <utility>

namespace tavo::win32 {

// Does nothing outside a BeginPaint/EndPaint pair, because m_dc is only set between them; the
// framework icon becomes the executable's icon resource through NativeIcon.
void Win32PaintSurface::DrawIcon(int x, int y, fw::HICON icon) {
    if (m_dc != nullptr) ::DrawIcon(m_dc, x, y, NativeIcon(m_module, icon));
}

void Win32PaintSurface::FillBackground() {
    // Fills only the area the system asked to repaint, rcPaint from BeginPaint, with the
    // button-face colour.
    if (m_dc != nullptr) ::FillRect(m_dc, &m_paint.rcPaint, ::GetSysColorBrush(COLOR_BTNFACE));
}

// The template and the events are held by reference, so both must outlive this object; the owner's
// window is read only when the dialog is made.
Win32DialogWindow::Win32DialogWindow(HINSTANCE module, const fw::DialogTemplate& dialogTemplate,
                                     fw::DialogWindowEvents& events, Win32DialogWindow* owner)
    : m_module(module),
      m_template(dialogTemplate),
      m_events(events),
      m_owner(owner),
      m_paintSurface(module) {}

// The WM_NCDESTROY that follows clears DWLP_USER and m_window while the object still exists.
Win32DialogWindow::~Win32DialogWindow() {
    if (m_window != nullptr) ::DestroyWindow(m_window);
}

INT_PTR CALLBACK Win32DialogWindow::DialogProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // lParam is the `this` that MakeWindow passes to CreateDialogParamW; storing it in
        // DWLP_USER lets later messages find the object.
        auto* self = reinterpret_cast<Win32DialogWindow*>(lParam);
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        // This runs inside CreateDialogParamW, so m_window is set before that call returns.
        return self->OnInitDialog(window);
    }
    // Messages before WM_INITDIALOG (the font, the frame) find no object
    // yet and get the dialog manager's handling.
    auto* self = reinterpret_cast<Win32DialogWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
    return self != nullptr ? self->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR Win32DialogWindow::OnInitDialog(HWND window) {
    m_window = window;
    const INT_PTR focusFirst = m_events.HandleInitDialog();
    // Centre needs m_window, which is set above; the framework's answer is kept and returned
    // afterwards for the dialog manager's focus choice.
    Centre();
    return focusFirst;
}

INT_PTR Win32DialogWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    switch (message) {
        case WM_COMMAND:
        case WM_SYSCOMMAND:
        case WM_PAINT:
        case WM_CLOSE:
            return Forward(message, wParam, lParam, &result);
        case WM_QUERYDRAGICON:
            // One of the messages whose answer a dialog procedure returns
            // itself; the framework's icon becomes the system's.
            if (!Forward(message, wParam, lParam, &result)) return FALSE;
            // The dialog manager takes this message's answer from the return value rather than
            // DWLP_MSGRESULT, so the framework's icon handle is turned into the system's here.
            return reinterpret_cast<INT_PTR>(
                NativeIcon(m_module, reinterpret_cast<fw::HICON>(result)));
        case WM_NCDESTROY:
            ::SetWindowLongPtrW(m_window, DWLP_USER, 0);
            m_window = nullptr;
            return FALSE;
        default:
            return FALSE;
    }
}

INT_PTR Win32DialogWindow::Forward(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    ForwardedMessage forwarded{message, false};
    // A handler may send another message that is forwarded while this one is still running; each
    // call keeps its own record and restores the outer one afterwards.
    ForwardedMessage* outer = std::exchange(m_forwarded, &forwarded);
    *result = m_events.HandleMessage(message, wParam, lParam);
    m_forwarded = outer;
    // Set when the framework called DefWindowProc for this same message; FALSE hands the message
    // to the dialog manager's default handling.
    if (forwarded.wantsDefault) return FALSE;
    // A dialog procedure reports its result through DWLP_MSGRESULT; the handler may have destroyed
    // the window, hence the check.
    if (m_window != nullptr) ::SetWindowLongPtrW(m_window, DWLP_MSGRESULT, *result);
    return TRUE;
}

fw::LRESULT Win32DialogWindow::DefWindowProc(fw::UINT message, fw::WPARAM wParam,
                                             fw::LPARAM lParam) {
    if (m_window == nullptr) return 0;
    switch (message) {
        // Messages that the framework sends itself carry its own handles.
        case WM_SETICON:
            ::SendMessageW(m_window, WM_SETICON, wParam,
                           reinterpret_cast<LPARAM>(
                               NativeIcon(m_module, reinterpret_cast<fw::HICON>(lParam))));
            return 0;
        case WM_ICONERASEBKGND:
            return ::DefWindowProcW(m_window, WM_ICONERASEBKGND,
                                    reinterpret_cast<WPARAM>(m_paintSurface.m_dc), 0);
        default:
            break;
    }
    // Only marks the message now being forwarded. For example, when the framework calls
    // DefWindowProc(WM_SYSCOMMAND) while handling WM_SYSCOMMAND, Forward returns FALSE and the
    // dialog manager carries out the command afterwards, so 0 is returned here.
    if (m_forwarded != nullptr && m_forwarded->message == message) m_forwarded->wantsDefault = true;
    return 0;
}

bool Win32DialogWindow::MakeWindow() {
    // Repeated calls reuse the window that already exists.
    if (m_window != nullptr) return true;
    ::CreateDialogParamW(m_module, MAKEINTRESOURCEW(m_template.id), OwnerHandle(), &DialogProc,
                         reinterpret_cast<LPARAM>(this));
    // Success is judged by m_window, which OnInitDialog set during creation.
    return m_window != nullptr;
}

void Win32DialogWindow::Centre() {
    // Neither template asks for a place of its own: the main window stands
    // in the middle of the primary screen's work area, a window with an
    // owner in the middle of the owner, kept within the work area.
    RECT workArea{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    RECT around = workArea;
    // A minimised owner's rectangle is not used; the dialog is centred on the work area instead.
    if (HWND owner = OwnerHandle(); owner != nullptr && !::IsIconic(owner))
        ::GetWindowRect(owner, &around);
    RECT frame{};
    ::GetWindowRect(m_window, &frame);
    const LONG width = frame.right - frame.left;
    const LONG height = frame.bottom - frame.top;
    // Owner spanning 100 to 700 and a dialog 400 wide: left = 100 + (600 - 400) / 2 = 200.
    LONG left = around.left + (around.right - around.left - width) / 2;
    LONG top = around.top + (around.bottom - around.top - height) / 2;
    // The right and bottom edges are clamped before the left and top, so a dialog larger than the
    // work area keeps its top-left corner visible; width 2000 in a work area from 0 to 1920 gives
    // -80 at first, then 0.
    if (left + width > workArea.right) left = workArea.right - width;
    if (top + height > workArea.bottom) top = workArea.bottom - height;
    if (left < workArea.left) left = workArea.left;
    if (top < workArea.top) top = workArea.top;
    ::SetWindowPos(m_window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

fw::INT_PTR Win32DialogWindow::RunModal() {
    if (!MakeWindow()) return -1;
    // While the dialog runs, its owner takes no input, as with DialogBox.
    HWND owner = OwnerHandle();
    // Only an owner that was enabled is disabled here and enabled again later; an owner that was
    // already disabled stays disabled.
    const bool disabledOwner = owner != nullptr && ::IsWindowEnabled(owner);
    if (disabledOwner) ::EnableWindow(owner, FALSE);
    ::ShowWindow(m_window, SW_SHOW);

    m_result.reset();
    // The loop ends when EndDialog sets a result or when the window is destroyed.
    while (!m_result && m_window != nullptr) {
        MSG message{};
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) break;
        if (got == 0) {
            // A WM_QUIT ends the dialog and is left for the loop outside.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        const bool forThisDialog =
            message.hwnd == m_window || ::IsChild(m_window, message.hwnd) != FALSE;
        // The framework's message names this dialog only for messages to it or to its child
        // controls; any other message carries null.
        fw::MSG framed{forThisDialog ? this : nullptr, message.message, message.wParam,
                       message.lParam};
        // The framework sees the message first; if it does not consume it, the dialog manager gets
        // it for keyboard navigation.
        if (m_events.HandlePreTranslateMessage(framed)) continue;
        if (::IsDialogMessageW(m_window, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    // The owner is enabled again before the dialog goes, so that the system
    // activates it rather than some other program's window.
    if (disabledOwner) ::EnableWindow(owner, TRUE);
    if (m_window != nullptr) ::DestroyWindow(m_window);
    // -1 when the dialog ended without EndDialog, for example because GetMessageW failed or the
    // window was destroyed.
    return m_result.value_or(-1);
}

void Win32DialogWindow::ShowModeless() {
    if (MakeWindow()) ::ShowWindow(m_window, SW_SHOW);
}

// Only records the result; RunModal's loop destroys the window.
void Win32DialogWindow::EndDialog(fw::INT_PTR result) {
    m_result = result;
    // Wakes the modal loop, should it be waiting.
    if (m_window != nullptr) ::PostMessageW(m_window, WM_NULL, 0, 0);
}

std::u16string Win32DialogWindow::GetItemText(int id) const {
    HWND control = m_window != nullptr ? ::GetDlgItem(m_window, id) : nullptr;
    if (control == nullptr) return {};
    // One more unit leaves room for the terminating zero; the string is then cut to the count
    // actually copied.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    // wchar_t is 16 bits on Windows, so each unit is copied unchanged.
    return std::u16string(text.begin(), text.end());
}

void Win32DialogWindow::SetItemText(int id, std::u16string_view text) {
    if (m_window != nullptr) ::SetDlgItemTextW(m_window, id, text::ToWindowsWide(text).c_str());
}

void Win32DialogWindow::SetItemTextA(int id, std::string_view text) {
    // The system decodes it in its ANSI code page.
    if (m_window != nullptr) ::SetDlgItemTextA(m_window, id, std::string(text).c_str());
}

fw::UINT Win32DialogWindow::GetItemCheck(int id) const {
    return m_window != nullptr ? ::IsDlgButtonChecked(m_window, id) : 0;
}

void Win32DialogWindow::SetItemCheck(int id, fw::UINT state) {
    if (m_window != nullptr && ::GetDlgItem(m_window, id) != nullptr)
        ::CheckDlgButton(m_window, id, state);
}

bool Win32DialogWindow::HasSystemMenu() const {
    return m_window != nullptr && ::GetSystemMenu(m_window, FALSE) != nullptr;
}

void Win32DialogWindow::AppendSystemMenuItem(fw::UINT flags, fw::UINT_PTR commandId,
                                             std::u16string_view text) {
    HMENU menu = m_window != nullptr ? ::GetSystemMenu(m_window, FALSE) : nullptr;
    if (menu == nullptr) return;
    const std::wstring wideText = text::ToWindowsWide(text);
    ::AppendMenuW(menu, flags, commandId, (flags & MF_SEPARATOR) != 0 ? nullptr : wideText.c_str());
}

bool Win32DialogWindow::IsIconic() const { return m_window != nullptr && ::IsIconic(m_window); }

fw::RECT Win32DialogWindow::GetClientRect() const {
    RECT client{};
    if (m_window != nullptr) ::GetClientRect(m_window, &client);
    return {client.left, client.top, client.right, client.bottom};
}

fw::HDC Win32DialogWindow::BeginPaint() {
    if (m_window == nullptr) return nullptr;
    m_paintSurface.m_dc = ::BeginPaint(m_window, &m_paintSurface.m_paint);
    // The framework's HDC is this surface object, not the system's device context; null when
    // BeginPaint failed.
    return m_paintSurface.m_dc != nullptr ? &m_paintSurface : nullptr;
}

void Win32DialogWindow::EndPaint() {
    if (m_window == nullptr || m_paintSurface.m_dc == nullptr) return;
    ::EndPaint(m_window, &m_paintSurface.m_paint);
    // A null context makes the surface's drawing calls do nothing and turns a second EndPaint into
    // a no-op.
    m_paintSurface.m_dc = nullptr;
}

}  // namespace tavo::win32
