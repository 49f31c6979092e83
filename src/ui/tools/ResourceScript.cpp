// Writing DIALOGEX, STRINGTABLE and ICON statements. Every number goes out
// as it stands in the table, so the resource compiler adds nothing of its
// own: each control is a generic CONTROL statement with its full style.
#include "ResourceScript.h"

#include <cstdio>
#include <string>

namespace tavo::ui::tools {

namespace {

using framework::ControlClass;
using framework::DialogItemTemplate;
using framework::DialogTemplate;

// A wide string literal. Anything outside printable ASCII goes as \x and
// four hexadecimal digits, which the resource compiler reads as exactly one
// UTF-16 code unit whatever follows, so the script is ASCII and its bytes
// need no code page.
std::string Quoted(std::u16string_view text) {
    std::string out = "L\"";
    for (const char16_t unit : text) {
        if (unit == u'"') {
            out += "\"\"";
        } else if (unit == u'\\') {
            out += "\\\\";
        } else if (unit >= 0x20 && unit < 0x7F) {
            out += static_cast<char>(unit);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%04x", static_cast<unsigned>(unit));
            out += escape;
        }
    }
    return out + "\"";
}

std::string Hex(framework::DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// The primary and sub-language of a Windows language identifier.
std::string Language(framework::WORD language) {
    return "LANGUAGE " + std::to_string(language & 0x3FF) + ", " + std::to_string(language >> 10);
}

// The predefined classes by their ordinals, as the system's own resource
// compiler stores them; given by name, windres would store the name.
const char* ClassOrdinal(ControlClass windowClass) {
    switch (windowClass) {
        case ControlClass::Button:
            return "0x0080";
        case ControlClass::Edit:
            return "0x0081";
        case ControlClass::Static:
            return "0x0082";
    }
    return "0x0082";
}

void WriteControl(std::ostream& out, const DialogItemTemplate& item) {
    // An icon static names its icon resource by number in place of a text.
    const std::string text =
        item.iconResource != 0 ? std::to_string(item.iconResource) : Quoted(item.text);
    out << "    CONTROL " << text << ", " << item.id << ", " << ClassOrdinal(item.windowClass)
        << ", " << Hex(item.style) << ", " << item.x << ", " << item.y << ", " << item.cx << ", "
        << item.cy << ", " << Hex(item.exStyle) << "\n";
}

void WriteDialog(std::ostream& out, const DialogTemplate& dialog) {
    out << Language(dialog.language) << "\n";
    out << dialog.id << " DIALOGEX " << dialog.x << ", " << dialog.y << ", " << dialog.cx << ", "
        << dialog.cy << "\n";
    out << "STYLE " << Hex(dialog.style) << "\n";
    out << "EXSTYLE " << Hex(dialog.exStyle) << "\n";
    out << "CAPTION " << Quoted(dialog.caption) << "\n";
    out << "FONT " << dialog.pointSize << ", " << Quoted(dialog.fontFace) << ", " << dialog.weight
        << ", " << (dialog.italic ? 1 : 0) << ", " << dialog.charset << "\n";
    out << "BEGIN\n";
    for (const DialogItemTemplate& item : dialog.items) WriteControl(out, item);
    out << "END\n\n";
    // An empty dynamic layout: resizing moves and stretches no control.
    out << dialog.id << " AFX_DIALOG_LAYOUT\nBEGIN\n    0\nEND\n\n";
}

}  // namespace

void WriteResourceScript(std::ostream& out, const framework::ResourceModule& resources,
                         const ScriptContents& contents) {
    out << "// Made by tavo_resource_files from the program's resource table.\n\n";
    for (const framework::UINT id : contents.dialogIds) {
        if (const DialogTemplate* dialog = resources.FindDialog(id)) WriteDialog(out, *dialog);
    }
    out << "STRINGTABLE\nBEGIN\n";
    for (const framework::UINT id : contents.stringIds) {
        if (const auto text = resources.FindString(id))
            out << "    " << id << " " << Quoted(*text) << "\n";
    }
    out << "END\n\n";
    out << Language(contents.iconLanguage) << "\n";
    out << contents.iconId << " ICON \"" << contents.iconFileName << "\"\n";
}

}  // namespace tavo::ui::tools
