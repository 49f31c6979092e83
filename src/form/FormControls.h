// Every control of the main form that an operation can address, with its
// kind, for buttons its caption and for text fields a stable name. Labels and the group box carry
// no id.
#pragma once

#include <span>
#include <string_view>

namespace tavo::form {

enum class ControlKind {
    SingleLineField,
    MaskedField,
    MultiLineField,
    OutputBox,
    RadioButton,
    CheckBox,
    PushButton,
};

struct ControlInfo {
    int id;
    ControlKind kind;
    std::u16string_view caption;  // the button's text; empty for fields
    // A text field's stable name, which scripts may use instead of its id;
    // empty for the other controls.
    std::string_view name;
};

std::span<const ControlInfo> FormControls();
const ControlInfo* FindControl(int id);
// The text field of that stable name, or null.
const ControlInfo* FindFieldByName(std::string_view name);
// The text field named by its id ("1009") or its stable name
// ("organizationNo"), as the command line and the settings name fields; null
// when the text names no text field.
const ControlInfo* FindTextField(std::string_view idOrName);

constexpr bool IsTextField(ControlKind kind) {
    return kind == ControlKind::SingleLineField || kind == ControlKind::MaskedField ||
           kind == ControlKind::MultiLineField || kind == ControlKind::OutputBox;
}
constexpr bool HasCheckState(ControlKind kind) {
    return kind == ControlKind::RadioButton || kind == ControlKind::CheckBox;
}

}  // namespace tavo::form
