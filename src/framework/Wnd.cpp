// Message-map search, command routing and the window operations.
#include "Wnd.h"

#include <algorithm>
#include <vector>

#include "WinApp.h"

namespace tavo::framework {

namespace {

// The windows now open, oldest first; part of the framework's module state.
std::vector<CWnd*>& OpenWindows() {
    // The list is a function-local static, so it is built on first use, whatever order the statics
    // of other files start in; AttachWindow appends and DetachWindow removes, which keeps it
    // ordered from oldest to newest attachment.
    static std::vector<CWnd*> windows;
    return windows;
}

}  // namespace

const MessageMap* CCmdTarget::GetThisMessageMap() {
    // The root map has no base and no entries, so the walk in FindEntry always ends here after
    // checking every derived map.
    static constexpr MessageMap kRoot{nullptr, {}};
    return &kRoot;
}

// The walk starts at the most derived map and follows the base links, so a derived handler hides a
// base one for the same message. Outside WM_COMMAND, code and id are ignored and the first entry
// for the message wins. For WM_COMMAND, the code must match and the id must lie in the inclusive
// range: an entry for 100..105 with BN_CLICKED takes id 103 with BN_CLICKED, but not id 106.
const MessageMapEntry* CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const {
    for (const MessageMap* map = GetMessageMap(); map != nullptr;
         map = map->base ? map->base() : nullptr) {
        for (const MessageMapEntry& entry : map->entries) {
            if (entry.message != message) continue;
            if (message != WM_COMMAND) return &entry;
            if (entry.code == code && entry.firstId <= id && id <= entry.lastId) return &entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, UINT code) {
    const MessageMapEntry* entry = FindEntry(WM_COMMAND, code, id);
    if (entry == nullptr) return FALSE;
    // This rebuilds wParam as the window would send it, with the id in the low word and the code
    // in the high word. The handler's result is dropped.
    entry->invoke(*this, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)), 0);
    return TRUE;
}

BOOL CMenu::AppendMenuW(UINT flags, UINT_PTR commandId, const char16_t* text) {
    // A null text becomes an empty item text, and the call always reports TRUE.
    m_window.AppendSystemMenuItem(flags, commandId,
                                  text != nullptr ? std::u16string_view(text) : u"");
    return TRUE;
}

CWnd::~CWnd() { DetachWindow(); }

void CWnd::AttachWindow(std::unique_ptr<DialogWindow> window) {
    // Detaching first removes any earlier registration, so a re-attached window stands once, at
    // the newest end. A null window is left unregistered.
    DetachWindow();
    m_window = std::move(window);
    if (m_window) OpenWindows().push_back(this);
}

void CWnd::DetachWindow() {
    auto& windows = OpenWindows();
    // The menu is reset before the window because CMenu holds a reference to that DialogWindow.
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    m_systemMenu.reset();
    m_window.reset();
}

// The back of the list is the most recently attached window that is still open.
CWnd* AfxGetActiveOwner() { return OpenWindows().empty() ? nullptr : OpenWindows().back(); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        // With wParam 0x00000001, the id is 1 and the code is 0.
        if (OnCmdMsg(LOWORD(wParam), HIWORD(wParam))) return 0;
        return DefWindowProc(message, wParam, lParam);
    }
    if (const MessageMapEntry* entry = FindEntry(message, 0, 0))
        return entry->invoke(*this, wParam, lParam);
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
    // The message is handled at once through WindowProc, with no queue in between.
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG* /*message*/) { return FALSE; }

BOOL CWnd::OnCmdMsg(UINT id, UINT code) {
    if (CCmdTarget::OnCmdMsg(id, code)) return TRUE;
    // Commands that no window handles go on to the application, as ID_HELP does.
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(id, code);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Closing from the window menu, the close box or Alt+F4 asks the window
    // to close, as the system's default handling does.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)
        return SendMessageW(WM_CLOSE, 0, 0);
    // Without a back-end window, every message answers 0.
    return m_window ? m_window->DefWindowProc(message, wParam, lParam) : 0;
}

void CWnd::OnSysCommand(UINT id, LPARAM lParam) { DefWindowProc(WM_SYSCOMMAND, id, lParam); }

void CWnd::OnPaint() { DefWindowProc(WM_PAINT, 0, 0); }

std::u16string CWnd::GetDlgItemText(int id) const {
    return m_window ? m_window->GetItemText(id) : std::u16string();
}

void CWnd::SetDlgItemText(int id, const std::u16string& text) {
    // With no zero present, find gives npos and the whole text is kept; u"ab\0c" sets "ab".
    if (m_window) m_window->SetItemText(id, std::u16string_view(text).substr(0, text.find(u'\0')));
}

void CWnd::SetDlgItemTextA(int id, const std::string& text) {
    if (m_window) m_window->SetItemTextA(id, std::string_view(text).substr(0, text.find('\0')));
}

UINT CWnd::IsDlgButtonChecked(int id) const { return m_window ? m_window->GetItemCheck(id) : 0; }

void CWnd::CheckDlgButton(int id, UINT state) {
    if (m_window) m_window->SetItemCheck(id, state);
}

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
    // Every id in the inclusive range is set, and only checkId is checked. If checkId is outside
    // the range, all of them are cleared.
    for (int id = firstId; id <= lastId; ++id) CheckDlgButton(id, id == checkId ? 1 : 0);
}

int CWnd::GetCheckedRadioButton(int firstId, int lastId) const {
    for (int id = firstId; id <= lastId; ++id) {
        // The first checked id wins. The function returns 0 when none in the range is checked.
        if (IsDlgButtonChecked(id) != 0) return id;
    }
    return 0;
}

CMenu* CWnd::GetSystemMenu(BOOL /*revert*/) {
    if (!m_window || !m_window->HasSystemMenu()) return nullptr;
    // The menu is made once and kept until DetachWindow. It is null when the template has no
    // window menu.
    if (!m_systemMenu) m_systemMenu.emplace(*m_window);
    return &*m_systemMenu;
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
    // The message answers with the previous icon in its LRESULT, as the Windows API has it.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<HICON>(
        SendMessageW(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

BOOL CWnd::IsIconic() const { return m_window && m_window->IsIconic(); }

void CWnd::GetClientRect(RECT* rect) const {
    *rect = m_window ? m_window->GetClientRect() : RECT{};
}

CPaintDC::CPaintDC(CWnd* window)
    : m_window(window->GetSafeHwnd()), m_dc(m_window ? m_window->BeginPaint() : nullptr) {}

CPaintDC::~CPaintDC() {
    if (m_window) m_window->EndPaint();
}

BOOL CPaintDC::DrawIcon(int x, int y, HICON icon) {
    // The call gives FALSE outside painting, where no surface exists, or for a null icon.
    if (m_dc == nullptr || icon == nullptr) return FALSE;
    m_dc->DrawIcon(x, y, icon);
    return TRUE;
}

}  // namespace tavo::framework
