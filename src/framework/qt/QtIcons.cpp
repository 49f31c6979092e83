// Converting icon pictures to Qt pixmaps.
#include "QtIcons.h"

#include <QImage>
#include <QPixmap>

#include "Resources.h"

namespace tavo::framework::qt {

QIcon ToQIcon(HICON icon) {
    if (icon == nullptr) return {};
    QIcon result;
    for (const IconPicture& image : icon->images) {
        // The pictures are read where they lie, 0xAARRGGBB a pixel as
        // Format_ARGB32 holds it: the pixmap is their only copy.
        const QImage picture(reinterpret_cast<const uchar*>(image.pixels.data()), image.size,
                             image.size, static_cast<qsizetype>(image.size) * 4,
                             QImage::Format_ARGB32);
        result.addPixmap(QPixmap::fromImage(picture));
    }
    return result;
}

}  // namespace tavo::framework::qt
