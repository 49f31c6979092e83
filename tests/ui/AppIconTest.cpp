// Icon 128: its pictures, and its use as the window's icon.
#include <gtest/gtest.h>

#include <algorithm>

#include "AppIcon.h"
#include "MainWindowFixture.h"
#include "Resource.h"
#include "TesterResources.h"

namespace tavo::ui_test {
namespace {

// Pixels are stored row by row in one vector, so (x, y) sits at y * size + x, and the top byte of
// each 32-bit value is read as alpha; on the 16-pixel picture, (3, 2) is index 35.
std::uint32_t Alpha(const framework::IconPicture& image, int x, int y) {
    return image.pixels[static_cast<std::size_t>(y) * image.size + x] >> 24;
}

TEST(AppIcon, HasAPictureAtEachSizeWithRoundedTransparentCorners) {
    const framework::HICON icon = ui::TesterResources().FindIcon(ui::IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    std::vector<int> sizes;
    for (const framework::IconPicture& image : icon->images) {
        SCOPED_TRACE(std::to_string(image.size) + " pixels");
        sizes.push_back(image.size);
        // Each picture must be square, size by size, before any pixel is indexed.
        ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(image.size) * image.size);
        const int last = image.size - 1;
        // All four corner pixels must be fully transparent, while the centre and the middle of the
        // top edge must be fully opaque.
        for (const auto& [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
            EXPECT_EQ(Alpha(image, x, y), 0u);
        EXPECT_EQ(Alpha(image, image.size / 2, image.size / 2), 255u);
        EXPECT_EQ(Alpha(image, image.size / 2, 0), 255u) << "the tile reaches the edge";
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 256}));
    // Only IDR_MAINFRAME is present, so a neighbouring id finds no icon.
    EXPECT_EQ(ui::TesterResources().FindIcon(127), nullptr);
}

// The program links the pixels the build drew; they must be the drawing's.
TEST(AppIcon, TheProgramsPicturesAreTheDrawingsPixelForPixel) {
    const std::vector<framework::IconPicture> built = ui::BuiltAppIcon();
    const std::vector<framework::IconImage> drawn = ui::DrawAppIcon();
    // Pictures are compared index by index, so the order of sizes must match as well as the
    // pixels.
    ASSERT_EQ(built.size(), drawn.size());
    for (std::size_t i = 0; i < built.size(); ++i) {
        EXPECT_EQ(built[i].size, drawn[i].size);
        EXPECT_TRUE(std::ranges::equal(built[i].pixels, drawn[i].pixels))
            << drawn[i].size << " pixels";
    }
}

using WindowIcon = MainWindowFixture;

TEST_F(WindowIcon, IsIcon128AtEverySize) {
    const QList<QSize> sizes = m_window->windowIcon().availableSizes();
    // Every size in kAppIconSizes must be offered by the window icon as a square.
    for (const int size : ui::kAppIconSizes) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}

}  // namespace
}  // namespace tavo::ui_test
