/*
 * Draws a text as a barcode through Zint into an 8-bit grey image, and packs an image as a PNG
 * picture bound to a sheet cell. The two steps do not call each other: the caller takes the image
 * from the first and hands one to the second. A failure found in either is thrown as a
 * DocumentError worded by one shared helper.
 */
#include "documents/ZintBitmap.h"

#include "core/Exception.h"

#include <QBuffer>
#include <memory>
#include <zint.h>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Only builds the error; the caller throws it. The text is cut to 40 characters to keep the
// message short, and why brings its own full stop.
DocumentError refused(const QString& what, const QString& text, const QString& why)
{
    return DocumentError(u"%1 для \"%2\" не построен: %3"_s.arg(what, text.left(40), why));
}

} // namespace

ZintBitmap drawWithZint(const QString& text, const QString& what,
                        const std::function<void(zint_symbol&)>& configure)
{
    if (text.isEmpty())
        throw refused(what, text, u"нет текста."_s);
    // The deleter frees the symbol and its bitmap on every way out, throws included, so the pixels
    // have to be copied before the return.
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        throw refused(what, text, u"не хватает памяти."_s);
    // Set before configure runs, so configure can still change both; the |= keeps the options Zint
    // starts with.
    symbol->input_mode = UNICODE_MODE;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    configure(*symbol);
    const QByteArray data = text.toUtf8();
    const int error = ZBarcode_Encode_and_Buffer(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    // Codes below ZINT_ERROR are warnings, and the symbol is drawn all the same.
    if (error >= ZINT_ERROR || !symbol->bitmap)
        throw refused(what, text, QString::fromUtf8(symbol->errtxt) + u'.');

    // Zint gives RGB triplets; the bars are black on white.
    const int width = symbol->bitmap_width;
    const int height = symbol->bitmap_height;
    ZintBitmap out{QImage(width, height, QImage::Format_Grayscale8), symbol->width};
    for (int y = 0; y < height; ++y) {
        uchar* line = out.image.scanLine(y);
        // Zint's rows are packed without gaps while QImage pads its rows to 4 bytes, so the rows
        // are copied one by one. At width 30 row 2 starts at source byte 180, and the image's rows
        // are 32 bytes apart.
        const unsigned char* source = symbol->bitmap + qsizetype(y) * width * 3;
        for (int x = 0; x < width; ++x)
            line[x] = source[qsizetype(x) * 3];
    }
    return out;
}

SheetPicture sheetPictureOf(QImage image, int row, int column, double widthPt, double heightPt,
                            int dotsPerMeter, const QString& what, const QString& text)
{
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    SheetPicture picture;
    picture.row = row;
    picture.column = column;
    picture.width = widthPt;
    picture.height = heightPt;
    QBuffer buffer(&picture.image);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw refused(what, text, u"не записано изображение PNG."_s);
    return picture;
}

} // namespace korvel
