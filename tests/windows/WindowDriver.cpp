// Starting the program, finding its window and talking to it.
#include "WindowDriver.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "ControlIds.h"

namespace tavo::windows_test {

namespace {

// A function-local static holds the settings, so SetProgram, called from main before the tests
// run, and Program, called by each driver, share one instance that is created on first use.
ProgramUnderTest& StoredProgram() {
    static ProgramUnderTest program;
    return program;
}

struct FoundWindow {
    DWORD processId;
    HWND window;
};

// EnumWindows calls this once per top-level window; a match needs the started process as owner, a
// caption equal to tavoRelixTester and visibility, and returning FALSE stops the enumeration once
// the handle is stored.
BOOL CALLBACK FindMainWindow(HWND window, LPARAM lParam) {
    auto* found = reinterpret_cast<FoundWindow*>(lParam);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    wchar_t caption[64] = {};
    ::GetWindowTextW(window, caption, 64);
    if (processId == found->processId && std::wstring(caption) == L"tavoRelixTester" &&
        ::IsWindowVisible(window)) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

const ProgramUnderTest& Program() { return StoredProgram(); }
void SetProgram(ProgramUnderTest program) { StoredProgram() = std::move(program); }

// Polls every 20 ms until the deadline; the condition is tested before the deadline, so one that
// turns true on the last poll still counts. For example, a condition first true on its third check
// returns after about 40 ms.
bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A driver that was never started, or whose start failed, has a null process handle and owns
// nothing; otherwise a program still running is ended with exit code 1 before both handles from
// CreateProcessW are closed.
WindowDriver::~WindowDriver() {
    if (m_process.hProcess == nullptr) return;
    if (Running()) ::TerminateProcess(m_process.hProcess, 1);
    ::CloseHandle(m_process.hThread);
    ::CloseHandle(m_process.hProcess);
}

bool WindowDriver::Start() {
    const std::wstring& path = Program().path;
    // The quoted path becomes the first token of the command line, so a path with spaces reaches
    // the program as a single argument.
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &m_process)) {
        std::fprintf(stderr, "cannot start the program: error %lu\n", ::GetLastError());
        return false;
    }
    FoundWindow found{m_process.dwProcessId, nullptr};
    // The window can appear well after the process starts, so every top-level window is enumerated
    // again on each poll; on a timeout m_dialog stays null and Start returns false.
    const bool shown = WaitUntil([&] {
        ::EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&found));
        return found.window != nullptr;
    });
    m_dialog = found.window;
    return shown;
}

// A zero timeout makes the wait a probe: WAIT_TIMEOUT means the process object is not signalled,
// that is, the process has not exited.
bool WindowDriver::Running() const {
    return m_process.hProcess != nullptr &&
           ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT;
}

// Sends the WM_COMMAND that a click on the button produces, including the button's handle, then
// waits up to twenty seconds for the process to exit.
bool WindowDriver::CloseWith(int buttonId) {
    ::PostMessageW(m_dialog, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(Item(buttonId)));
    return WaitUntil([&] { return !Running(); });
}

std::wstring WindowDriver::Text(HWND window) {
    // WM_GETTEXT is carried across processes by the system.
    const auto length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    // One extra slot holds the terminator; WM_GETTEXT returns the count copied without it, which
    // sets the result's size. For example, a length of 5 gives a 6-slot buffer and a 5-character
    // string.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied =
        ::SendMessageW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    return std::wstring(buffer.data(), static_cast<std::size_t>(copied));
}

void WindowDriver::SetText(HWND window, const std::wstring& text) {
    ::SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

HWND WindowDriver::Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // The focused control is recorded per thread, so the thread that owns the dialog is queried;
    // the result is null when that query fails.
    const DWORD thread = ::GetWindowThreadProcessId(m_dialog, nullptr);
    return ::GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// An lParam of TRUE makes WM_NEXTDLGCTL read wParam as a control handle rather than as a
// direction.
void WindowDriver::FocusItem(int id) const {
    ::SendMessageW(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE);
}

void WindowDriver::PostKey(UINT virtualKey, KeyUp keyUp) const {
    // The key-down lParam carries a repeat count of 1 in the low word and the scan code from bit
    // 16 up.
    const LPARAM scanCode = static_cast<LPARAM>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    HWND target = Focus();
    ::PostMessageW(target, WM_KEYDOWN, virtualKey, 1 | scanCode << 16);
    // A key-up carries the previous-state and transition bits.
    if (keyUp == KeyUp::Also)
        ::PostMessageW(target, WM_KEYUP, virtualKey, 1 | scanCode << 16 | 0xC0000000);
}

bool WindowDriver::DrainPostedMessages() const {
    // Posted messages are taken in order, so once a marker posted last has
    // arrived, everything before it has been handled. The marker is the
    // modified flag of a field, which nothing in the program reads.
    HWND marker = Item(form::id::kRevokeMerchantOrderNo);
    ::SendMessageW(marker, EM_SETMODIFY, FALSE, 0);
    ::PostMessageW(marker, EM_SETMODIFY, TRUE, 0);
    // Should the window go meanwhile, there is nothing left to wait for.
    return WaitUntil([&] {
               // The wait also ends if the window is destroyed; the IsWindow check after it then
               // turns that case into false.
               return !::IsWindow(marker) || ::SendMessageW(marker, EM_GETMODIFY, 0, 0) != 0;
           }) &&
           ::IsWindow(marker);
}

bool WindowDriver::SaveScreenshot(const std::wstring& file) const {
    // Paint everything now and let the posted messages pass; Wine then hands
    // the window's pixels to the X server on its own schedule, so the picture
    // (which nothing asserts on) waits a moment for that.
    ::RedrawWindow(m_dialog, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!DrainPostedMessages()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    RECT frame{};
    ::GetWindowRect(m_dialog, &frame);
    // GetWindowRect includes the frame, so the picture covers the whole window in screen
    // coordinates.
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
    ::SelectObject(memory, previous);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    // A positive height asks GetDIBits for bottom-up rows, the usual row order of a .bmp file.
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // Each DIB row is padded to a multiple of four bytes. For example, a width of 101 gives 303
    // bytes, which rounds up to 304.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    std::vector<char> pixels(static_cast<std::size_t>(rowBytes) * height);
    const int rows = ::GetDIBits(memory, bitmap, 0, height, pixels.data(),
                                 reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    // GetDIBits returns the number of rows it copied; when that falls short, no file is written.
    if (rows != height) return false;

    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = 0x4D42;  // "BM"
    // A 24-bit image has no colour table, so the pixels start right after the two headers.
    fileHeader.bfOffBits = sizeof fileHeader + sizeof header;
    fileHeader.bfSize = fileHeader.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream out(file.c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&fileHeader), sizeof fileHeader);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    // The stream state reports whether the file opened and every write succeeded.
    return static_cast<bool>(out);
}

}  // namespace tavo::windows_test
