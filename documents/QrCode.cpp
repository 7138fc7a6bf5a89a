#include "documents/QrCode.h"

#include "core/Exception.h"

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <memory>
#include <zint.h>

using namespace Qt::StringLiterals;

namespace korvel {

SheetPicture QrCode::picture(const QString& text, int row, int column)
{
    const auto refused = [&text](const QString& why) {
        return DocumentError(u"QR-код для \"%1\" не построен: %2"_s.arg(text.left(40), why));
    };
    if (text.isEmpty())
        throw refused(u"нет текста."_s);
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        throw refused(u"не хватает памяти."_s);
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = UNICODE_MODE;
    symbol->option_1 = 2;                   // error correction M
    symbol->scale = float(PixelsPerModule); // a matrix module is one pixel at scale 1
    symbol->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray data = text.toUtf8();
    const int error = ZBarcode_Encode_and_Buffer(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    if (error >= ZINT_ERROR || !symbol->bitmap)
        throw refused(QString::fromUtf8(symbol->errtxt) + u'.');

    const int width = symbol->bitmap_width;
    const int height = symbol->bitmap_height;
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        const unsigned char* source = symbol->bitmap + qsizetype(y) * width * 3;
        for (int x = 0; x < width; ++x)
            line[x] = source[qsizetype(x) * 3];
    }
    // The modules across, quiet zones included, whatever pixels Zint gave each.
    const int modules = symbol->width + 8;
    const double pixels = double(width) / modules;
    const int dotsPerMeter = int(std::lround(pixels / ModuleMm * 1000));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);

    SheetPicture picture;
    picture.row = row;
    picture.column = column;
    constexpr double PointsPerMm = 72 / 25.4;
    picture.width = modules * ModuleMm * PointsPerMm;
    picture.height = height / pixels * ModuleMm * PointsPerMm;
    QBuffer buffer(&picture.image);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw refused(u"не записано изображение PNG."_s);
    return picture;
}

} // namespace korvel
