// Drawing the application icon: a few filled shapes, each sampled 4 x 4
// times per pixel for smooth edges. The window draws it as it starts, so
// the samples are spared wherever no edge passes.
#include "AppIcon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace tavo::ui {

namespace {

struct Box {
    double left, top, right, bottom, radius;
};

struct Badge {
    double centreX, centreY, radius, ring;
};

// Where each shape lies at one size, in that size's pixels.
struct Layout {
    int size;
    double tileRadius;
    Box card;
    double stripeTop, stripeBottom;
    std::optional<Box> chip;
    std::optional<Badge> badge;
};

const Layout kLayouts[] = {
    {16, 3.0, {1, 4, 15, 12, 1.5}, 6, 8, std::nullopt, std::nullopt},
    {24, 4.5, {2.5, 6, 21.5, 18, 2}, 8, 10.5, Box{5, 12.5, 9, 15.5, 0.75}, std::nullopt},
    {32, 6, {4, 8, 28, 24, 2.5}, 11, 14, Box{7, 16.5, 12, 20.5, 1}, Badge{24, 24, 6.5, 1.5}},
    {48, 9, {6, 12, 42, 35, 3.5}, 16, 20, Box{10, 24, 17, 29.5, 1.5}, Badge{36, 36, 9.5, 2}},
    {256, 48, {32, 64, 224, 186, 18}, 86, 108, Box{54, 128, 92, 158, 8}, Badge{192, 192, 50, 10}},
};

struct Colour {
    double red, green, blue;
};

constexpr Colour kTileTop{0.15, 0.39, 0.92};     // blue
constexpr Colour kTileBottom{0.12, 0.23, 0.54};  // deep blue
constexpr Colour kCard{0.97, 0.98, 0.99};
constexpr Colour kStripe{0.06, 0.09, 0.16};
constexpr Colour kChip{0.96, 0.62, 0.04};   // gold
constexpr Colour kBadge{0.09, 0.64, 0.29};  // green
constexpr Colour kWhite{1, 1, 1};

// Whether std::hypot(dx, dy) <= limit, decided as hypot decides it. The
// squares are rounded within a few parts in 10^16, so wherever they lie
// clearly on one side of the limit's square they decide alone; hypot, which
// is slow, is asked only at a shape's edge. The window draws the icon as it
// starts, a million samples at 256 pixels.
bool Within(double dx, double dy, double limit) {
    constexpr double kMargin = 1e-9;
    const double squared = dx * dx + dy * dy;
    const double edge = limit * limit;
    if (squared < edge * (1 - kMargin)) return true;
    if (squared > edge * (1 + kMargin)) return false;
    return std::hypot(dx, dy) <= limit;
}

bool InRoundedBox(const Box& box, double x, double y) {
    if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return false;
    const double cornerX = std::clamp(x, box.left + box.radius, box.right - box.radius);
    const double cornerY = std::clamp(y, box.top + box.radius, box.bottom - box.radius);
    return Within(x - cornerX, y - cornerY, box.radius);
}

// Whether the point lies within limit of the segment.
bool NearSegment(double x, double y, double x0, double y0, double x1, double y1, double limit) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return Within(x - (x0 + t * dx), y - (y0 + t * dy), limit);
}

// The colour of the topmost shape at a point, or nothing outside the tile.
std::optional<Colour> ColourAt(const Layout& layout, double x, double y) {
    const double size = layout.size;
    if (!InRoundedBox({0, 0, size, size, layout.tileRadius}, x, y)) return std::nullopt;
    const double shade = y / size;
    Colour colour{kTileTop.red + (kTileBottom.red - kTileTop.red) * shade,
                  kTileTop.green + (kTileBottom.green - kTileTop.green) * shade,
                  kTileTop.blue + (kTileBottom.blue - kTileTop.blue) * shade};
    if (InRoundedBox(layout.card, x, y)) {
        colour = y >= layout.stripeTop && y < layout.stripeBottom ? kStripe : kCard;
        if (layout.chip && InRoundedBox(*layout.chip, x, y)) colour = kChip;
    }
    if (layout.badge) {
        const Badge& badge = *layout.badge;
        const double dx = x - badge.centreX;
        const double dy = y - badge.centreY;
        if (Within(dx, dy, badge.radius + badge.ring)) colour = kWhite;
        if (Within(dx, dy, badge.radius)) {
            colour = kBadge;
            const double r = badge.radius;
            const double cx = badge.centreX;
            const double cy = badge.centreY;
            const double width = 0.11 * r;
            if (NearSegment(x, y, cx - 0.45 * r, cy + 0.02 * r, cx - 0.12 * r, cy + 0.35 * r,
                            width) ||
                NearSegment(x, y, cx - 0.12 * r, cy + 0.35 * r, cx + 0.48 * r, cy - 0.32 * r,
                            width)) {
                colour = kWhite;
            }
        }
    }
    return colour;
}

// Whether every point of the rectangle [x0, x1] x [y0, y1] lies on one side
// of the box's edge: all inside its straight-sided cross, where no corner
// rounds it, or all outside its bounds.
bool OneSideOfBox(const Box& box, double x0, double y0, double x1, double y1) {
    const bool outside = x1 < box.left || x0 >= box.right || y1 < box.top || y0 >= box.bottom;
    const bool inRows = x0 >= box.left + box.radius && x1 <= box.right - box.radius &&
                        y0 >= box.top && y1 < box.bottom;
    const bool inColumns = y0 >= box.top + box.radius && y1 <= box.bottom - box.radius &&
                           x0 >= box.left && x1 < box.right;
    return outside || inRows || inColumns;
}

// Whether every shape's edge misses the samples of a pixel, whose corners
// are given: then the samples of one row all have one colour (the tile's
// shade changes with the row only), and one look-up stands for the row's
// four. The badge's ring and tick are never taken so, only passed by.
bool NoEdgeAmong(const Layout& layout, double x0, double y0, double x1, double y1) {
    const double size = layout.size;
    if (!OneSideOfBox({0, 0, size, size, layout.tileRadius}, x0, y0, x1, y1) ||
        !OneSideOfBox(layout.card, x0, y0, x1, y1) ||
        (layout.chip && !OneSideOfBox(*layout.chip, x0, y0, x1, y1))) {
        return false;
    }
    if (!layout.badge) return true;
    const Badge& badge = *layout.badge;
    const double nearX = std::clamp(badge.centreX, x0, x1) - badge.centreX;
    const double nearY = std::clamp(badge.centreY, y0, y1) - badge.centreY;
    const double outer = badge.radius + badge.ring;
    return nearX * nearX + nearY * nearY > outer * outer * (1 + 1e-6);
}

framework::IconImage Draw(const Layout& layout) {
    constexpr int kSamples = 4;
    constexpr double kFirst = 0.5 / kSamples;
    constexpr double kLast = (kSamples - 0.5) / kSamples;
    framework::IconImage image{
        layout.size,
        std::vector<std::uint32_t>(static_cast<std::size_t>(layout.size) * layout.size)};
    for (int row = 0; row < layout.size; ++row) {
        // A pixel that no edge crosses takes its colours from the shapes it
        // lies in and from its row alone: the last such pixel of the row
        // inside the same shapes has its value already.
        int lastShapes = -1;
        std::uint32_t lastValue = 0;
        for (int column = 0; column < layout.size; ++column) {
            std::uint32_t& pixel =
                image.pixels[static_cast<std::size_t>(row) * layout.size + column];
            double red = 0, green = 0, blue = 0;
            int covered = 0;
            const bool uniformRows =
                NoEdgeAmong(layout, column + kFirst, row + kFirst, column + kLast, row + kLast);
            int shapes = -1;
            if (uniformRows) {
                const double x = column + kFirst;
                const double y = row + kFirst;
                const double size = layout.size;
                shapes = (InRoundedBox({0, 0, size, size, layout.tileRadius}, x, y) ? 1 : 0) |
                         (InRoundedBox(layout.card, x, y) ? 2 : 0) |
                         (layout.chip && InRoundedBox(*layout.chip, x, y) ? 4 : 0);
                if (shapes == lastShapes) {
                    pixel = lastValue;
                    continue;
                }
            }
            for (int sy = 0; sy < kSamples; ++sy) {
                std::optional<Colour> colour;
                for (int sx = 0; sx < kSamples; ++sx) {
                    if (sx == 0 || !uniformRows) {
                        colour = ColourAt(layout, column + (sx + 0.5) / kSamples,
                                          row + (sy + 0.5) / kSamples);
                    }
                    if (!colour) continue;
                    red += colour->red;
                    green += colour->green;
                    blue += colour->blue;
                    ++covered;
                }
            }
            if (covered > 0) {
                const auto channel = [covered](double sum) {
                    return static_cast<std::uint32_t>(std::lround(sum / covered * 255.0));
                };
                const auto alpha =
                    static_cast<std::uint32_t>(covered * 255 / (kSamples * kSamples));
                pixel = alpha << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue);
            }
            if (uniformRows) {
                lastShapes = shapes;
                lastValue = pixel;
            }
        }
    }
    return image;
}

}  // namespace

std::vector<framework::IconImage> DrawAppIcon() {
    std::vector<framework::IconImage> images;
    for (const Layout& layout : kLayouts) images.push_back(Draw(layout));
    return images;
}

}  // namespace tavo::ui
