/*
 * Makes the pictures for the photo tests: plain ones are drawn and encoded by Qt, while PNG
 * chunks, the EXIF block and a bare TIFF start are put together byte by byte. PNG numbers are
 * big-endian and the TIFF ones here little-endian, hence the two sets of helpers.
 */
#include "tests/photos/PhotoFixtures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

namespace korvel::test {

namespace {

// The CRC that PNG uses, one bit at a time. The cast to quint8 keeps a negative char from flipping
// the upper bits.
quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// The length counts the data alone, but the CRC covers type and data.
QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    return be32(quint32(data.size())) + type + data + be32(crc32(type + data));
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

} // namespace

// The two fills cover every pixel, which a new QImage leaves uninitialized. With an odd width blue
// gets the extra column: 5 gives 2 red and 3 blue.
QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height, Qt::red);
    p.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    return image;
}

// Returns empty bytes when Qt has no writer for the format; tiffOf() relies on that.
QByteArray encoded(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

QByteArray withExif(const QByteArray& jpeg, int orientation, const QByteArray& description)
{
    // TIFF block, little-endian: header, one IFD of two entries, then the description text.
    const QByteArray text = description + '\0';
    // 8 for the header, 2 for the entry count, 24 for two entries and 4 for the next-IFD offset:
    // the text starts at 38.
    const quint32 textOffset = 8 + 2 + 2 * 12 + 4;
    QByteArray tiff = "II" + le16(42) + le32(8) + le16(2);
    tiff += le16(0x010E) + le16(2) + le32(quint32(text.size())) + le32(textOffset);  // ImageDescription
    tiff += le16(0x0112) + le16(3) + le32(1) + le16(quint16(orientation)) + le16(0); // Orientation
    tiff += le32(0) + text;
    // The explicit 6 keeps the two zero bytes, at which a plain C string would end.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1 = "\xFF\xE1";
    // The segment length is big-endian and counts its own two bytes, but not the marker.
    app1 += char((payload.size() + 2) >> 8);
    app1 += char((payload.size() + 2) & 0xFF);
    return jpeg.left(2) + app1 + payload + jpeg.mid(2);
}

QByteArray pngHeader(quint32 width, quint32 height)
{
    QByteArray ihdr = be32(width) + be32(height);
    ihdr += char(8); // bit depth
    ihdr += char(6); // RGBA
    ihdr += QByteArray(3, '\0');
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", ihdr) +
           chunk("IDAT", QByteArray("\x78\x9C\x03\x00", 4)) + chunk("IEND", {});
}

QByteArray tiffOf(const QImage& image)
{
    QByteArray tiff = encoded(image, "tiff");
    if (!tiff.isEmpty())
        return tiff;
    return "II" + le16(42) + le32(8) + le16(0) + le32(0);
}

bool similar(const QColor& a, const QColor& b)
{
    // JPEG is lossy, so each channel may be off by up to 39.
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

} // namespace korvel::test
