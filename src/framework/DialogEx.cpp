// Making, running and ending template dialogs.
#include "DialogEx.h"

#include "Resources.h"
#include "WinApp.h"

namespace tavo::framework {

CDialogEx::CDialogEx(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parent(parent) {}

// DestroyWindow only detaches the window; a dialog destroyed while its window still exists gives
// up the window here.
CDialogEx::~CDialogEx() { DestroyWindow(); }

const MessageMap* CDialogEx::GetThisMessageMap() {
    // Only OK and Cancel are routed at this level. A derived class's map is searched first, so its
    // own handlers for these ids take precedence; other messages fall through to CWnd's map.
    static constexpr MessageMapEntry kEntries[] = {
        OnCommand<IDOK, &CDialogEx::OnOK>(),
        OnCommand<IDCANCEL, &CDialogEx::OnCancel>(),
    };
    static constexpr MessageMap kMap{&CWnd::GetThisMessageMap, kEntries};
    return &kMap;
}

bool CDialogEx::MakeWindow() {
    const HINSTANCE resources = AfxGetResourceHandle();
    WindowSystem* windowSystem = AfxGetWindowSystem();
    // The template is taken from the current resource module. With no module, no such template or
    // no window system, nothing is built: DoModal then gives -1 and Create gives FALSE.
    const DialogTemplate* dialogTemplate =
        resources != nullptr ? resources->FindDialog(m_templateId) : nullptr;
    if (windowSystem == nullptr || dialogTemplate == nullptr) return false;
    // Without an explicit parent, the dialog stands over the active owner, or over nothing.
    CWnd* owner = m_parent != nullptr ? m_parent : AfxGetActiveOwner();
    AttachWindow(windowSystem->CreateDialogWindow(
        *dialogTemplate, resources, *this, owner != nullptr ? owner->GetSafeHwnd() : nullptr));
    // Success means the back end actually handed back a window.
    return GetSafeHwnd() != nullptr;
}

INT_PTR CDialogEx::DoModal() {
    if (!MakeWindow()) return -1;
    const INT_PTR result = GetSafeHwnd()->RunModal();
    // The window is destroyed once the loop ends, so a later DoModal on the same object builds a
    // fresh one.
    DestroyWindow();
    return result;
}

BOOL CDialogEx::Create() {
    if (!MakeWindow()) return FALSE;
    GetSafeHwnd()->ShowModeless();
    return TRUE;
}

void CDialogEx::DestroyWindow() { DetachWindow(); }

void CDialogEx::EndDialog(int result) {
    // Without a window this does nothing.
    if (GetSafeHwnd() != nullptr) GetSafeHwnd()->EndDialog(result);
}

BOOL CDialogEx::OnInitDialog() { return TRUE; }

BOOL CDialogEx::PreTranslateMessage(MSG* message) { return CWnd::PreTranslateMessage(message); }

void CDialogEx::OnOK() { EndDialog(IDOK); }

void CDialogEx::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialogEx::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A dialog asked to close ends as if "Cancel" were pressed.
    if (message == WM_CLOSE) return SendMessageW(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return CWnd::DefWindowProc(message, wParam, lParam);
}

}  // namespace tavo::framework
