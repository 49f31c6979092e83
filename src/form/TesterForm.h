// The main dialog's form as the commands see it: eight operations named after
// the framework's dialog operations, implemented in memory and by each window.
#pragma once

#include <string>
#include <string_view>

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
    // The same text for reading in place, valid until the form next changes;
    // storage keeps it where the form has no text of its own to lend. A field
    // can hold many megabytes, and reading it need not copy them.
    [[nodiscard]] virtual std::u16string_view ViewDlgItemText(int id,
                                                              std::u16string& storage) const {
        storage = GetDlgItemText(id);
        return storage;
    }
    // Replaces the control's text with the text before its first zero code unit.
    virtual void SetDlgItemText(int id, const std::u16string& text) = 0;
    // The same, handing over the text's storage where the form can keep it:
    // an answer can be many megabytes.
    virtual void MoveDlgItemText(int id, std::u16string&& text) { SetDlgItemText(id, text); }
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
