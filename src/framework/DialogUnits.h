// Dialog units to pixels, computed the way Windows does, so that a template
// laid out for Windows keeps its proportions with any dialog font.
#pragma once

#include "AfxTypes.h"

namespace tavo::framework {

struct DialogBaseUnits {
    int x;  // pixels per 4 horizontal dialog units
    int y;  // pixels per 8 vertical dialog units
};

// From the advance of the 52 letters A-Z a-z in the dialog font and the
// font's character height: the average letter width, rounded.
constexpr DialogBaseUnits BaseUnitsFromFont(int advanceOf52Letters, int characterHeight) {
    return {(advanceOf52Letters / 26 + 1) / 2, characterHeight};
}

// a * b / c rounded half away from zero, as the Windows MulDiv.
constexpr int MulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = (c < 0 ? -c : c) / 2;
    const long long rounded = (product < 0) == (c < 0) ? product + half : product - half;
    return static_cast<int>(rounded / c);
}

// Each of x, y, width and height is converted on its own, as the dialog
// manager converts a template's coordinates.
struct PixelRect {
    int x, y, width, height;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

constexpr PixelRect ToPixels(DialogBaseUnits base, int x, int y, int cx, int cy) {
    return {MulDiv(x, base.x, 4), MulDiv(y, base.y, 8), MulDiv(cx, base.x, 4),
            MulDiv(cy, base.y, 8)};
}

}  // namespace tavo::framework
