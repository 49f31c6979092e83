// The Qt Widgets back end of the framework. Needs a QApplication.
#pragma once

#include <QObject>
#include <memory>

#include "WindowSystem.h"

namespace tavo::framework::qt {

// Maps the framework's window calls onto Qt Widgets, so a QApplication must exist before this
// object is made and for as long as it is used.
class QtWindowSystem final : public WindowSystem {
  public:
    // Turns off Qt's quit on the last window closing.
    QtWindowSystem();

    std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialogTemplate,
                                                     HINSTANCE resources,
                                                     DialogWindowEvents& events,
                                                     DialogWindow* owner) override;
    int MessageBox(DialogWindow* owner, std::u16string_view text, std::u16string_view caption,
                   UINT type) override;
    [[nodiscard]] int GetSystemMetrics(int index) const override;
    [[nodiscard]] std::filesystem::path ModuleFileName() const override;
    int RunMessageLoop() override;
    BOOL RegisterControlClasses(DWORD classes) override;
    void BeginWait() override;
    void ServeWhileWaiting() override;
    void EndWait() override;

  private:
    // Holds the input filter that BeginWait installs and EndWait removes, and it is null at every
    // other time.
    std::unique_ptr<QObject> m_inputFilter;  // present while waiting
};

}  // namespace tavo::framework::qt
