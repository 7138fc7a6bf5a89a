/*
 * Turns file bytes or a decoded image into a scaled JPEG and a thumbnail, or into a result that
 * carries only an error text. Files pass through checks that go from cheap to costly: byte count,
 * signature, decoder support, JPEG structure, stated dimensions, and only then decoding. Images
 * already decoded skip to the dimension check. Both paths end in encode(), which redraws the
 * pixels on a fresh canvas, so nothing but pixels reaches the output.
 */
#include "photos/PhotoImport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

constexpr int JpegQuality = 85;
constexpr qint64 MiB = qint64(1024) * 1024;
constexpr int ThumbnailQuality = 80;

ImportedPhoto refused(const QString& error)
{
    ImportedPhoto p;
    p.error = error;
    return p;
}

QString notAPhoto(const QString& name)
{
    return u"Файл «%1» не является фотографией: принимаются только снимки JPEG, PNG и WebP."_s.arg(name);
}

QString damaged(const QString& name)
{
    return u"Снимок «%1» поврежден или записан не полностью."_s.arg(name);
}

QString tooLarge(const QString& name, const QSize& size)
{
    return u"Снимок «%1» слишком велик (%2 × %3 точек): принимаются снимки не больше %4 мегапикселей."_s
        .arg(name)
        .arg(size.width())
        .arg(size.height())
        .arg(PhotoImport::MaxPixels / 1000000);
}

bool sizeAcceptable(const QSize& size)
{
    // Both limits apply: 9000 × 7000 is 63 million pixels and passes, 9000 × 8000 is 72 million
    // and fails though each side is allowed.
    return size.width() > 0 && size.height() > 0 && size.width() <= PhotoImport::MaxDimension &&
           size.height() <= PhotoImport::MaxDimension &&
           qint64(size.width()) * size.height() <= PhotoImport::MaxPixels;
}

QByteArray jpegOf(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // An empty array signals failure, and encode() turns it into a refusal.
    if (!writer.write(image))
        return {};
    return bytes;
}

// A copy that carries pixels only: no text keys, no colour profile, nothing the source said
// about itself; a transparent picture lies on white.
QImage bare(const QImage& source, const QSize& size)
{
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0,
                      source.size() == size
                          ? source
                          : source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    painter.end();
    return out;
}

} // namespace

QByteArray PhotoImport::formatOf(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return "png";
    // The RIFF container has a four-byte length between its two tags, so the second tag is looked
    // for at offset 8. The size check makes sure the header is whole.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return "webp";
    return {};
}

// Walks the marker segments without decoding anything. Each turn of the outer loop starts at a
// 0xFF, reads the marker and skips its segment by the stated length; after a scan header the inner
// loop searches for the next real marker. Bytes after the end marker are not looked at.
bool PhotoImport::jpegComplete(const QByteArray& bytes)
{
    const auto at = [&](qsizetype i) { return quint8(bytes.at(i)); };
    const qsizetype n = bytes.size();
    if (n < 4 || at(0) != 0xFF || at(1) != 0xD8)
        return false;
    qsizetype pos = 2;
    while (pos < n) {
        if (at(pos) != 0xFF)
            return false;
        // A marker may be preceded by any number of 0xFF fill bytes.
        while (pos < n && at(pos) == 0xFF)
            ++pos;
        if (pos >= n)
            return false;
        const quint8 marker = at(pos++);
        if (marker == 0xD9)
            return true;
        // These markers stand alone and have no length field to skip.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (pos + 2 > n)
            return false;
        // The length is big-endian and counts its own two bytes, so less than 2 is malformed.
        // Bytes 00 10 mean 16: the position moves 16 bytes on, to where the next marker must
        // begin.
        const int length = (at(pos) << 8) | at(pos + 1);
        if (length < 2 || pos + length > n)
            return false;
        pos += length;
        if (marker != 0xDA)
            continue;
        // Entropy-coded data: a 0xFF in it is followed by 0 or a restart marker.
        for (;;) {
            if (pos + 1 >= n)
                return false;
            if (at(pos) == 0xFF) {
                const quint8 next = at(pos + 1);
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                    pos += 2;
                    continue;
                }
                // The first 0xFF may be fill, so only one byte is passed and the second is
                // examined afresh.
                if (next == 0xFF) {
                    ++pos;
                    continue;
                }
                // The position stays on the 0xFF, where the outer loop expects a marker. A
                // progressive JPEG comes through here once for each of its scans.
                break;
            }
            ++pos;
        }
    }
    // The data ended exactly at a segment's edge, but without an end marker.
    return false;
}

ImportedPhoto PhotoImport::fromFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(u"Не удалось прочитать файл «%1»: %2"_s.arg(name, file.errorString()));
    // Checked before readAll(), so an oversized file is never loaded into memory; fromBytes()
    // repeats the check for bytes that come by another way.
    if (file.size() > MaxFileBytes)
        return refused(
            u"Файл «%1» слишком велик для фотографии (больше %2 МБ)."_s.arg(name).arg(MaxFileBytes / MiB));
    return fromBytes(file.readAll(), name);
}

ImportedPhoto PhotoImport::fromBytes(const QByteArray& bytes, const QString& name)
{
    if (bytes.size() > MaxFileBytes)
        return refused(
            u"Файл «%1» слишком велик для фотографии (больше %2 МБ)."_s.arg(name).arg(MaxFileBytes / MiB));
    const QByteArray format = formatOf(bytes);
    if (format.isEmpty())
        return refused(notAPhoto(name));
    if (!QImageReader::supportedImageFormats().contains(format))
        return refused(u"Снимки %1 на этом рабочем месте не читаются: нет модуля Qt для этого формата."_s.arg(
            QString::fromLatin1(format.toUpper())));
    // A decoder may return a partly filled picture for a cut-off JPEG, so completeness is checked
    // separately.
    if (format == "jpeg" && !jpegComplete(bytes))
        return refused(damaged(name));

    // This limit is global to the process and applies to other image readers as well.
    QImageReader::setAllocationLimit(AllocationLimitMiB);
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The decoder must be the one for the signature found above, not one the reader picks by
    // itself.
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    // Read from the header before decoding. It may be the size before the EXIF turn, which does
    // not matter, as the limits treat width and height alike.
    const QSize stated = reader.size();
    if (!stated.isValid())
        return refused(damaged(name));
    if (!sizeAcceptable(stated))
        return refused(tooLarge(name, stated));
    // A large JPEG is decoded at a fraction of its size; other formats are scaled after.
    if (qMax(stated.width(), stated.height()) > MaxSide && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(stated.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return refused(damaged(name));
    return encode(image);
}

ImportedPhoto PhotoImport::fromImage(const QImage& image)
{
    if (image.isNull())
        return refused(u"В буфере обмена нет снимка."_s);
    if (!sizeAcceptable(image.size()))
        return refused(tooLarge(u"из буфера обмена"_s, image.size()));
    return encode(image);
}

ImportedPhoto PhotoImport::encode(const QImage& upright)
{
    ImportedPhoto p;
    // Smaller pictures are not enlarged. One of 4000 × 3000 becomes 1600 × 1200 with a thumbnail
    // of 160 × 120; one of 100 × 80 keeps its size for both.
    QSize size = upright.size();
    if (qMax(size.width(), size.height()) > MaxSide)
        size = size.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio);
    const QImage picture = bare(upright, size);
    p.picture = jpegOf(picture, JpegQuality);
    p.size = size;
    QSize thumbSize = size;
    if (qMax(size.width(), size.height()) > ThumbnailSide)
        thumbSize = size.scaled(ThumbnailSide, ThumbnailSide, Qt::KeepAspectRatio);
    // Made from the reduced picture, so the thumbnail has the same white background and less to
    // scale.
    p.thumbnail =
        jpegOf(picture.scaled(thumbSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), ThumbnailQuality);
    if (p.picture.isEmpty() || p.thumbnail.isEmpty())
        return refused(u"Не удалось записать снимок в формате JPEG."_s);
    return p;
}

} // namespace korvel
