#pragma once

// Pictures the photo tests make for themselves: plain ones of every accepted format, one
// carrying EXIF (orientation, a description with a place in it), and hostile ones.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

namespace korvel::test {

// Red left half, blue right half: which way up a picture came out shows in two pixels.
QImage halves(int width, int height);
QByteArray encoded(const QImage& image, const char* format, int quality = 90);
// A JPEG with an EXIF block right after its start: the orientation tag and an image
// description.
QByteArray withExif(const QByteArray& jpeg, int orientation, const QByteArray& description);
// The start of a PNG that states the size and holds no pixels worth the name.
QByteArray pngHeader(quint32 width, quint32 height);
// A TIFF of the image; where Qt has no TIFF writer, the start of one, which is all a reader
// judging by the bytes looks at.
QByteArray tiffOf(const QImage& image);
bool similar(const QColor& a, const QColor& b);

} // namespace korvel::test
