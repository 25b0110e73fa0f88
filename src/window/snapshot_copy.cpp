/*
 * Converts the picture to ARGB32 and replaces each pixel equal to the key with fully transparent
 * black. The key comes from rgb(), so it is fully opaque, and a pixel with partial alpha never
 * matches.
 */
#include "snapshot_copy.h"

QImage TransparentCopy(const QImage &picture, const QColor &transparent)
{
    QImage copy = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = transparent.rgb();
    for (int y = 0; y < copy.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x) {
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return copy;
}
