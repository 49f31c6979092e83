// Converting icon pictures to Qt pixmaps.
#include "QtIcons.h"

#include <QImage>
#include <QPixmap>

#include "Resources.h"

namespace tavo::framework::qt {

QIcon ToQIcon(HICON icon) {
    if (icon == nullptr) return {};
    QIcon result;
    for (const IconImage& image : icon->images) {
        QImage picture(image.size, image.size, QImage::Format_ARGB32);
        for (int row = 0; row < image.size; ++row) {
            std::copy_n(image.pixels.data() + static_cast<std::size_t>(row) * image.size,
                        image.size, reinterpret_cast<std::uint32_t*>(picture.scanLine(row)));
        }
        result.addPixmap(QPixmap::fromImage(picture));
    }
    return result;
}

}  // namespace tavo::framework::qt
