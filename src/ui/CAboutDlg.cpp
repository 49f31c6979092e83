// The About box has no handler of its own: "OK", Enter and Esc end it
// through the dialog base.
#include "CAboutDlg.h"

namespace tavo::ui {

using namespace framework;

CAboutDlg::CAboutDlg() : CDialogEx(IDD) {}

CAboutDlg::~CAboutDlg() = default;

const MessageMap* CAboutDlg::GetMessageMap() const {
    static constexpr MessageMap kMap{&CDialogEx::GetThisMessageMap, {}};
    return &kMap;
}

}  // namespace tavo::ui
