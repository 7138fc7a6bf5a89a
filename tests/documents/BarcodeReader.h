#pragma once

// Reading barcodes back as a scanner would, with zbarimg, from a picture or from a page of
// a PDF drawn by pdftoppm. Each throws a text saying why when a tool fails.

#include <QByteArray>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace korvel::test {

struct BarcodeReader
{
    // Empty when zbarimg or pdftoppm is not on PATH.
    static QString zbarimg();
    static QString pdftoppm();
    // The texts of every barcode found in the image file, "" for none.
    static QStringList read(const QString& imageFile);
    // The same for image bytes, written into dir first.
    static QStringList readBytes(const QByteArray& image, const QString& dir);
    // The first page of pdf drawn at dpi as a PNG in outDir; returns the file.
    static QString firstPage(const QString& pdf, int dpi, const QString& outDir);
    // The first page as a thermal printer prints it: black or white dots only, at dpi.
    static QString firstPageInBlackAndWhite(const QString& pdf, int dpi, const QString& outDir);
    // Where the first of that word stands on the first page of pdf, in points from the top
    // left corner (pdftotext); empty when it is not there.
    static QRectF firstWord(const QString& pdf, const QString& word, const QString& outDir);
    // Part of an image file, written beside it as PNG; returns the new file.
    static QString crop(const QString& imageFile, const QRect& area);
};

} // namespace korvel::test
