// The file and product versions of a DLL's version resource, from its fixed
// part: four 16-bit numbers each.
#include <windows.h>

#include <string>
#include <vector>

#include "LibraryCheck.h"

namespace tavo::conformance {

namespace {

std::string Dotted(DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
           std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
}

}  // namespace

std::optional<VersionResource> ReadVersionResource(const std::filesystem::path& path) {
    DWORD ignored = 0;
    // A size of zero means the file cannot be read or has no version resource, so there is nothing
    // to return.
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<unsigned char> data(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return std::nullopt;
    void* fixed = nullptr;
    UINT length = 0;
    // The "\\" query gives the root block; checking its length keeps the cast below from reading
    // past a shorter block.
    if (!::VerQueryValueW(data.data(), L"\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return std::nullopt;
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    return VersionResource{Dotted(info->dwFileVersionMS, info->dwFileVersionLS),
                           Dotted(info->dwProductVersionMS, info->dwProductVersionLS)};
}

}  // namespace tavo::conformance
