// The form held in memory: runs every command without a window. The runner
// and the tests use it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TesterForm.h"

namespace tavo::form {

class MemoryForm final : public TesterForm {
  public:
    // Created as the dialog's controls are: empty fields, clear buttons.
    MemoryForm();

    [[nodiscard]] std::u16string GetDlgItemText(int id) const override;
    // Lends the form's own text; storage is left alone.
    [[nodiscard]] std::u16string_view ViewDlgItemText(int id,
                                                      std::u16string& storage) const override;
    void SetDlgItemText(int id, const std::u16string& text) override;
    void MoveDlgItemText(int id, std::u16string&& text) override;
    void SetDlgItemTextA(int id, const std::string& text) override;
    // Empties a field and gives back its storage, which setting an empty
    // text keeps for the next.
    void ReleaseDlgItemText(int id);
    [[nodiscard]] unsigned IsDlgButtonChecked(int id) const override;
    [[nodiscard]] int GetCheckedRadioButton(int firstId, int lastId) const override;
    void CheckRadioButton(int firstId, int lastId, int idToCheck) override;
    void CheckDlgButton(int id, unsigned state) override;
    // Records the text, tells the observer and answers as if OK were pressed.
    int AfxMessageBox(const std::u16string& text, unsigned type, unsigned helpContext) override;

    [[nodiscard]] const std::vector<std::u16string>& messageBoxes() const { return m_messageBoxes; }
    void setMessageBoxObserver(std::function<void(const std::u16string&)> observer) {
        m_messageBoxObserver = std::move(observer);
    }

  private:
    std::map<int, std::u16string> m_texts;
    std::map<int, bool> m_checked;
    std::vector<std::u16string> m_messageBoxes;
    std::function<void(const std::u16string&)> m_messageBoxObserver;
};

}  // namespace tavo::form
