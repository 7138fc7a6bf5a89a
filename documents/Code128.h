#pragma once

// A Code 128 barcode made by Zint, as a picture for a sheet. It is printed at a module of
// 0.33 mm (cheap scanners read from 0.25 mm) and 12 mm high, with the quiet zones the
// symbology needs, and without the text under the bars: a document prints the number beside it.

#include "documents/SheetPicture.h"

#include <QString>

namespace korvel {

class Code128
{
public:
    static constexpr double ModuleMm = 0.33;
    static constexpr double HeightMm = 12;
    static constexpr int PixelsPerModule = 4; // about 300 dpi at that module

    // The symbol of text as a PNG, its corner at the cell. Throws DocumentError when the text
    // is empty or cannot be encoded.
    static SheetPicture picture(const QString& text, int row, int column);
};

} // namespace korvel
