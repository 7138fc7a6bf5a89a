#include "documents/QrCode.h"

#include "documents/ZintBitmap.h"

#include <cmath>
#include <zint.h>

using namespace Qt::StringLiterals;

namespace korvel {

SheetPicture QrCode::picture(const QString& text, int row, int column)
{
    const ZintBitmap drawn = drawWithZint(text, u"QR-код"_s, [](zint_symbol& symbol) {
        symbol.symbology = BARCODE_QRCODE;
        symbol.option_1 = 2;                   // error correction M
        symbol.scale = float(PixelsPerModule); // a matrix module is one pixel at scale 1
    });
    // The modules across, quiet zones included, whatever pixels Zint gave each.
    const int modules = drawn.modules + 8;
    const double pixels = double(drawn.image.width()) / modules;
    constexpr double PointsPerMm = 72 / 25.4;
    return sheetPictureOf(drawn.image, row, column, modules * ModuleMm * PointsPerMm,
                          drawn.image.height() / pixels * ModuleMm * PointsPerMm,
                          int(std::lround(pixels / ModuleMm * 1000)), u"QR-код"_s, text);
}

} // namespace korvel
