// Reading a template item's kind and group from its class and styles.
#include "DialogTemplate.h"

namespace tavo::framework {

ItemKind KindOf(const DialogItemTemplate& item) {
    switch (item.windowClass) {
        case ControlClass::Button:
            // Only the low four bits select the button type. For example, 0x00010009 (WS_TABSTOP |
            // BS_AUTORADIOBUTTON) & 0xF is 9, a radio button. Every unlisted type, BS_PUSHBUTTON
            // included, is a plain push button.
            switch (item.style & BS_TYPEMASK) {
                case BS_DEFPUSHBUTTON:
                    return ItemKind::DefaultPushButton;
                case BS_AUTOCHECKBOX:
                    return ItemKind::CheckBox;
                case BS_AUTORADIOBUTTON:
                    return ItemKind::RadioButton;
                case BS_GROUPBOX:
                    return ItemKind::GroupBox;
                default:
                    return ItemKind::PushButton;
            }
        case ControlClass::Edit:
            // Multi-line is tested first, so a multi-line field that also has ES_PASSWORD stays
            // multi-line.
            if ((item.style & ES_MULTILINE) != 0) return ItemKind::MultiLineEdit;
            return (item.style & ES_PASSWORD) != 0 ? ItemKind::PasswordEdit
                                                   : ItemKind::SingleLineEdit;
        case ControlClass::Static:
            // SS_NOPREFIX (0x80) lies outside the 0x1F mask, so SS_ICON | SS_NOPREFIX is still an
            // icon.
            return (item.style & SS_TYPEMASK) == SS_ICON ? ItemKind::IconLabel
                                                         : ItemKind::TextLabel;
    }
    // Reached only for a windowClass value outside the enum.
    return ItemKind::TextLabel;
}

int GroupOf(std::span<const DialogItemTemplate> items, std::size_t index) {
    // Counts down from index to 0 inclusive; testing before the decrement keeps the unsigned i
    // from wrapping. For example, with only item 1 flagged, index 3 checks 3, 2, then 1 and
    // returns 1. index must be below items.size().
    for (std::size_t i = index + 1; i-- > 0;) {
        if ((items[i].style & WS_GROUP) != 0) return static_cast<int>(i);
    }
    // When no item up to index is flagged, it shares group 0 with the first item.
    return 0;
}

}  // namespace tavo::framework
