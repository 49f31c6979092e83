// Windows, message boxes, metrics and the application's loop on Win32.
#include "Win32WindowSystem.h"

#include "SystemText.h"
#include "Win32DialogWindow.h"

#include <commctrl.h>
#include <windows.h>

#include <string>
#include <vector>

// windows.h would rename the members of the framework's interface.
#undef MessageBox

namespace tavo::win32 {

Win32WindowSystem::Win32WindowSystem(HINSTANCE module) : m_module(module) {}

std::unique_ptr<fw::DialogWindow> Win32WindowSystem::CreateDialogWindow(
    const fw::DialogTemplate& dialogTemplate, fw::HINSTANCE /*resources*/,
    fw::DialogWindowEvents& events, fw::DialogWindow* owner) {
    // The templates are linked into the executable as dialog resources made
    // from the same table, so the system's dialog manager builds the window.
    return std::make_unique<Win32DialogWindow>(m_module, dialogTemplate, events,
                                               dynamic_cast<Win32DialogWindow*>(owner));
}

int Win32WindowSystem::MessageBox(fw::DialogWindow* owner, std::u16string_view text,
                                  std::u16string_view caption, fw::UINT type) {
    const auto* ownerWindow = dynamic_cast<Win32DialogWindow*>(owner);
    return ::MessageBoxW(ownerWindow != nullptr ? ownerWindow->Handle() : nullptr,
                         text::ToWindowsWide(text).c_str(), text::ToWindowsWide(caption).c_str(),
                         type);
}

int Win32WindowSystem::GetSystemMetrics(int index) const { return ::GetSystemMetrics(index); }

std::filesystem::path Win32WindowSystem::ModuleFileName() const {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A full buffer may hold a cut-off path: try again with more room.
        if (length < buffer.size()) return std::filesystem::path(buffer.data());
        buffer.resize(buffer.size() * 2);
    }
}

int Win32WindowSystem::RunMessageLoop() {
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

fw::BOOL Win32WindowSystem::RegisterControlClasses(fw::DWORD classes) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), classes};
    return ::InitCommonControlsEx(&controls);
}

void Win32WindowSystem::BeginWait() {
    m_cursorBeforeWait = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
}

void Win32WindowSystem::ServeWhileWaiting() {
    // Paint messages alone leave the queue: the input stays there until
    // EndWait drops it, and nothing else runs inside the call.
    MSG message{};
    while (::PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
        ::DispatchMessageW(&message);
    }
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
}

void Win32WindowSystem::EndWait() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE) ||
           ::PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    ::SetCursor(static_cast<HCURSOR>(m_cursorBeforeWait));
}

}  // namespace tavo::win32
