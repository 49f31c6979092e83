// ELF files carry no version resource.
#include "LibraryCheck.h"

namespace tavo::conformance {

std::optional<VersionResource> ReadVersionResource(const std::filesystem::path&) {
    return std::nullopt;
}

}  // namespace tavo::conformance
