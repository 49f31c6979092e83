// Writes icon 128's pictures as <folder>/<n>x<n>/apps/tavoRelixTester.png,
// the layout of a freedesktop icon theme.
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>

#include "AppIcon.h"

int main(int argc, char** argv) {
    // Exit code 2 means wrong usage and 1 means a write failure.
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavo_icon_files FOLDER\n");
        return 2;
    }
    for (const tavo::framework::IconImage& image : tavo::ui::DrawAppIcon()) {
        QImage picture(image.size, image.size, QImage::Format_ARGB32);
        for (int row = 0; row < image.size; ++row) {
            // Copies row by row, through scanLine, so the picture's own row stride is respected.
            // The 0xAARRGGBB words are the 32-bit values Format_ARGB32 stores.
            std::copy_n(image.pixels.data() + static_cast<std::size_t>(row) * image.size,
                        image.size, reinterpret_cast<std::uint32_t*>(picture.scanLine(row)));
        }
        // Both %2 take the size: 48 gives FOLDER/48x48/apps.
        const QString folder =
            QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(image.size);
        // mkpath creates every missing folder on the way. The loop stops at the first failure, and
        // sizes already written stay on disk.
        if (!QDir().mkpath(folder) ||
            !picture.save(folder + QStringLiteral("/tavoRelixTester.png"), "PNG")) {
            std::fprintf(stderr, "tavo_icon_files: cannot write the %d-pixel picture in %s\n",
                         image.size, qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
