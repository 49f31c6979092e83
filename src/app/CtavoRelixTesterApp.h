// CtavoRelixTesterApp, the application object: its start-up builds the main
// dialog, runs it modally and ends the program when it closes.
#pragma once

#include "WinApp.h"

namespace tavo::app {

class CtavoRelixTesterApp : public framework::CWinApp {
  public:
    CtavoRelixTesterApp();
    ~CtavoRelixTesterApp() override;

    framework::BOOL InitInstance() override;
    [[nodiscard]] const framework::MessageMap* GetMessageMap() const override;
};

}  // namespace tavo::app
