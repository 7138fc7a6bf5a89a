#include "documents/Code128.h"

#include "core/Exception.h"

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <memory>
#include <zint.h>

using namespace Qt::StringLiterals;

namespace korvel {

SheetPicture Code128::picture(const QString& text, int row, int column)
{
    const auto refused = [&text](const QString& why) {
        return DocumentError(u"Штрихкод для \"%1\" не построен: %2"_s.arg(text.left(40), why));
    };
    if (text.isEmpty())
        throw refused(u"нет текста."_s);
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        throw refused(u"не хватает памяти."_s);
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->scale = PixelsPerModule / 2.0f; // Zint draws a module two pixels wide at scale 1
    symbol->height = float(std::round(HeightMm / ModuleMm));
    symbol->show_hrt = 0;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray data = text.toUtf8();
    const int error = ZBarcode_Encode_and_Buffer(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    if (error >= ZINT_ERROR || !symbol->bitmap)
        throw refused(QString::fromUtf8(symbol->errtxt) + u'.');

    // Zint gives RGB triplets; the bars are black on white.
    const int width = symbol->bitmap_width;
    const int height = symbol->bitmap_height;
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        const unsigned char* source = symbol->bitmap + qsizetype(y) * width * 3;
        for (int x = 0; x < width; ++x)
            line[x] = source[qsizetype(x) * 3];
    }
    const int dotsPerMeter = int(std::lround(PixelsPerModule / ModuleMm * 1000));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);

    SheetPicture picture;
    picture.row = row;
    picture.column = column;
    constexpr double PointsPerMm = 72 / 25.4;
    picture.width = width * ModuleMm / PixelsPerModule * PointsPerMm;
    picture.height = height * ModuleMm / PixelsPerModule * PointsPerMm;
    QBuffer buffer(&picture.image);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw refused(u"не записано изображение PNG."_s);
    return picture;
}

} // namespace korvel
