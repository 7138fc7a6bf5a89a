#pragma once

// What poppler's tools say of a PDF file beyond its words: the document's title (pdfinfo),
// its fonts (pdffonts) and its pictures (pdfimages -list). Each throws a text saying why
// when a tool is missing or fails.

#include <QList>
#include <QString>

namespace korvel::test {

struct PdfFont
{
    QString name; // as embedded: "ABCDEF+DejaVuSans" for a subset
    QString type;
    bool embedded = false;
    bool subset = false;
};

struct PdfImage
{
    int page = 0;
    int width = 0;
    int height = 0;
    QString encoding; // "image" (Flate or none), "jpeg", "ccitt", ...
    int bitsPerComponent = 0;
    QString color; // "gray", "rgb", ...
};

struct PdfFacts
{
    static QString title(const QString& pdf);
    static int pageCount(const QString& pdf);
    static QList<PdfFont> fonts(const QString& pdf);
    static QList<PdfImage> images(const QString& pdf);
    // What poppler says of the file's make-up while reading all of it (a cross-reference
    // table that points wrong, a damaged object); empty for a sound file.
    static QString complaints(const QString& pdf);
};

} // namespace korvel::test
