// Expanding templates.
#include "Templates.h"

#include "FieldReference.h"
#include "TesterForm.h"
#include "TextConversion.h"

namespace tavo::scenario {

namespace {

constexpr std::string_view kOpen = "{{";
constexpr std::string_view kClose = "}}";
constexpr std::string_view kLiteralOpen = "\\{{";

// Only spaces are stripped, not tabs, so "{{ x }}" names x.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// One piece of a template: literal text, or a name between the braces.
struct Piece {
    std::string_view literal;
    std::string_view name;  // empty for literal text; "@FIELD" for a field
};

// Splits the text; gives what is wrong with it instead where it is wrong.
std::variant<std::vector<Piece>, std::string> Split(std::string_view text) {
    std::vector<Piece> pieces;
    while (!text.empty()) {
        // The first "{{" decides each step. A backslash just before it, found as "\{{" one place
        // earlier, makes it literal. For example, "a\{{b" gives literal 1 and open 2, so the
        // pieces are "a" and "{{", and "b" is left to split.
        const std::size_t open = text.find(kOpen);
        const std::size_t literal = text.find(kLiteralOpen);
        if (literal != std::string_view::npos && literal + 1 == open) {
            pieces.push_back({text.substr(0, literal), {}});
            pieces.push_back({kOpen, {}});
            text.remove_prefix(open + kOpen.size());
            continue;
        }
        if (open == std::string_view::npos) {
            pieces.push_back({text, {}});
            break;
        }
        // The close is searched only after the open, so in "}}{{x}}" the leading "}}" stays
        // literal text.
        const std::size_t close = text.find(kClose, open + kOpen.size());
        if (close == std::string_view::npos) {
            return "a \"{{\" that no \"}}\" closes in \"" + std::string(text) +
                   "\" (write \"\\\\{{\" for a literal \"{{\")";
        }
        // An empty name, as in "{{}}", fails IsVariableName and is reported as no variable's name.
        const std::string_view name =
            Trimmed(text.substr(open + kOpen.size(), close - open - kOpen.size()));
        // A field is checked here, at split time, which is what lets Expand dereference
        // FindField's result without a check.
        if (!name.empty() && name.front() == '@') {
            if (!FindField(name.substr(1))) {
                return "unknown field \"" + std::string(name.substr(1)) + "\" in \"{{" +
                       std::string(name) + "}}\"";
            }
        } else if (!IsVariableName(name)) {
            return "\"{{" + std::string(name) +
                   "}}\" is no variable's name: letters, digits, \"_\", \"-\" and \".\"";
        }
        pieces.push_back({text.substr(0, open), {}});
        // The name piece keeps its "@", and its literal is empty; the text before the open was
        // pushed just above.
        pieces.push_back({{}, name});
        text.remove_prefix(close + kClose.size());
    }
    return pieces;
}

}  // namespace

// Only ASCII letters and digits count, so any byte of a multibyte UTF-8 character makes the name
// invalid.
bool IsVariableName(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// This is also true for text holding only "\{{", which still needs a split to drop the backslash.
bool IsTemplate(std::string_view text) { return text.find(kOpen) != std::string_view::npos; }

std::variant<std::vector<std::string>, std::string> TemplateNames(std::string_view text) {
    auto split = Split(text);
    if (auto* wrong = std::get_if<std::string>(&split)) return std::move(*wrong);
    std::vector<std::string> names;
    for (const Piece& piece : std::get<std::vector<Piece>>(split)) {
        // Field names are left out; a variable named twice is listed twice, in order.
        if (!piece.name.empty() && piece.name.front() != '@') names.emplace_back(piece.name);
    }
    return names;
}

std::string Expand(std::string_view text, const Variables& variables,
                   const form::TesterForm& form) {
    if (!IsTemplate(text)) return std::string(text);
    const auto split = Split(text);
    // Text that fails to split is returned exactly as given.
    if (std::holds_alternative<std::string>(split)) return std::string(text);
    std::string expanded;
    for (const Piece& piece : std::get<std::vector<Piece>>(split)) {
        if (piece.name.empty()) {
            expanded += piece.literal;
        } else if (piece.name.front() == '@') {
            expanded += text::Utf16ToUtf8(form.GetDlgItemText(*FindField(piece.name.substr(1))));
        } else if (const auto it = variables.find(std::string(piece.name)); it != variables.end()) {
            expanded += it->second;
        } else {
            // An unset name is rewritten from its trimmed form, so "{{ x }}" comes back as
            // "{{x}}".
            expanded += "{{" + std::string(piece.name) + "}}";
        }
    }
    return expanded;
}

}  // namespace tavo::scenario
