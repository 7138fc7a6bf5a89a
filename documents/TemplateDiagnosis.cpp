/*
 * Tells what a file that failed to open is by its leading bytes, and looks inside it as a zip
 * package only when it starts as one. errorFor() puts that verdict, or the reader's own message
 * when there is none, into the text for the user and keeps the reader's message as the error's
 * second text.
 */
#include "documents/TemplateDiagnosis.h"

#include "core/Exception.h"
#include "documents/ZipPackage.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace korvel {

QString TemplateDiagnosis::whatIsWrong(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return u"файл не читается (%1)"_s.arg(file.errorString());
    // A file shorter than 8 bytes gives a shorter array, which then matches no longer signature.
    const QByteArray head = file.peek(8);
    if (head.isEmpty())
        return u"файл пуст"_s;
    // Excel 97–2003 books are compound documents with this signature.
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return u"это книга старого формата Excel 97–2003 (.xls), а программа читает только .xltx и .xlsx"_s;
    if (!head.startsWith("PK\x03\x04"))
        return u"файл не является книгой электронной таблицы"_s;
    file.close();
    try {
        // A damaged archive throws here too; the catch drops that error because errorFor() already
        // holds the one to report.
        const ZipPackage package = ZipPackage::read(path);
        if (package.contains(u"mimetype"_s) &&
            package.part(u"mimetype"_s).startsWith("application/vnd.oasis.opendocument"))
            return u"это документ OpenDocument (.ods), а программа читает только .xltx и .xlsx"_s;
    } catch (const DocumentError&) {
    }
    return {}; // the reader's own account says it best
}

TemplateError TemplateDiagnosis::errorFor(const QString& path, const DocumentError& error)
{
    const QString what = whatIsWrong(path);
    // The path is filled in before the pieces are joined, so a percent sign in the message is not
    // taken for a placeholder.
    const QString told = u"Шаблон документа \"%1\" не открывается"_s.arg(QDir::toNativeSeparators(path)) +
                         (what.isEmpty() ? u".\n"_s + error.message() : u": "_s + what + u"."_s) +
                         u"\nОткройте его в LibreOffice Calc или Excel и сохраните как шаблон Excel (.xltx) "
                         u"под тем же именем, "
                         u"или верните на его место шаблон, поставляемый с программой."_s;
    return TemplateError(told, error.message());
}

} // namespace korvel
