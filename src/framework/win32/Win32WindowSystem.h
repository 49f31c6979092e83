// The plain Win32 back end of the framework: dialogs from the executable's
// own dialog resources, message boxes, metrics and the message loop.
#pragma once

#include "WindowSystem.h"

struct HINSTANCE__;

namespace tavo::win32 {

namespace fw = tavo::framework;

class Win32WindowSystem final : public fw::WindowSystem {
  public:
    // module: the executable, whose resources hold the dialogs and icons.
    explicit Win32WindowSystem(HINSTANCE__* module);

    std::unique_ptr<fw::DialogWindow> CreateDialogWindow(const fw::DialogTemplate& dialogTemplate,
                                                         fw::HINSTANCE resources,
                                                         fw::DialogWindowEvents& events,
                                                         fw::DialogWindow* owner) override;
    int MessageBox(fw::DialogWindow* owner, std::u16string_view text, std::u16string_view caption,
                   fw::UINT type) override;
    [[nodiscard]] int GetSystemMetrics(int index) const override;
    [[nodiscard]] std::filesystem::path ModuleFileName() const override;
    int RunMessageLoop() override;
    fw::BOOL RegisterControlClasses(fw::DWORD classes) override;
    void BeginWait() override;
    void ServeWhileWaiting() override;
    void EndWait() override;

  private:
    HINSTANCE__* m_module;
    void* m_cursorBeforeWait = nullptr;  // an HCURSOR
};

}  // namespace tavo::win32
