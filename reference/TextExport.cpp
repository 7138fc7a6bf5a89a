/*
 * Builds the whole text in memory, then writes it in one go.
 */
#include "reference/TextExport.h"

#include "core/Exception.h"

#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace korvel {

void WriteTextLines(const QString& path, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    // QSaveFile replaces path only on commit, so a failed write leaves the earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(u"Не удалось записать файл %1: %2"_s.arg(path, file.errorString()));
}

} // namespace korvel
