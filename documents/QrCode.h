#pragma once

// A QR code made by Zint, as a picture for a sheet: a module of 0.5 mm (a label printer's
// 4 dots at 203 dpi), level M, with its quiet zone of four modules.

#include "documents/SheetPicture.h"

#include <QString>

namespace korvel {

class QrCode
{
public:
    static constexpr double ModuleMm = 0.5;
    static constexpr int PixelsPerModule = 4;

    // Throws DocumentError when the text is empty or cannot be encoded.
    static SheetPicture picture(const QString& text, int row, int column);
};

} // namespace korvel
