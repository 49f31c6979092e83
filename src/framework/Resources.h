// The program's resources as the framework reads them: dialog templates,
// icons and strings, found by their numeric identifiers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "DialogTemplate.h"

namespace tavo::framework {

// One square picture of an icon, row by row, 0xAARRGGBB with straight alpha.
struct IconImage {
    int size;
    std::vector<std::uint32_t> pixels;
};

// One picture of an icon resource, read where it lies: the program's
// pictures are its own read-only data, which a resource does not copy.
struct IconPicture {
    int size;
    std::span<const std::uint32_t> pixels;
};

// All pictures of one icon resource, smallest first.
struct IconResource {
    UINT id;
    std::vector<IconPicture> images;
};

class ResourceModule {
  public:
    virtual ~ResourceModule() = default;
    [[nodiscard]] virtual const DialogTemplate* FindDialog(UINT id) const = 0;
    [[nodiscard]] virtual HICON FindIcon(UINT id) const = 0;
    // Nothing when the string table has no such string.
    [[nodiscard]] virtual std::optional<std::u16string_view> FindString(UINT id) const = 0;
};

// The resources linked into the program, as a Windows executable carries its
// own: the program defines this once.
const ResourceModule& ProgramResources();

}  // namespace tavo::framework
