/*
 * Decodes the given JPEGs, drops those that cannot be read, and joins the rest into one row on a
 * white canvas. The size output is set on every path and is empty whenever the result is.
 */
#include "photos/PhotoPrint.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace korvel {

QByteArray PhotoPrint::strip(const QList<QByteArray>& pictures, QSize* size)
{
    QList<QImage> images;
    QList<QByteArray> sources;
    for (const QByteArray& bytes : pictures) {
        const QImage image = QImage::fromData(bytes, "JPEG");
        if (!image.isNull()) {
            // The two lists stay in step, so the original bytes of the sole readable picture can
            // be found.
            images << image;
            sources << bytes;
        }
    }
    if (images.isEmpty()) {
        *size = {};
        return {};
    }
    // The stored bytes are returned unchanged, which avoids a second lossy compression.
    if (images.size() == 1) {
        *size = images.first().size();
        return sources.first();
    }
    int width = 0;
    for (QImage& image : images) {
        image = image.scaledToHeight(StripPixels, Qt::SmoothTransformation);
        width += image.width();
    }
    // Gaps lie only between pictures: three pictures 640 wide give 3 × 640 + 2 × 16 = 1952 pixels.
    width += GapPixels * int(images.size() - 1);
    QImage joined(width, StripPixels, QImage::Format_RGB32);
    joined.fill(Qt::white);
    QPainter painter(&joined);
    int x = 0;
    for (const QImage& image : std::as_const(images)) {
        painter.drawImage(x, 0, image);
        x += image.width() + GapPixels;
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    if (!writer.write(joined)) {
        *size = {};
        return {};
    }
    *size = joined.size();
    return bytes;
}

} // namespace korvel
