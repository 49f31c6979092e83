// CtavoRelixTesterApp, the application object: its start-up builds the main
// dialog, runs it modally and ends the program when it closes.
#pragma once

#include "ConsoleStartup.h"
#include "WinApp.h"

namespace tavo::app {

class CtavoRelixTesterApp : public framework::CWinApp {
  public:
    CtavoRelixTesterApp();
    ~CtavoRelixTesterApp() override;

    // What the program's command line chose (a profile), for the start-up.
    void chooseOnCommandLine(startup::CommandLineChoices choices);

    framework::BOOL InitInstance() override;
    [[nodiscard]] const framework::MessageMap* GetMessageMap() const override;

  private:
    startup::CommandLineChoices m_choices;
};

}  // namespace tavo::app
