// CtavoRelixTesterDlg, the main window: template 102 as the form. It
// implements the form operations on its controls and forwards each command
// button's click to the command that the runner calls too.
#pragma once

#include <string>

#include "Clock.h"
#include "DialogEx.h"
#include "FormInitialisation.h"
#include "PaymentLibrary.h"
#include "PressRecorder.h"
#include "Resource.h"
#include "TesterCommands.h"
#include "TesterForm.h"
#include "Transcript.h"

namespace tavo::ui {

class CtavoRelixTesterDlg : public framework::CDialogEx, public form::TesterForm {
  public:
    enum { IDD = IDD_TAVORELIXTESTER_DIALOG };

    // The commands call library and take the serial number's time from clock;
    // both must outlive the dialog.
    CtavoRelixTesterDlg(paylib::PaymentLibrary& library, request::Clock& clock,
                        form::InitialFieldTexts initialTexts, framework::CWnd* pParent = nullptr);
    ~CtavoRelixTesterDlg() override;

    // The form operations, on the window's controls.
    [[nodiscard]] std::u16string GetDlgItemText(int id) const override;
    void SetDlgItemText(int id, const std::u16string& text) override;
    void SetDlgItemTextA(int id, const std::string& text) override;
    [[nodiscard]] unsigned IsDlgButtonChecked(int id) const override;
    [[nodiscard]] int GetCheckedRadioButton(int firstId, int lastId) const override;
    void CheckRadioButton(int firstId, int lastId, int idToCheck) override;
    void CheckDlgButton(int id, unsigned state) override;
    int AfxMessageBox(const std::u16string& text, unsigned type, unsigned helpContext) override;

    // Records every press in the transcript. The dialog's library must be the
    // recorder's; both must outlive the dialog.
    void recordPresses(record::PressRecorder& recorder, record::TranscriptFile& transcript) {
        m_recorder = &recorder;
        m_transcript = &transcript;
    }

    [[nodiscard]] const framework::MessageMap* GetMessageMap() const override;
    framework::BOOL PreTranslateMessage(framework::MSG* pMsg) override;

  protected:
    framework::BOOL OnInitDialog() override;
    void OnSysCommand(framework::UINT nID, framework::LPARAM lParam);
    void OnPaint();
    framework::HCURSOR OnQueryDragIcon();
    void OnCommandButton(framework::UINT nID);
    void TellTranscriptLost();

  private:
    framework::HICON m_hIcon;
    form::InitialFieldTexts m_initialTexts;
    operations::TesterCommands m_commands;
    record::PressRecorder* m_recorder = nullptr;
    record::TranscriptFile* m_transcript = nullptr;
    std::vector<std::u16string> m_pressMessageBoxes;  // shown during the press being recorded
};

}  // namespace tavo::ui
