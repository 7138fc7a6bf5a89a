/*
 * Writes the photos of a list of orders as files into a folder named after the exported sheet, and
 * clears out such folders once they are old. The offer counts the photos first, asks the user,
 * then writes and reports, so an order list without photos causes no question. Counting and
 * writing read the database in batches of keys. The folder's name ending ties the two halves
 * together: cleanup recognises folders by the same ending that writing gives them.
 */
#include "photos/PhotoExport.h"

#include "core/Exception.h"
#include "core/SafeFile.h"
#include "data/Database.h"
#include "data/Interaction.h"
#include "photos/PhotoStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

const QString FolderSuffix = u" снимки"_s;
const QString Caption = u"Экспорт главной таблицы"_s;
// Keys per statement: an IN list of a long export stays within any engine's limits.
constexpr int KeysPerRead = 500;

} // namespace

QString PhotoExport::folderBeside(const QString& sheetPath)
{
    // Only the last extension is dropped: "a.b.xlsx" gives the folder "a.b снимки".
    const QFileInfo sheet(sheetPath);
    return sheet.dir().filePath(sheet.completeBaseName() + FolderSuffix);
}

QString PhotoExport::fileName(qint64 order, int number, int kind)
{
    return u"Заказ %1, снимок %2 (%3).jpg"_s.arg(order).arg(number).arg(
        PhotoStore::kindName(PhotoKind(kind)));
}

qint64 PhotoExport::countOf(const Database& db, const QList<qint64>& orders)
{
    qint64 total = 0;
    // For 1200 orders the batches hold 500, 500 and 200 keys, as mid() stops at the end of the
    // list. An empty list runs no query and gives 0.
    for (qsizetype i = 0; i < orders.size(); i += KeysPerRead)
        total += db.scalar(u"SELECT COUNT(*) FROM Photos WHERE HardwareId IN (%1)"_s.arg(
                               Database::keyList(orders.mid(i, KeysPerRead))))
                     .toLongLong();
    return total;
}

int PhotoExport::writeBeside(const Database& db, const QString& sheetPath, const QList<qint64>& orders)
{
    const QString folder = folderBeside(sheetPath);
    int written = 0;
    bool made = false;
    for (qsizetype i = 0; i < orders.size(); i += KeysPerRead) {
        QSqlQuery q =
            db.query(u"SELECT HardwareId, Kind, Picture FROM Photos WHERE HardwareId IN (%1) "
                     u"ORDER BY HardwareId, Kind, Id"_s.arg(Database::keyList(orders.mid(i, KeysPerRead))));
        // Numbering relies on the rows being sorted by order: the number restarts at 1 when the
        // order changes and runs on across kinds. Two intake photos and one repair photo become 1,
        // 2 and 3.
        qint64 order = -1;
        int number = 0;
        while (q.next()) {
            // The folder is made at the first row, so orders without photos leave no empty folder
            // behind.
            if (!made) {
                safefile::createPrivateFolder(folder);
                made = true;
            }
            const qint64 o = q.value(0).toLongLong();
            number = o == order ? number + 1 : 1;
            order = o;
            const QString path = QDir(folder).filePath(fileName(o, number, q.value(1).toInt()));
            // The file is created through safefile before any picture bytes go into it; the open
            // below then reuses that file.
            safefile::createPrivate(path);
            QFile file(path);
            const QByteArray picture = q.value(2).toByteArray();
            // A short write counts as a failure too. Files written before the exception stay in
            // the folder.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(picture) != picture.size())
                throw FileError(u"Не удалось записать снимок «%1»: %2"_s.arg(QDir::toNativeSeparators(path),
                                                                             file.errorString()));
            ++written;
        }
    }
    return written;
}

int PhotoExport::offerBeside(const Database& db, const QString& sheetPath, const QList<qint64>& orders)
{
    const qint64 photos = countOf(db, orders);
    if (photos == 0)
        return 0;
    if (!AskYesNo(
            u"У аппаратов списка есть снимки (%1). Сохранить их файлами в папку рядом со списком?"_s.arg(
                photos),
            Caption))
        return 0;
    const int written = writeBeside(db, sheetPath, orders);
    ShowInfo(u"Снимки аппаратов (%1) сохранены в папку\n%2"_s.arg(written).arg(
                 QDir::toNativeSeparators(folderBeside(sheetPath))),
             Caption, false);
    return written;
}

int PhotoExport::removeOld(const QString& outputFolder, int days, const QDateTime& now)
{
    if (days <= 0)
        return 0;
    // Only the folders made beside the program's own documents.
    static const QRegularExpression ours(
        u"^.+ \\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}( \\(\\d+\\))? снимки$"_s);
    const QDateTime limit = now.addDays(-days);
    int removed = 0;
    const QFileInfoList folders =
        QDir(outputFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    // Deletion stands last in the condition, so it runs only for a folder that matches by name and
    // is older than the limit. A folder that could not be removed completely is not counted.
    for (const QFileInfo& f : folders)
        if (ours.match(f.fileName()).hasMatch() && f.lastModified() < limit &&
            QDir(f.absoluteFilePath()).removeRecursively())
            ++removed;
    return removed;
}

} // namespace korvel
