// The window menu stand-in and the About box.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "ControlIds.h"
#include "MainWindowFixture.h"
#include "Resource.h"
#include "TesterResources.h"
#include "UiTestSupport.h"
#include "WinApp.h"

namespace tavo::ui_test {
namespace {

// Returns the active popup only when it is a QMenu, and null otherwise; WhenShown polls this to
// notice the window menu opening.
QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// Flattens a menu into comparable strings: each separator becomes "-" and every other action gives
// its full text, so the expected lists below spell out the & mnemonics and the tab-separated
// shortcut.
QStringList Items(const QMenu& menu) {
    QStringList items;
    for (const QAction* action : menu.actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return items;
}

using SystemMenu = MainWindowFixture;

// Opens the menu with open, chooses About by its mnemonic, checks the About
// box and closes it with closeKey.
void ChooseAboutAndClose(framework::qt::QtDialogWindow* main, const std::function<void()>& open,
                         Qt::Key closeKey) {
    QStringList items;
    bool aboutShown = false;
    // The callbacks run while open() is still inside the menu's modal loop, so the watchers nest:
    // the menu is read first, then the About box's watcher is armed, and only then is A pressed.
    WhenShown(
        OpenMenu,
        [&](QWidget* widget) {
            items = Items(*static_cast<QMenu*>(widget));
            WhenShown(
                [&] { return ModalOtherThan(main); },
                [&](QWidget* about) {
                    aboutShown = true;
                    EXPECT_EQ(about->windowTitle(), QStringLiteral("About tavoRelixTester"));
                    EXPECT_EQ(about->parentWidget(), main);
                    // Checks that the box is centred over the main window within one pixel, which
                    // allows for integer halving of odd widths.
                    const QPoint offset =
                        about->frameGeometry().center() - main->frameGeometry().center();
                    EXPECT_LE(std::abs(offset.x()), 1);
                    EXPECT_LE(std::abs(offset.y()), 1);
                    QStringList texts;
                    bool hasIcon = false;
                    for (const QLabel* label : about->findChildren<QLabel*>()) {
                        texts << label->text();
                        // Any label that carries a pixmap counts as the icon.
                        hasIcon = hasIcon || !label->pixmap().isNull();
                    }
                    EXPECT_TRUE(texts.contains(QStringLiteral("tavoRelixTester, Version 1.0")));
                    EXPECT_TRUE(hasIcon);
                    PressKey(about, closeKey);
                },
                "the About box");
            // The About box's own modal loop starts inside this key click, which is why its
            // watcher had to be armed above first.
            QTest::keyClick(widget, Qt::Key_A);  // the item's mnemonic
        },
        "the window menu");
    // open() returns only after the menu and the About box have both closed, so items and
    // aboutShown are final from here on.
    open();
    EXPECT_EQ(items, (QStringList{QStringLiteral("Mi&nimize"), QStringLiteral("-"),
                                  QStringLiteral("&Close\tAlt+F4"), QStringLiteral("-"),
                                  QStringLiteral("&About tavoRelixTester...")}));
    EXPECT_TRUE(aboutShown);
    EXPECT_EQ(ModalOtherThan(main), nullptr) << "the About box closed";
    EXPECT_TRUE(main->isVisible());
    // Closing the About box must not end the main dialog, so the main dialog has no result yet.
    EXPECT_FALSE(main->Result().has_value());
}

TEST_F(SystemMenu, AltSpaceOpensItsAboutItemOpensTheAboutBoxAndEnterClosesIt) {
    ChooseAboutAndClose(
        m_window, [&] { PressKey(m_window, Qt::Key_Space, Qt::AltModifier); }, Qt::Key_Return);
}

TEST_F(SystemMenu, ARightClickOnTheBackgroundOpensItAndEscClosesTheAboutBox) {
    // On the label "机构号：", part of the dialog's background.
    const QPoint onLabel = m_window->ItemWidget(14)->geometry().center();
    ChooseAboutAndClose(
        m_window,
        [&] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, onLabel,
                                    m_window->mapToGlobal(onLabel));
            QApplication::sendEvent(m_window, &event);
        },
        Qt::Key_Escape);
}

TEST_F(SystemMenu, ARightClickOnAButtonOpensNoMenu) {
    QWidget* button = m_window->Control(form::id::kGetVersion);
    const QPoint inside = button->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, button->mapToGlobal(inside));
    bool opened = false;
    // A watcher is armed even though no menu is expected; if one does appear, it is closed so the
    // test cannot hang.
    const QPointer<QTimer> watch = WhenShown(
        OpenMenu,
        [&](QWidget* menu) {
            opened = true;
            menu->close();
        },
        "no menu");
    QApplication::sendEvent(button, &event);
    // The watcher is deleted by hand once the event has been handled, so it cannot fire during
    // later tests; through the QPointer, an already-deleted timer gives null, and deleting null
    // does nothing.
    delete watch.data();
    EXPECT_FALSE(opened);
}

// The program's resources, with string 101 missing or empty.
class ResourcesWithoutAboutText final : public framework::ResourceModule {
  public:
    // An empty optional stands for a missing string 101, and an empty view stands for a present
    // but empty one.
    explicit ResourcesWithoutAboutText(std::optional<std::u16string_view> aboutText)
        : m_aboutText(aboutText) {}
    const framework::DialogTemplate* FindDialog(framework::UINT id) const override {
        return ui::TesterResources().FindDialog(id);
    }
    framework::HICON FindIcon(framework::UINT id) const override {
        return ui::TesterResources().FindIcon(id);
    }
    std::optional<std::u16string_view> FindString(framework::UINT id) const override {
        // Only IDS_ABOUTBOX is overridden; every other lookup goes to the program's own resources.
        return id == ui::IDS_ABOUTBOX ? m_aboutText : ui::TesterResources().FindString(id);
    }

  private:
    std::optional<std::u16string_view> m_aboutText;
};

TEST_F(SystemMenu, LeavesTheAboutItemAndItsSeparatorOutWithoutString101) {
    for (const std::optional<std::u16string_view> text :
         {std::optional<std::u16string_view>(), std::optional<std::u16string_view>(u"")}) {
        SCOPED_TRACE(text ? "empty string 101" : "no string 101");
        const ResourcesWithoutAboutText resources(text);
        // The resource handle is global; it points at this loop's local object only while the
        // dialog is built and its menu is read.
        framework::AfxSetResourceHandle(&resources);
        OpenDialog();
        QStringList items;
        WhenShown(
            OpenMenu,
            [&](QWidget* menu) {
                items = Items(*static_cast<QMenu*>(menu));
                menu->close();
            },
            "the window menu");
        PressKey(m_window, Qt::Key_Space, Qt::AltModifier);
        // The dialog is destroyed before the handle is restored and before resources goes out of
        // scope at the end of the iteration.
        m_dialog.reset();
        framework::AfxSetResourceHandle(&ui::TesterResources());
        // Both cases drop the About item together with the separator in front of it, leaving three
        // entries.
        EXPECT_EQ(items, (QStringList{QStringLiteral("Mi&nimize"), QStringLiteral("-"),
                                      QStringLiteral("&Close\tAlt+F4")}));
    }
}

TEST_F(SystemMenu, MinimizeMinimisesTheWindow) {
    WhenShown(
        OpenMenu, [&](QWidget* menu) { QTest::keyClick(menu, Qt::Key_N); }, "the window menu");
    PressKey(m_window, Qt::Key_Space, Qt::AltModifier);
    EXPECT_TRUE(m_window->isMinimized());
    // Both Qt's view of the window and the dialog's IsIconic must report it as minimised.
    EXPECT_TRUE(m_dialog->IsIconic());
}

}  // namespace
}  // namespace tavo::ui_test
