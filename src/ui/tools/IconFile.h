// An icon's pictures as a Windows .ico file, in the colour depths that the
// executable's icon carries.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Resources.h"

namespace tavo::ui::tools {

struct IconFormat {
    int size;
    int bitsPerPixel;  // 4 (16 colours), 8 (256 colours) or 32 (with alpha)
};

// Each format is made from the picture of its size, which must exist.
std::vector<std::uint8_t> EncodeIconFile(std::span<const framework::IconImage> images,
                                         std::span<const IconFormat> formats);

}  // namespace tavo::ui::tools
