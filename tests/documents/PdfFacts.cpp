/*
 * Runs poppler's command-line tools on a PDF and turns what they print into values. Every question
 * goes through outputLines, which starts the tool anew, waits for it and throws a QString when it
 * is not found or fails. Title and page count pick one line of pdfinfo, fonts are cut out along
 * the dashes under the heading, and images are split at blanks. The complaints are what the tools
 * write to standard error while they succeed.
 */
#include "tests/documents/PdfFacts.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace korvel::test {

namespace {

// Errors are appended, so one string can gather several runs. The arguments must not be empty, as
// the failure text names the last one.
QStringList outputLines(const QString& tool, const QStringList& arguments, QString* errors = nullptr)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        throw tool + u" (poppler-utils) is not on PATH"_s;
    QProcess p;
    p.start(program, arguments);
    // A tool that cannot be started ends here too, since waitForFinished then returns false; the
    // limit is 60 seconds.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw u"%1 failed on %2: %3"_s.arg(tool, arguments.last(),
                                           QString::fromLocal8Bit(p.readAllStandardError()));
    if (errors)
        *errors += QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The value of a "Key:   value" line of pdfinfo.
QString infoValue(const QString& pdf, const QString& key)
{
    // The colon is part of the match, so a longer key with the same beginning is not taken. A
    // missing line gives an empty string, which pageCount turns into 0.
    for (const QString& line : outputLines(u"pdfinfo"_s, {u"-enc"_s, u"UTF-8"_s, pdf}))
        if (line.startsWith(key + u':'))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

// The lines after the row of dashes under a table's heading, cut into the heading's columns.
QList<QStringList> table(const QStringList& lines)
{
    QList<QStringList> rows;
    qsizetype dashes = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(u"---"_s)) {
            dashes = i;
            break;
        }
    if (dashes < 0)
        return rows;
    // Columns are runs of dashes; the last takes the rest of the line.
    QList<std::pair<qsizetype, qsizetype>> columns;
    const QString& rule = lines[dashes];
    // A rule of "--- -----" gives the columns {0, 3} and {4, 5}.
    for (qsizetype i = 0; i < rule.size();) {
        if (rule[i] != u'-') {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < rule.size() && rule[end] == u'-')
            ++end;
        columns.append({i, end - i});
        i = end;
    }
    for (qsizetype i = dashes + 1; i < lines.size(); ++i) {
        QStringList cells;
        // Cutting by position keeps a value with a blank in it, such as the type "CID TrueType",
        // in one cell; a line that ends early gives empty cells.
        for (qsizetype c = 0; c < columns.size(); ++c)
            cells
                << lines[i].mid(columns[c].first, c + 1 < columns.size() ? columns[c].second : -1).trimmed();
        rows << cells;
    }
    return rows;
}

} // namespace

QString PdfFacts::title(const QString& pdf)
{
    return infoValue(pdf, u"Title"_s);
}

int PdfFacts::pageCount(const QString& pdf)
{
    return infoValue(pdf, u"Pages"_s).toInt();
}

QList<PdfFont> PdfFacts::fonts(const QString& pdf)
{
    // name, type, encoding, emb, sub, uni, object ID
    QList<PdfFont> list;
    for (const QStringList& row : table(outputLines(u"pdffonts"_s, {pdf}))) {
        if (row.size() < 6)
            continue;
        list.append({row[0], row[1], row[3] == u"yes"_s, row[4] == u"yes"_s});
    }
    return list;
}

QList<PdfImage> PdfFacts::images(const QString& pdf)
{
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    QList<PdfImage> list;
    const QStringList lines = outputLines(u"pdfimages"_s, {u"-list"_s, pdf});
    // The first two lines are the heading and its dashes.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(u' ', Qt::SkipEmptyParts);
        if (f.size() < 9)
            continue;
        // The values go in PdfImage's order, not the tool's: encoding is field 8, bits field 7,
        // colour field 5.
        list.append({f[0].toInt(), f[3].toInt(), f[4].toInt(), f[8], f[7].toInt(), f[5]});
    }
    return list;
}

QString PdfFacts::complaints(const QString& pdf)
{
    QString errors;
    outputLines(u"pdfinfo"_s, {pdf}, &errors);
    outputLines(u"pdffonts"_s, {pdf}, &errors);
    outputLines(u"pdftotext"_s, {pdf, u"/dev/null"_s}, &errors);
    return errors.trimmed();
}

} // namespace korvel::test
