// The main window's set-up, keyboard filter, window menu, painting and
// command dispatch.
#include "CtavoRelixTesterDlg.h"

#include <iostream>
#include <string>
#include <utility>

#include "CAboutDlg.h"
#include "ControlIds.h"
#include "ShellSupport.h"
#include "SystemText.h"
#include "TextConversion.h"
#include "WinApp.h"

namespace tavo::ui {

using namespace framework;

namespace {

// Every command button lies in this range; the command table says which
// identifiers in it run a command (the radio buttons and the check box in
// it notify clicks too, and run nothing).
constexpr UINT kFirstCommandId = form::id::kRefund;
constexpr UINT kLastCommandId = form::id::kRevokeSyncA;

// A system-menu command of the program's own must leave the four low bits
// to the system and stay below the system's range.
static_assert((IDM_ABOUTBOX & 0xFFF0) == IDM_ABOUTBOX && IDM_ABOUTBOX < 0xF000);

}  // namespace

CtavoRelixTesterDlg::CtavoRelixTesterDlg(paylib::PaymentLibrary& library, request::Clock& clock,
                                         form::InitialFieldTexts initialTexts, CWnd* pParent)
    : CDialogEx(IDD, pParent),
      m_hIcon(LoadIconW(AfxGetResourceHandle(), IDR_MAINFRAME)),
      m_initialTexts(std::move(initialTexts)),
      m_commands(*this, library, clock) {}

CtavoRelixTesterDlg::~CtavoRelixTesterDlg() = default;

const MessageMap* CtavoRelixTesterDlg::GetMessageMap() const {
    static constexpr MessageMapEntry kEntries[] = {
        OnWmSysCommand<&CtavoRelixTesterDlg::OnSysCommand>(),
        OnWmPaint<&CtavoRelixTesterDlg::OnPaint>(),
        OnWmQueryDragIcon<&CtavoRelixTesterDlg::OnQueryDragIcon>(),
        OnControlRange<BN_CLICKED, kFirstCommandId, kLastCommandId,
                       &CtavoRelixTesterDlg::OnCommandButton>(),
    };
    static constexpr MessageMap kMap{&CDialogEx::GetThisMessageMap, kEntries};
    return &kMap;
}

BOOL CtavoRelixTesterDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();

    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        const std::optional<std::u16string> strAboutMenu =
            LoadStringW(AfxGetResourceHandle(), IDS_ABOUTBOX);
        if (strAboutMenu && !strAboutMenu->empty()) {
            pSysMenu->AppendMenuW(MF_SEPARATOR);
            pSysMenu->AppendMenuW(MF_STRING, IDM_ABOUTBOX, strAboutMenu->c_str());
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    form::InitialiseForm(*this, m_initialTexts);
    return TRUE;  // the focus goes to the first control with WS_TABSTOP, "OK"
}

BOOL CtavoRelixTesterDlg::PreTranslateMessage(MSG* pMsg) {
    // Enter and Esc are swallowed so that the dialog never closes by accident
    // and no field takes a line break from the keyboard.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialogEx::PreTranslateMessage(pMsg);
}

void CtavoRelixTesterDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        CDialogEx::OnSysCommand(nID, lParam);
    }
}

void CtavoRelixTesterDlg::OnPaint() {
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessageW(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

        // The icon centred in the client rectangle.
        const int cxIcon = GetSystemMetrics(SM_CXICON);
        const int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        const int x = (static_cast<int>(rect.Width()) - cxIcon + 1) / 2;
        const int y = (static_cast<int>(rect.Height()) - cyIcon + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
    } else {
        CDialogEx::OnPaint();
    }
}

HCURSOR CtavoRelixTesterDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CtavoRelixTesterDlg::OnCommandButton(UINT nID) {
    if (const operations::CommandInfo* command =
            operations::FindCommandByButtonId(static_cast<int>(nID))) {
        if (m_recorder == nullptr) return (m_commands.*(command->run))();
        m_pressMessageBoxes.clear();
        m_recorder->begin(*this);
        (m_commands.*(command->run))();
        const bool wasWritten = !m_transcript->failure();
        m_transcript->write(
            m_recorder->finish(*command, *this, std::exchange(m_pressMessageBoxes, {})));
        if (wasWritten && m_transcript->failure()) TellTranscriptLost();
    }
}

// Told once, as the runner tells it on standard error, and in a message box,
// since a window started from a menu has no standard error to read; the
// transcript writes nothing after a failed line.
void CtavoRelixTesterDlg::TellTranscriptLost() {
    const std::string what = "cannot write the transcript " +
                             text::PathToUtf8(m_transcript->path()) + ": " +
                             m_transcript->failure().message();
    std::cerr << "tavoRelixTester: " << what << "\n";
    const std::u16string box =
        text::Utf8ToUtf16(what + "; the presses after this one are not recorded.").value_or(u"");
    (void)framework::AfxMessageBox(box, framework::MB_ICONWARNING);
}

std::u16string CtavoRelixTesterDlg::GetDlgItemText(int id) const {
    return CDialogEx::GetDlgItemText(id);
}

void CtavoRelixTesterDlg::SetDlgItemText(int id, const std::u16string& text) {
    CDialogEx::SetDlgItemText(id, text);
}

void CtavoRelixTesterDlg::SetDlgItemTextA(int id, const std::string& text) {
    CDialogEx::SetDlgItemTextA(id, text);
}

unsigned CtavoRelixTesterDlg::IsDlgButtonChecked(int id) const {
    return CDialogEx::IsDlgButtonChecked(id);
}

int CtavoRelixTesterDlg::GetCheckedRadioButton(int firstId, int lastId) const {
    return CDialogEx::GetCheckedRadioButton(firstId, lastId);
}

void CtavoRelixTesterDlg::CheckRadioButton(int firstId, int lastId, int idToCheck) {
    CDialogEx::CheckRadioButton(firstId, lastId, idToCheck);
}

void CtavoRelixTesterDlg::CheckDlgButton(int id, unsigned state) {
    CDialogEx::CheckDlgButton(id, state);
}

int CtavoRelixTesterDlg::AfxMessageBox(const std::u16string& text, unsigned type,
                                       unsigned helpContext) {
    if (m_recorder != nullptr) m_pressMessageBoxes.push_back(text);
    return framework::AfxMessageBox(text, type, helpContext);
}

}  // namespace tavo::ui
