// Field ids and names.
#include "FieldReference.h"

#include "FormControls.h"
#include "TextConversion.h"

namespace tavo::scenario {

// Gives the id of the control that form::FindTextField finds for the text, and nothing when it
// finds none.
std::optional<int> FindField(std::string_view idOrName) {
    const form::ControlInfo* control = form::FindTextField(idOrName);
    if (control == nullptr) return std::nullopt;
    return control->id;
}

// Only the controls whose kind is a text field are listed, in the order form::FormControls gives
// them, joined by ", ".
std::string ValidFields() {
    std::string list;
    for (const auto& control : form::FormControls()) {
        if (!form::IsTextField(control.kind)) continue;
        if (!list.empty()) list += ", ";
        list += std::to_string(control.id) + " (" + std::string(control.name) + ")";
    }
    return list;
}

std::optional<std::u16string> FieldTextFromUtf8(std::string_view utf8) {
    return text::Utf8ToUtf16(utf8);
}

}  // namespace tavo::scenario
