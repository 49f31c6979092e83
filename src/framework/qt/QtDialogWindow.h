// A dialog window of the Qt back end: a QDialog whose controls are made from
// a template, placed in dialog units and never moved by a layout. Its
// keyboard input passes the framework's PreTranslateMessage first, and it
// carries a window menu of its own, since on Linux the window manager owns
// the real one.
#pragma once

#include <QDialog>
#include <QIcon>
#include <optional>
#include <vector>

#include "DialogTemplate.h"
#include "DialogUnits.h"
#include "WindowSystem.h"

class QButtonGroup;
class QMenu;

namespace tavo::framework::qt {

class QtDialogWindow final : public QDialog, public DialogWindow {
  public:
    QtDialogWindow(const DialogTemplate& dialogTemplate, HINSTANCE resources,
                   DialogWindowEvents& events, QWidget* owner);
    ~QtDialogWindow() override;

    INT_PTR RunModal() override;
    void ShowModeless() override;
    void EndDialog(INT_PTR result) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    [[nodiscard]] std::u16string GetItemText(int id) const override;
    void SetItemText(int id, std::u16string_view text) override;
    void SetItemTextA(int id, std::string_view text) override;
    [[nodiscard]] UINT GetItemCheck(int id) const override;
    void SetItemCheck(int id, UINT state) override;

    [[nodiscard]] bool HasSystemMenu() const override;
    void AppendSystemMenuItem(UINT flags, UINT_PTR commandId, std::u16string_view text) override;

    [[nodiscard]] bool IsIconic() const override;
    [[nodiscard]] RECT GetClientRect() const override;
    [[nodiscard]] HDC BeginPaint() override;
    void EndPaint() override;

    // The control with this identifier (the first, as GetDlgItem finds it).
    [[nodiscard]] QWidget* Control(int id) const;
    // The control made from the template's item at this index.
    [[nodiscard]] QWidget* ItemWidget(std::size_t index) const {
        return m_controls.at(index).widget;
    }
    [[nodiscard]] DialogBaseUnits BaseUnits() const { return m_baseUnits; }
    [[nodiscard]] const DialogTemplate& Template() const { return m_template; }
    [[nodiscard]] std::optional<INT_PTR> Result() const { return m_result; }
    // Opens the stand-in window menu at a point of the screen and sends the
    // chosen item's WM_SYSCOMMAND.
    void OpenSystemMenu(const QPoint& globalPosition);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void reject() override;
    void accept() override;

  private:
    struct ControlRecord {
        int id;
        ItemKind kind;
        QWidget* widget;
        QButtonGroup* radioGroup;
    };
    struct MenuItem {
        UINT flags;
        UINT_PTR commandId;
        QString text;
    };

    void CreateControls();
    QWidget* CreateControl(const DialogItemTemplate& item);
    void ApplyTabOrder();
    void Initialise();
    void PlaceWindow();
    // Everything before the window first shows.
    void Prepare();
    [[nodiscard]] const ControlRecord* Find(int id) const;
    [[nodiscard]] bool HandleKey(QEvent* event);
    void SendCommand(int id, UINT code);

    const DialogTemplate& m_template;
    HINSTANCE m_resources;
    DialogWindowEvents& m_events;
    DialogBaseUnits m_baseUnits{};
    std::vector<ControlRecord> m_controls;
    std::vector<MenuItem> m_menuItems;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
    PaintSurface* m_paintSurface = nullptr;
    std::optional<INT_PTR> m_result;
    bool m_initialised = false;
};

}  // namespace tavo::framework::qt
