#pragma once

// The words of a PDF as poppler's pdftotext reads them, with their boxes in points, page by
// page: what a reader of the printed page would find where.

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace korvel::test {

struct PdfWord
{
    QString text;
    QRectF box;
};

struct PdfWords
{
    // Empty when pdftotext is not on PATH.
    static QString program();
    // The pages' words; throws a text saying why when the file cannot be read.
    static QList<QList<PdfWord>> read(const QString& pdf);
    // The words' texts in their order, and those joined by blanks as a line reads.
    static QStringList texts(const QList<PdfWord>& words);
    static QString line(const QList<PdfWord>& words) { return texts(words).join(u' '); }
};

} // namespace korvel::test
