/*
 * Starts pdftotext, parses the XML it prints and gives each page's words with their boxes, in the
 * order the tool puts them out. Failures are thrown as a QString.
 */
#include "tests/documents/PdfWords.h"

#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace korvel::test {

QString PdfWords::program()
{
    return QStandardPaths::findExecutable(u"pdftotext"_s);
}

QStringList PdfWords::texts(const QList<PdfWord>& words)
{
    QStringList out;
    out.reserve(words.size());
    for (const PdfWord& w : words)
        out << w.text;
    return out;
}

QList<QList<PdfWord>> PdfWords::read(const QString& pdf)
{
    QProcess process;
    process.start(program(), {u"-bbox-layout"_s, pdf, u"-"_s});
    // With no pdftotext on PATH the program name is empty, the process does not start and this
    // throws as well.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw u"pdftotext failed on %1: %2"_s.arg(pdf,
                                                  QString::fromLocal8Bit(process.readAllStandardError()));
    QList<QList<PdfWord>> pages;
    QXmlStreamReader xml(process.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A page without words still gets its empty list, so an index into the result is the page
        // number less one. The block and line elements between page and word are passed over.
        if (xml.name() == u"page"_s)
            pages.append(QList<PdfWord>());
        else if (xml.name() == u"word"_s && !pages.isEmpty()) {
            const QXmlStreamAttributes a = xml.attributes();
            const QPointF topLeft(a.value(u"xMin"_s).toDouble(), a.value(u"yMin"_s).toDouble());
            const QPointF bottomRight(a.value(u"xMax"_s).toDouble(), a.value(u"yMax"_s).toDouble());
            pages.last().append({xml.readElementText(), QRectF(topLeft, bottomRight)});
        }
    }
    // The loop also ends at a parse error, so without this check a broken output would pass as a
    // shorter document.
    if (xml.hasError())
        throw u"pdftotext gave unreadable output for %1: %2"_s.arg(pdf, xml.errorString());
    return pages;
}

} // namespace korvel::test
