// A dialog template as data: the single description of a dialog's window and
// controls that every back end builds from. Coordinates are dialog units.
#pragma once

#include <span>
#include <string_view>

#include "AfxTypes.h"

namespace tavo::framework {

// The predefined window classes that the templates use.
enum class ControlClass { Button, Edit, Static };

// The identifier of controls that no code addresses (labels, group boxes).
constexpr int IDC_STATIC = -1;

struct DialogItemTemplate {
    ControlClass windowClass;
    int id;
    std::u16string_view text;  // caption or label; empty for fields and icons
    UINT iconResource;         // SS_ICON statics: the icon shown; else 0
    short x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
};

struct DialogTemplate {
    UINT id;
    WORD language;  // a Windows language identifier
    std::u16string_view caption;
    short x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
    std::u16string_view fontFace;
    int pointSize;
    int weight;
    bool italic;
    int charset;
    std::span<const DialogItemTemplate> items;
};

// The kind of control that a template item makes, from its class and style.
enum class ItemKind {
    PushButton,
    DefaultPushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    SingleLineEdit,
    PasswordEdit,
    MultiLineEdit,
    TextLabel,
    IconLabel,
};

ItemKind KindOf(const DialogItemTemplate& item);

// Each item's group: the index of the nearest item at or before it that
// carries WS_GROUP (0 for items before the first). Auto radio buttons
// exclude one another within a group, as the dialog manager has them.
int GroupOf(std::span<const DialogItemTemplate> items, std::size_t index);

}  // namespace tavo::framework
