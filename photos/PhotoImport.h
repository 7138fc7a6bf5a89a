#pragma once

// Turning a picture a desk was given (a file, a drop, the clipboard, a camera frame) into the
// form the register keeps: read only as JPEG, PNG or WebP, judged by the bytes and never by
// the name; refused before decoding when its stated size would take too much memory; turned
// upright by its EXIF orientation, scaled to at most MaxSide pixels and written anew as JPEG,
// so that no location or other metadata travels with it; and a small thumbnail beside it.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace korvel {

struct ImportedPhoto
{
    QByteArray picture;   // JPEG, at most MaxSide on its longer side
    QByteArray thumbnail; // JPEG, at most ThumbnailSide
    QSize size;           // of the picture
    QString error;        // why the picture was refused; empty when it was taken

    bool ok() const { return error.isEmpty(); }
};

class PhotoImport
{
public:
    static constexpr int MaxSide = 1600;
    static constexpr int ThumbnailSide = 160;
    // Larger files are refused unread.
    static constexpr qint64 MaxFileBytes = 40LL * 1024 * 1024;
    // A picture's stated pixels, checked before it is decoded: 64 megapixels take 256 MiB.
    static constexpr qint64 MaxPixels = 64LL * 1000 * 1000;
    static constexpr int MaxDimension = 20000;
    // The decoder's own allocation ceiling, in MiB.
    static constexpr int AllocationLimitMiB = 300;

    // name is used only in the messages.
    static ImportedPhoto fromBytes(const QByteArray& bytes, const QString& name);
    static ImportedPhoto fromFile(const QString& path);
    // A frame already decoded (the clipboard, a camera).
    static ImportedPhoto fromImage(const QImage& image);

    // "jpeg", "png", "webp" by the first bytes, empty for anything else.
    static QByteArray formatOf(const QByteArray& bytes);
    // Whether a JPEG's segments run whole to its end-of-image marker.
    static bool jpegComplete(const QByteArray& bytes);

private:
    static ImportedPhoto encode(const QImage& upright);
};

} // namespace korvel
