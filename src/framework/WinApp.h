// CWinApp, the application object, with the framework's process-wide state:
// the application, the resource module, the start-up entry and message boxes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "AfxTypes.h"
#include "Wnd.h"

namespace tavo::framework {

class CWinApp : public CCmdTarget {
  public:
    // Without a name, the application is named after its executable file.
    explicit CWinApp(const char16_t* appName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The base start-up. This framework loads no satellite resource library
    // (the resources are the program's own) and registers with no restart
    // manager, so there is nothing to do; it succeeds.
    virtual BOOL InitInstance();
    // The application's message loop, for an InitInstance that returns TRUE.
    virtual int Run();
    virtual int ExitInstance();

    // Keeps the name of the key under which the profile would be stored;
    // nothing is read from it or written to it here.
    void SetRegistryKey(const char16_t* companyName);
    // The program ships no help file to start a help engine on: the command
    // does nothing.
    void OnHelp();

    [[nodiscard]] const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }
    static const MessageMap* GetThisMessageMap();

    CWnd* m_pMainWnd = nullptr;
    DWORD m_dwRestartManagerSupportFlags = 0;
    std::u16string m_pszAppName;
    std::u16string m_pszRegistryKey;
};

// The one application object, or null before it is constructed.
CWinApp* AfxGetApp();

// The module whose resources dialogs and icons come from.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resources);

// The application's name: its own, else the executable's file name without
// its extension.
std::u16string AfxGetAppName();

// A modal message box over the active window, captioned with the
// application's name. A box without an icon of its own gets the warning
// icon (the question icon for yes/no boxes), as the framework's boxes do.
int AfxMessageBox(const std::u16string& text, UINT type = MB_OK, UINT helpContext = 0);

// The framework's start-up: sets the window system and the resources, names
// the application, runs InitInstance and, when it returns TRUE, the message
// loop. Gives the process's exit code.
int AfxWinMain(WindowSystem& windowSystem, HINSTANCE resources);

// The command-line options that the program answers before any window
// system or display is started, such as --version, written to out (UTF-8).
// Gives the exit code when the program is done, nothing when it is to start
// as usual; out goes to the standard output with exit code 0, else to the
// standard error. The program defines this once; args are UTF-8, without the
// program's own name.
std::optional<int> AnswerBeforeStart(const std::vector<std::string>& args, std::string& out);

}  // namespace tavo::framework
