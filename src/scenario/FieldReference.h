// Naming a text field by its id or by its stable name, as options, scenario
// files and data headers do.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavo::scenario {

// The field's id, or nothing when the text names no text field.
std::optional<int> FindField(std::string_view idOrName);

// For messages: "1005 (output), 1006 (paymentCode), ...".
std::string ValidFields();

// A UTF-8 text as the form's text, or nothing when it is not UTF-8.
std::optional<std::u16string> FieldTextFromUtf8(std::string_view utf8);

}  // namespace tavo::scenario
