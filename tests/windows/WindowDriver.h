// Driving tavoRelixTester.exe from a process of its own, with window
// messages only, as the system and an operator's keyboard reach it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace tavo::windows_test {

// The program under test, started once for the whole run: its path and
// architecture come from the command line.
struct ProgramUnderTest {
    std::wstring path;
    std::string manifestArchitecture;  // "x86" or "amd64"
    std::wstring screenshot;           // a .bmp file to write, or empty
};
const ProgramUnderTest& Program();
void SetProgram(ProgramUnderTest program);

// Waits for a condition that the other process makes true; false when it
// has not come true after twenty seconds, long enough for a slow machine.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition);

class WindowDriver {
  public:
    WindowDriver() = default;
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;
    ~WindowDriver();

    // Starts the program and waits for its main window; false when it
    // did not show.
    [[nodiscard]] bool Start();
    // Asks the window to end with the button and waits for the process.
    [[nodiscard]] bool CloseWith(int buttonId);

    [[nodiscard]] HWND Dialog() const { return m_dialog; }
    [[nodiscard]] HWND Item(int id) const { return ::GetDlgItem(m_dialog, id); }
    [[nodiscard]] bool Running() const;

    [[nodiscard]] static std::wstring Text(HWND window);
    static void SetText(HWND window, const std::wstring& text);
    [[nodiscard]] std::wstring ItemText(int id) const { return Text(Item(id)); }

    // The control with the keyboard focus in the program's thread.
    [[nodiscard]] HWND Focus() const;
    // Moves the focus as the dialog manager does for Tab.
    void FocusItem(int id) const;
    // A key-down (and, with KeyUp::Also, its key-up) posted to the focused
    // control, as the keyboard would queue it.
    enum class KeyUp { No, Also };
    void PostKey(UINT virtualKey, KeyUp keyUp = KeyUp::No) const;
    // Returns once the program has taken every message posted to it so far.
    [[nodiscard]] bool DrainPostedMessages() const;
    // The window as the screen shows it, as a 24-bit .bmp file.
    [[nodiscard]] bool SaveScreenshot(const std::wstring& file) const;

  private:
    PROCESS_INFORMATION m_process{};
    HWND m_dialog = nullptr;
};

}  // namespace tavo::windows_test
