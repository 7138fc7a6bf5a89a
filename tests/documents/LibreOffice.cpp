/*
 * Starts LibreOffice as a child process to turn workbooks into PDF, CSV or .xlsx files, and gives
 * back the written paths or, for CSV, the text. The public conversions differ in the filter they
 * pass and in what they check afterwards; the process itself is run by the list overload of
 * convert, which the single-file overload wraps. Failures are thrown as QString, so a caller must
 * catch const QString& rather than std::exception.
 */
#include "tests/documents/LibreOffice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace korvel::test {

QString LibreOffice::program()
{
    return QStandardPaths::findExecutable(u"libreoffice"_s);
}

QString LibreOffice::convertToPdf(const QString& file, const QString& outDir)
{
    QString pdf = convert(file, outDir, u"pdf"_s, u"pdf"_s);
    QFile f(pdf);
    // convert has only shown that the file is not empty, so the signature in its first five bytes
    // is checked here.
    if (!f.open(QIODevice::ReadOnly) || !f.read(5).startsWith("%PDF-"))
        throw u"the PDF is not one: "_s + pdf;
    return pdf;
}

QStringList LibreOffice::convertAllToPdf(const QStringList& files, const QString& outDir)
{
    QStringList pdfs = convert(files, outDir, u"pdf"_s, u"pdf"_s);
    for (const QString& pdf : pdfs) {
        QFile f(pdf);
        if (!f.open(QIODevice::ReadOnly) || !f.read(5).startsWith("%PDF-"))
            throw u"the PDF is not one: "_s + pdf;
    }
    return pdfs;
}

QString LibreOffice::sheetAsCsv(const QString& file, const QString& outDir)
{
    // 44 a comma between fields, 34 quotes around texts, 76 UTF-8.
    const QString csv = convert(file, outDir, u"csv:Text - txt - csv (StarCalc):44,34,76"_s, u"csv"_s);
    QFile f(csv);
    if (!f.open(QIODevice::ReadOnly))
        throw u"cannot read "_s + csv;
    return QString::fromUtf8(f.readAll());
}

QString LibreOffice::resaveAsXlsx(const QString& file, const QString& outDir)
{
    return convert(file, outDir, u"xlsx:Calc MS Excel 2007 XML"_s, u"xlsx"_s);
}

QString LibreOffice::convert(const QString& file, const QString& outDir, const QString& filter,
                             const QString& extension)
{
    // One input gives a list of one path, or the call below has thrown, so constFirst never meets
    // an empty list.
    return convert(QStringList{file}, outDir, filter, extension).constFirst();
}

QStringList LibreOffice::convert(const QStringList& files, const QString& outDir, const QString& filter,
                                 const QString& extension)
{
    // The profile lies inside outDir, so runs going on at the same time need different outDirs.
    const QString profile = QDir(outDir).filePath(u"lo-profile"_s);
    QProcess lo;
    lo.setProcessChannelMode(QProcess::MergedChannels);
    lo.start(program(), QStringList{u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile).toString(),
                                    u"--headless"_s, u"--convert-to"_s, filter, u"--outdir"_s, outDir} +
                            files);
    // Three minutes cover the whole list, not one file. The wait also ends with false when the
    // process could not start.
    if (!lo.waitForFinished(180000)) {
        lo.kill();
        throw u"libreoffice did not finish: "_s + QString::fromLocal8Bit(lo.readAll());
    }
    const QString output = QString::fromLocal8Bit(lo.readAll());
    if (lo.exitStatus() != QProcess::NormalExit || lo.exitCode() != 0)
        throw u"libreoffice failed (%1): %2"_s.arg(lo.exitCode()).arg(output);
    QStringList written;
    for (const QString& file : files) {
        // completeBaseName cuts only the last suffix: "a.b.xlsx" is looked for as "a.b.pdf".
        written << QDir(outDir).filePath(QFileInfo(file).completeBaseName() + u'.' + extension);
        if (!QFileInfo(written.last()).isFile() || QFileInfo(written.last()).size() == 0)
            throw u"nothing was written for %1: %2"_s.arg(file, output);
    }
    return written;
}

} // namespace korvel::test
