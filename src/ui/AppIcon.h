// Icon 128, the application icon: a bank card on a blue tile, with a green
// tick for "tested" where the size leaves room for it.
#pragma once

#include <iterator>
#include <vector>

#include "Resources.h"

namespace tavo::ui {

// The sizes drawn, smallest first.
inline constexpr int kAppIconSizes[] = {16, 24, 32, 48, 256};

// Each size is drawn on its own pixel grid, so the small ones stay crisp
// rather than being scaled down from the large one.
std::vector<framework::IconImage> DrawAppIcon();

// The same pictures as the build drew them (tavo_icon_source), for the
// program, which then does not draw them as it starts: its read-only data,
// not a copy of it.
std::vector<framework::IconPicture> BuiltAppIcon();

}  // namespace tavo::ui
