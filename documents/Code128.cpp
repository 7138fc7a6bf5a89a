/*
 * Has Zint draw the symbol at a whole number of pixels per module, then converts the bitmap's
 * pixels back to points, so that the printed size follows from the module's width.
 */
#include "documents/Code128.h"

#include "documents/ZintBitmap.h"

#include <cmath>
#include <zint.h>

using namespace Qt::StringLiterals;

namespace korvel {

SheetPicture Code128::picture(const QString& text, int row, int column)
{
    const ZintBitmap drawn = drawWithZint(text, u"Штрихкод"_s, [](zint_symbol& symbol) {
        symbol.symbology = BARCODE_CODE128;
        symbol.scale = PixelsPerModule / 2.0f; // Zint draws a module two pixels wide at scale 1
        // Zint takes the height in modules: 12 / 0.33 is 36.4, rounded to 36, which prints as
        // 11.88 mm.
        symbol.height = float(std::round(HeightMm / ModuleMm));
        symbol.show_hrt = 0;
    });
    constexpr double PointsPerMm = 72 / 25.4;
    constexpr double PointsPerPixel = ModuleMm / PixelsPerModule * PointsPerMm;
    return sheetPictureOf(drawn.image, row, column, drawn.image.width() * PointsPerPixel,
                          drawn.image.height() * PointsPerPixel,
                          int(std::lround(PixelsPerModule / ModuleMm * 1000)), u"Штрихкод"_s, text);
}

} // namespace korvel
