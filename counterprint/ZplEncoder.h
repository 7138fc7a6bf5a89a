#pragma once

// A ZPL label: the label's width (^PW) and length (^LL) in dots, the raster as one graphic
// field in hexadecimal (^GFA) at the label's corner, and the copies (^PQ). Text goes as
// dots, so no font or code page of the printer is needed.

#include "counterprint/MonoRaster.h"

#include <QByteArray>

namespace korvel {

class ZplEncoder
{
public:
    static QByteArray label(const MonoRaster& raster, int copies = 1);
};

} // namespace korvel
