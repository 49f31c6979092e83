// The in-memory form. Like a dialog, it ignores operations on identifiers
// that name no control and check-state operations on controls without one.
#include "MemoryForm.h"

#include "FormControls.h"
#include "TextConversion.h"

namespace tavo::form {

// Every control gets a text entry, holding its caption or an empty text, but only radio buttons
// and the check box get a check entry, all clear. Because the setters ignore ids that are not in
// these maps, this loop fixes which ids the form accepts.
MemoryForm::MemoryForm() {
    for (const ControlInfo& control : FormControls()) {
        m_texts.emplace(control.id, std::u16string(control.caption));
        if (HasCheckState(control.kind)) m_checked.emplace(control.id, false);
    }
}

std::u16string MemoryForm::GetDlgItemText(int id) const {
    const auto it = m_texts.find(id);
    return it == m_texts.end() ? std::u16string() : it->second;
}

// The view points into the map's own string and stays valid only until that id's text is next set,
// moved or released.
std::u16string_view MemoryForm::ViewDlgItemText(int id, std::u16string& /*storage*/) const {
    const auto it = m_texts.find(id);
    return it == m_texts.end() ? std::u16string_view() : std::u16string_view(it->second);
}

void MemoryForm::SetDlgItemText(int id, const std::u16string& text) {
    const auto it = m_texts.find(id);
    if (it == m_texts.end()) return;
    // Cuts the text at its first NUL, so "ab\0cd" is stored as "ab"; with no NUL, npos keeps it
    // all.
    it->second = text.substr(0, text.find(u'\0'));
}

void MemoryForm::MoveDlgItemText(int id, std::u16string&& text) {
    const auto it = m_texts.find(id);
    if (it == m_texts.end()) return;
    const std::size_t zero = text.find(u'\0');
    // Cuts the text in place before the move, so its buffer is kept rather than copied.
    if (zero != std::u16string::npos) text.resize(zero);
    it->second = std::move(text);
}

void MemoryForm::ReleaseDlgItemText(int id) {
    const auto it = m_texts.find(id);
    // Swapping with a new empty string frees the old capacity, which assigning an empty text would
    // keep.
    if (it != m_texts.end()) std::u16string().swap(it->second);
}

void MemoryForm::SetDlgItemTextA(int id, const std::string& text) {
    SetDlgItemText(id, text::DecodeNarrowForDisplay(text));
}

unsigned MemoryForm::IsDlgButtonChecked(int id) const {
    const auto it = m_checked.find(id);
    // An id with no check state reads as unchecked.
    return it != m_checked.end() && it->second ? kChecked : kUnchecked;
}

int MemoryForm::GetCheckedRadioButton(int firstId, int lastId) const {
    // Scans in id order and returns the first checked id, or 0 when none in the range is checked.
    for (int id = firstId; id <= lastId; ++id) {
        if (IsDlgButtonChecked(id) == kChecked) return id;
    }
    return 0;
}

void MemoryForm::CheckRadioButton(int firstId, int lastId, int idToCheck) {
    for (int id = firstId; id <= lastId; ++id) {
        // Ids in the range with no check state are passed on too, and CheckDlgButton ignores them.
        CheckDlgButton(id, id == idToCheck ? kChecked : kUnchecked);
    }
}

void MemoryForm::CheckDlgButton(int id, unsigned state) {
    const auto it = m_checked.find(id);
    // Any state other than kUnchecked counts as checked.
    if (it != m_checked.end()) it->second = state != kUnchecked;
}

int MemoryForm::AfxMessageBox(const std::u16string& text, unsigned /*type*/,
                              unsigned /*helpContext*/) {
    // The text is recorded before the observer runs, so the observer already finds it in
    // messageBoxes.
    m_messageBoxes.push_back(text);
    if (m_messageBoxObserver) m_messageBoxObserver(text);
    return kIdOkPressed;
}

}  // namespace tavo::form
