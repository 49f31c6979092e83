// The templates as data: agreement with the form's controls and the command
// table, the radio group, the kinds read from styles, and dialog-unit
// arithmetic. No window is made here.
#include <gtest/gtest.h>

#include <set>

#include "ControlIds.h"
#include "DialogTemplates.h"
#include "DialogUnits.h"
#include "FormControls.h"
#include "TesterCommands.h"
#include "TextConversion.h"

namespace {

using namespace tavo;
using framework::DialogItemTemplate;
using framework::ItemKind;

// Performs a linear search by id and returns the first match, or null if there is none; it is used
// only with ids that are unique in the template.
const DialogItemTemplate* FindItem(int id) {
    for (const DialogItemTemplate& item : ui::MainDialogTemplate().items) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

// Maps a template item kind onto the form's kind; the plain and default push buttons both map to
// PushButton, and every unlisted kind, MultiLineEdit for one, falls to MultiLineField.
form::ControlKind FormKindOf(ItemKind kind) {
    switch (kind) {
        case ItemKind::SingleLineEdit:
            return form::ControlKind::SingleLineField;
        case ItemKind::PasswordEdit:
            return form::ControlKind::MaskedField;
        case ItemKind::RadioButton:
            return form::ControlKind::RadioButton;
        case ItemKind::CheckBox:
            return form::ControlKind::CheckBox;
        case ItemKind::PushButton:
        case ItemKind::DefaultPushButton:
            return form::ControlKind::PushButton;
        default:
            return form::ControlKind::MultiLineField;
    }
}

TEST(MainTemplate, HoldsEveryFormControlOnceWithItsKindAndCaption) {
    std::set<int> seen;
    for (const DialogItemTemplate& item : ui::MainDialogTemplate().items) {
        // Static labels all share IDC_STATIC, so they are left out of the duplicate check.
        if (item.id == framework::IDC_STATIC) continue;
        EXPECT_TRUE(seen.insert(item.id).second) << "id " << item.id << " appears twice";
    }
    for (const form::ControlInfo& control : form::FormControls()) {
        SCOPED_TRACE("control " + std::to_string(control.id));
        const DialogItemTemplate* item = FindItem(control.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text, control.caption);
        const ItemKind kind = framework::KindOf(*item);
        // The output box must be the multi-line edit that takes Enter (ES_WANTRETURN); every other
        // multi-line field must not take it.
        if (control.kind == form::ControlKind::OutputBox) {
            EXPECT_EQ(kind, ItemKind::MultiLineEdit);
            EXPECT_NE(item->style & framework::ES_WANTRETURN, 0u);
        } else {
            EXPECT_EQ(FormKindOf(kind), control.kind);
            if (kind == ItemKind::MultiLineEdit) {
                EXPECT_EQ(item->style & framework::ES_WANTRETURN, 0u);
            }
        }
    }
    // With no duplicates and every form control found, equal counts mean the template has no other
    // item with its own id.
    EXPECT_EQ(seen.size(), form::FormControls().size());
}

TEST(MainTemplate, GivesEachCommandButtonItsCaption) {
    for (const operations::CommandInfo& command : operations::CommandTable()) {
        SCOPED_TRACE(std::string(command.caption));
        const DialogItemTemplate* item = FindItem(command.buttonId);
        ASSERT_NE(item, nullptr);
        // The command table holds UTF-8 captions, so the template's UTF-16 text is converted
        // before comparing.
        EXPECT_EQ(text::Utf16ToUtf8(item->text), command.caption);
        EXPECT_EQ(framework::KindOf(*item), ItemKind::PushButton);
    }
}

TEST(MainTemplate, HasTheWindowsSizeCaptionAndControlCount) {
    const framework::DialogTemplate& main = ui::MainDialogTemplate();
    // The 53 items include all the static labels.
    EXPECT_EQ(main.items.size(), 53u);
    EXPECT_EQ(main.caption, u"tavoRelixTester");
    EXPECT_EQ(main.cx, 487);
    EXPECT_EQ(main.cy, 377);
    EXPECT_EQ(main.fontFace, u"MS Shell Dlg");
    EXPECT_EQ(main.pointSize, 8);
    // The window is resizable and can be minimised but not maximised.
    EXPECT_NE(main.style & framework::WS_THICKFRAME, 0u);
    EXPECT_NE(main.style & framework::WS_MINIMIZEBOX, 0u);
    EXPECT_EQ(main.style & framework::WS_MAXIMIZEBOX, 0u);
    EXPECT_EQ(main.exStyle, framework::WS_EX_APPWINDOW);
    // The first item is OK, and it is the default push button.
    EXPECT_EQ(framework::KindOf(main.items[0]), ItemKind::DefaultPushButton);
    EXPECT_EQ(main.items[0].id, framework::IDOK);
}

TEST(MainTemplate, PutsTheThreeRadioButtonsInOneGroupOfTheirOwn) {
    const auto items = ui::MainDialogTemplate().items;
    std::set<int> radioGroups;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // GroupOf gives the index of the item that starts each radio button's group, so a single
        // distinct index means all three share one group.
        if (framework::KindOf(items[i]) == ItemKind::RadioButton)
            radioGroups.insert(framework::GroupOf(items, i));
        // Labels, the group box and the radio buttons are passed by the Tab key.
        const ItemKind kind = framework::KindOf(items[i]);
        const bool skipped = kind == ItemKind::TextLabel || kind == ItemKind::GroupBox ||
                             kind == ItemKind::RadioButton;
        // The tab stop must be clear exactly on the skipped kinds and set on every other item; the
        // message counts items from 1.
        EXPECT_EQ((items[i].style & framework::WS_TABSTOP) == 0, skipped) << "item " << i + 1;
    }
    ASSERT_EQ(radioGroups.size(), 1u);
    // The group begins at label 25, "订单总金额：".
    EXPECT_EQ(items[*radioGroups.begin()].text, u"订单总金额：");
}

TEST(AboutTemplate, ShowsTheIconTheVersionAndOk) {
    const framework::DialogTemplate& about = ui::AboutDialogTemplate();
    EXPECT_EQ(about.caption, u"About tavoRelixTester");
    EXPECT_EQ(about.cx, 170);
    EXPECT_EQ(about.cy, 62);
    EXPECT_EQ(about.style & framework::WS_THICKFRAME, 0u);
    ASSERT_EQ(about.items.size(), 3u);
    EXPECT_EQ(framework::KindOf(about.items[0]), ItemKind::IconLabel);
    EXPECT_EQ(about.items[0].iconResource, 128u);
    EXPECT_EQ(about.items[1].text, u"tavoRelixTester, Version 1.0");
    EXPECT_EQ(framework::KindOf(about.items[2]), ItemKind::DefaultPushButton);
    EXPECT_EQ(about.items[2].id, framework::IDOK);
}

TEST(DialogUnits, RoundAsWindowsDoes) {
    struct Case {
        int a, b, c, expected;
    };
    const Case cases[] = {
        {487, 7, 4, 852},                  // 852.25
        {377, 13, 8, 613},                 // 612.625
        {5, 1, 2, 3},                      // a half rounds away from zero
        {-5, 1, 2, -3},    {7, 6, 4, 11},  // 10.5
        {0, 7, 4, 0},
    };
    for (const Case& c : cases) {
        // MulDiv returns a * b / c rounded to nearest, with halves rounded away from zero: 487 * 7
        // / 4 = 852.25 gives 852, and 5 * 1 / 2 = 2.5 gives 3.
        EXPECT_EQ(framework::MulDiv(c.a, c.b, c.c), c.expected)
            << c.a << " * " << c.b << " / " << c.c;
    }
    // Tahoma 8 pt at 96 dpi: 52 letters 308 pixels wide, 13 high: the
    // familiar base units of 6 by 13.
    const framework::DialogBaseUnits tahoma = framework::BaseUnitsFromFont(308, 13);
    EXPECT_EQ(tahoma.x, 6);
    EXPECT_EQ(tahoma.y, 13);
    // Each value is scaled by MulDiv: x is 209 * 6 / 4 = 313.5, giving 314; y is 361 * 13 / 8 =
    // 586.625, giving 587; the width is 50 * 6 / 4 = 75; the height is 14 * 13 / 8 = 22.75, giving
    // 23.
    EXPECT_EQ(framework::ToPixels(tahoma, 209, 361, 50, 14),
              (framework::PixelRect{314, 587, 75, 23}));
}

}  // namespace
