#pragma once

// What the barcodes of a sheet share: Zint encodes the text and draws it, the bars come back
// as a grey picture, and the picture goes into a sheet as a PNG of a size in points.

#include "documents/SheetPicture.h"

#include <QImage>
#include <QString>
#include <functional>

struct zint_symbol;

namespace korvel {

struct ZintBitmap
{
    QImage image;    // black on white, quiet zones included
    int modules = 0; // Zint's width of the symbol in modules, quiet zones left out
};

// Throws DocumentError "<what> для "<text>" не построен: ..." when the text is empty or
// Zint refuses it; configure sets the symbology and its options.
ZintBitmap drawWithZint(const QString& text, const QString& what,
                        const std::function<void(zint_symbol&)>& configure);

// The picture at the cell, of that size; dotsPerMeter tells the PNG's resolution.
SheetPicture sheetPictureOf(QImage image, int row, int column, double widthPt, double heightPt,
                            int dotsPerMeter, const QString& what, const QString& text);

} // namespace korvel
