#pragma once

// The photos of the orders of an exported list, as JPEG files in a folder beside the sheet:
// "<sheet's name> снимки/Заказ 154, снимок 1 (при приеме).jpg". The folder is its owner's
// alone (the photos show clients' belongings), and goes with the old documents.

#include <QDateTime>
#include <QList>
#include <QString>

namespace korvel {

class Database;

class PhotoExport
{
public:
    static QString folderBeside(const QString& sheetPath);
    // How many photos the orders have.
    static qint64 countOf(const Database& db, const QList<qint64>& orders);
    // Writes every photo of the orders; returns how many. Throws FileError when a file
    // cannot be written.
    static int writeBeside(const Database& db, const QString& sheetPath, const QList<qint64>& orders);
    static QString fileName(qint64 order, int number, int kind);
    // After a list is exported: when its orders have photos, offers to write them beside
    // the sheet and says where they went. Returns how many were written.
    static int offerBeside(const Database& db, const QString& sheetPath, const QList<qint64>& orders);
    // The photo folders of documents older than days (none when days is 0), as the old
    // documents themselves go. Returns how many were removed.
    static int removeOld(const QString& outputFolder, int days,
                         const QDateTime& now = QDateTime::currentDateTime());
};

} // namespace korvel
