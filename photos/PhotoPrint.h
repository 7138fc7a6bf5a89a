#pragma once

// Photos for paper: one as it is stored, several side by side on white as one JPEG.

#include <QByteArray>
#include <QList>
#include <QSize>

namespace korvel {

class PhotoPrint
{
public:
    // The height each photo of a strip is drawn at, in pixels of the joined picture.
    static constexpr int StripPixels = 480;
    static constexpr int GapPixels = 16;

    // The pictures in a row, each at the same height; one picture is returned as it is.
    // Empty when none of them reads. size is set to the result's size in pixels.
    static QByteArray strip(const QList<QByteArray>& pictures, QSize* size);
};

} // namespace korvel
