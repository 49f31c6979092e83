// The start-up steps, in order.
#include "CtavoRelixTesterApp.h"

#include <iostream>
#include <memory>

#include "ConsoleStartup.h"
#include "CtavoRelixTesterDlg.h"
#include "MachineSerialClock.h"
#include "ShellSupport.h"
#include "SystemText.h"
#include "TextConversion.h"
#include "WaitingWindows.h"

namespace tavo::app {

using namespace framework;

CtavoRelixTesterApp::CtavoRelixTesterApp() {
    // Restart support alone: no recovery callback, no autosave, no reopening.
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

CtavoRelixTesterApp::~CtavoRelixTesterApp() = default;

void CtavoRelixTesterApp::chooseOnCommandLine(startup::CommandLineChoices choices) {
    m_choices = std::move(choices);
}

const MessageMap* CtavoRelixTesterApp::GetMessageMap() const {
    static constexpr MessageMapEntry kEntries[] = {OnCommand<ID_HELP, &CWinApp::OnHelp>()};
    static constexpr MessageMap kMap{&CWinApp::GetThisMessageMap, kEntries};
    return &kMap;
}

BOOL CtavoRelixTesterApp::InitInstance() {
    INITCOMMONCONTROLSEX InitCtrls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&InitCtrls);

    CWinApp::InitInstance();

    AfxEnableControlContainer();

    auto pShellManager = std::make_unique<CShellManager>();

    CMFCVisualManager::SetDefaultManager(CMFCVisualManagerWindows::kClass);

    SetRegistryKey(u"Local AppWizard-Generated Applications");

    // The console's own wiring: the settings (and the profile chosen) give
    // the initial texts and the library. A library that cannot be loaded leaves the window usable;
    // each command then shows why it could not call its entry.
    const startup::StartupSettings settings =
        startup::ReadStartupSettings(settings::DefaultSettingsSources(), m_choices);
    for (const std::string& problem : settings.problems) {
        std::cerr << text::Utf16ToUtf8(m_pszAppName) << ": " << problem << "\n";
    }
    // The library runs in its host unless the settings say otherwise; while
    // it works the window paints, shows the wait cursor and takes no input.
    ui::WaitingWindows waiting;
    startup::LoadedPaymentLibrary library(settings.libraryPath,
                                          startup::ChoiceOf(settings, &waiting));
    request::SystemClock systemClock;
    std::string ledgerProblem;
    const auto machineClock = request::MakeMachineSerialClock(systemClock, ledgerProblem);
    if (!ledgerProblem.empty()) {
        std::cerr << text::Utf16ToUtf8(m_pszAppName)
                  << ": serial numbers are kept distinct within this window only: " << ledgerProblem
                  << "\n";
    }
    request::Clock& clock = *machineClock;

    // With the transcript setting, every press is recorded as the runner records it.
    record::PressRecorder recorder(library.library(), record::SecretDisplay::Masked);
    record::TranscriptFile transcript;
    if (settings.transcriptPath &&
        transcript.open(*settings.transcriptPath) == record::TranscriptFile::Opened::No) {
        std::cerr << text::Utf16ToUtf8(m_pszAppName) << ": cannot open the transcript "
                  << text::PathToUtf8(*settings.transcriptPath) << "\n";
    }
    if (transcript.endedCutLine()) {
        std::cerr << "warning: the transcript " << text::PathToUtf8(*settings.transcriptPath)
                  << " ended in a cut line; it is ended before this run's lines\n";
    }

    ui::CtavoRelixTesterDlg dlg(recorder.library(), clock, settings.initialTexts);
    if (transcript.isOpen()) dlg.recordPresses(recorder, transcript);
    m_pMainWnd = &dlg;
    dlg.DoModal();  // which button closed it makes no difference
    m_pMainWnd = nullptr;

    pShellManager.reset();

    ControlBarCleanUp();

    // No message loop of the framework's own: the application ends.
    return FALSE;
}

}  // namespace tavo::app
