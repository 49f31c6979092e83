// Variables and the templates that use them: "{{NAME}}" stands for a
// variable's text and "{{@FIELD}}" for a field's, in the strings of a
// scenario that may vary from run to run.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavo::form {
class TesterForm;
}

namespace tavo::scenario {

using Variables = std::map<std::string, std::string>;

// Letters, digits, "_", "-" and ".": a CSV header's and a JSON member's
// usual names, and none of the template's own characters.
bool IsVariableName(std::string_view name);

// Whether the text holds anything to replace ("{{", or "\{{" for a literal).
bool IsTemplate(std::string_view text);

// The variables the text names, in order, or what is wrong with it: a "{{"
// that no "}}" closes, a name that is no variable's, an unknown field.
std::variant<std::vector<std::string>, std::string> TemplateNames(std::string_view text);

// The text with each "{{NAME}}" replaced by the variable, each "{{@FIELD}}"
// by the field's current text and each "\{{" by "{{". A name that is not
// set (which the plan's check rules out) stays as written.
std::string Expand(std::string_view text, const Variables& variables, const form::TesterForm& form);

}  // namespace tavo::scenario
