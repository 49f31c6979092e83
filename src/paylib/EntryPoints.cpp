// Lookup in the entry table.
#include "EntryPoints.h"

namespace tavo::paylib {

std::optional<Entry> FindEntryByName(std::string_view name) {
    for (const EntryInfo& info : kEntries) {
        if (info.name == name) return info.entry;
    }
    return std::nullopt;
}

}  // namespace tavo::paylib
