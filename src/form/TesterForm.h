// The main dialog's form as the commands see it: eight operations named after
// the framework's dialog operations, implemented in memory and by each window.
#pragma once

#include <string>

namespace tavo::form {

// Message box types and results, with the framework's values.
constexpr unsigned kMbOk = 0x0;
constexpr int kIdOkPressed = 1;

constexpr unsigned kUnchecked = 0;
constexpr unsigned kChecked = 1;

class TesterForm {
  public:
    virtual ~TesterForm() = default;

    // The control's whole text (multi-line breaks as CR LF); empty for an id
    // that names no control.
    [[nodiscard]] virtual std::u16string GetDlgItemText(int id) const = 0;
    // Replaces the control's text with the text before its first zero code unit.
    virtual void SetDlgItemText(int id, const std::u16string& text) = 0;
    // Replaces the control's text with narrow text decoded in code page 936.
    virtual void SetDlgItemTextA(int id, const std::string& text) = 0;
    [[nodiscard]] virtual unsigned IsDlgButtonChecked(int id) const = 0;
    // The first checked button from firstId to lastId in ascending order, or 0.
    [[nodiscard]] virtual int GetCheckedRadioButton(int firstId, int lastId) const = 0;
    // Checks idToCheck and clears every other button from firstId to lastId.
    virtual void CheckRadioButton(int firstId, int lastId, int idToCheck) = 0;
    virtual void CheckDlgButton(int id, unsigned state) = 0;
    // A modal warning box with an OK button; returns the button pressed.
    virtual int AfxMessageBox(const std::u16string& text, unsigned type, unsigned helpContext) = 0;
};

}  // namespace tavo::form
