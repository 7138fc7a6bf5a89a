/*
 * Runs the command line tools zbarimg, pdftoppm and pdftotext and turns their output into barcode
 * texts, page pictures and word positions. Every tool goes through run(), which waits for it and
 * throws a QString on failure, so callers catch text and not an exception class. Results pass
 * between the steps as file paths: a page is drawn to a PNG, which can be cropped and then read.
 * Files are named after their source and stay in the caller's folder, which has to exist and is
 * not cleaned here.
 */
#include "tests/documents/BarcodeReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace korvel::test {

namespace {

// Runs a tool to its end; returns its standard output. A nonzero exit is all right where
// allowedExit says so (zbarimg exits 4 when it finds nothing).
QByteArray run(const QString& program, const QStringList& arguments, int allowedExit = 0)
{
    // An empty name is what findExecutable returns for a tool it can't find. The name is lost by
    // then, so the message shows the arguments instead.
    if (program.isEmpty())
        throw u"a tool is not on PATH for "_s + arguments.join(u' ');
    QProcess p;
    p.start(program, arguments);
    // Waits up to two minutes. The result is also false when the program could not be started, so
    // both cases end in the same message.
    if (!p.waitForFinished(120000)) {
        p.kill();
        throw program + u" did not finish"_s;
    }
    QByteArray out = p.readAllStandardOutput();
    // The exit status comes first because an exit code means nothing after a crash. With the
    // default allowedExit of 0 only a zero exit passes.
    if (p.exitStatus() != QProcess::NormalExit || (p.exitCode() != 0 && p.exitCode() != allowedExit))
        throw u"%1 failed (%2): %3"_s.arg(program)
            .arg(p.exitCode())
            .arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return out;
}

} // namespace

QString BarcodeReader::zbarimg()
{
    return QStandardPaths::findExecutable(u"zbarimg"_s);
}

QString BarcodeReader::pdftoppm()
{
    return QStandardPaths::findExecutable(u"pdftoppm"_s);
}

QStringList BarcodeReader::read(const QString& imageFile)
{
    // One symbol per line with --raw; nothing found is exit 4 and no output.
    const QString out = QString::fromUtf8(run(zbarimg(), {u"--raw"_s, u"-q"_s, imageFile}, 4));
    // Skipping empty parts drops the piece after the last line break, and makes empty output an
    // empty list instead of a list with one empty text.
    return out.split(u'\n', Qt::SkipEmptyParts);
}

QStringList BarcodeReader::readBytes(const QByteArray& image, const QString& dir)
{
    // The name is fixed, so a second call with the same dir overwrites the first picture.
    const QString path = QDir(dir).filePath(u"picture.png"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
        throw u"cannot write "_s + path;
    // Closing flushes the buffered bytes to disk before another process opens the file.
    file.close();
    return read(path);
}

QString BarcodeReader::firstPage(const QString& pdf, int dpi, const QString& outDir)
{
    // The path goes without an extension because pdftoppm adds ".png" itself, and -singlefile
    // keeps it from adding a page number: "a.b.pdf" gives the stem "a.b" and the page "a.b.png".
    const QString stem = QDir(outDir).filePath(QFileInfo(pdf).completeBaseName());
    run(pdftoppm(), {u"-r"_s, QString::number(dpi), u"-png"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s,
                     u"-singlefile"_s, pdf, stem});
    QString page = stem + u".png"_s;
    if (!QFileInfo(page).isFile())
        throw u"pdftoppm wrote no page for "_s + pdf;
    return page;
}

QString BarcodeReader::firstPageInBlackAndWhite(const QString& pdf, int dpi, const QString& outDir)
{
    // The "-mono" ending lets this picture lie beside the one firstPage draws of the same PDF in
    // the same folder.
    const QString stem = QDir(outDir).filePath(QFileInfo(pdf).completeBaseName() + u"-mono"_s);
    run(pdftoppm(), {u"-r"_s, QString::number(dpi), u"-mono"_s, u"-png"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s,
                     u"-singlefile"_s, pdf, stem});
    QString page = stem + u".png"_s;
    if (!QFileInfo(page).isFile())
        throw u"pdftoppm wrote no page for "_s + pdf;
    return page;
}

QRectF BarcodeReader::firstWord(const QString& pdf, const QString& word, const QString& outDir)
{
    const QString boxes = QDir(outDir).filePath(QFileInfo(pdf).completeBaseName() + u"-words.html"_s);
    run(QStandardPaths::findExecutable(u"pdftotext"_s),
        {u"-bbox"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, pdf, boxes});
    QFile file(boxes);
    if (!file.open(QIODevice::ReadOnly))
        throw u"pdftotext wrote nothing for "_s + pdf;
    // Groups 1 to 4 are the left, top, right and bottom edges and group 5 is the word, which has
    // to equal the wanted text as a whole. The pattern is compiled once.
    static const QRegularExpression box(
        uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    for (const QRegularExpressionMatch& m : box.globalMatch(QString::fromUtf8(file.readAll())))
        if (m.captured(5) == word)
            return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    return {};
}

QString BarcodeReader::crop(const QString& imageFile, const QRect& area)
{
    const QImage image(imageFile);
    if (image.isNull())
        throw u"cannot read "_s + imageFile;
    // Cuts off the four characters of ".png" and adds the corner: area at 10, 20 of "page.png"
    // goes to "page-10-20.png". The input therefore needs a dot and a three-letter extension.
    QString path = imageFile.chopped(4) + u"-%1-%2.png"_s.arg(area.x()).arg(area.y());
    if (!image.copy(area).save(path))
        throw u"cannot write "_s + path;
    return path;
}

} // namespace korvel::test
