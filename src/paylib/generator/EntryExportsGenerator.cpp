// Writes the stand-in library's export lists from the entry table: the ELF
// version script, or the module-definition file of a Windows architecture.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string_view>

#include "EntryPoints.h"

namespace {

using tavo::paylib::Argument;
using tavo::paylib::EntryInfo;
using tavo::paylib::kEntries;

// Each entry in kEntries becomes a global symbol, and "local: *" hides every other symbol the
// library defines.
void WriteVersionScript(std::ostream& out) {
    out << "/* Written at build time from the entry table. The library exports its\n"
           "   fifteen entries and nothing else. */\n{\n  global:\n";
    for (const EntryInfo& info : kEntries) out << "    " << info.name << ";\n";
    out << "  local: *;\n};\n";
}

// 32-bit Windows decorates a __stdcall name with the bytes of its arguments.
enum class Decoration { None, StdCall };

// Entries are exported by ordinal with NONAME, so no names appear in the export table.
void WriteModuleDefinition(std::ostream& out, Decoration decoration) {
    out << "; Written at build time from the entry table. The library exports its\n"
           "; fifteen entries by ordinal only, as the real library does.\n"
           "LIBRARY tavoRelix\nEXPORTS\n";
    for (const EntryInfo& info : kEntries) {
        out << "    " << info.name;
        // For example, with StdCall an entry taking a Request at ordinal 7 is written as "name@4
        // @7 NONAME", since sizeof(std::uint32_t) is 4; an entry without arguments gets "@0".
        if (decoration == Decoration::StdCall) {
            out << '@' << (info.argument == Argument::Request ? sizeof(std::uint32_t) : 0);
        }
        out << " @" << info.ordinal << " NONAME\n";
    }
}

}  // namespace

// Exit status is 2 for wrong usage or an unknown list kind, 1 when the file cannot be written, and
// 0 on success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: entry_exports_generator version-script|def-x86_64|def-i686 FILE\n";
        return 2;
    }
    const std::string_view kind = argv[1];
    std::ofstream out(argv[2], std::ios::binary);
    if (kind == "version-script") {
        WriteVersionScript(out);
    } else if (kind == "def-x86_64") {
        WriteModuleDefinition(out, Decoration::None);
    } else if (kind == "def-i686") {
        WriteModuleDefinition(out, Decoration::StdCall);
    } else {
        std::cerr << "entry_exports_generator: unknown list " << kind << "\n";
        return 2;
    }
    // Flushing before testing the stream catches a file that failed to open as well as a failed
    // write.
    out.flush();
    if (!out) {
        std::cerr << "entry_exports_generator: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
