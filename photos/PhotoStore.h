#pragma once

// The photos of an order in the register's Photos table: added under the per-order limit,
// listed with their thumbnails, read whole for the viewer and the documents, removed.

#include "photos/PhotoImport.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace korvel {

class Database;

enum class PhotoKind
{
    Intake = 1,
    Repair = 2,
    Issue = 3,
};

struct PhotoEntry
{
    qint64 id = 0;
    PhotoKind kind = PhotoKind::Intake;
    QDateTime taken;
    QByteArray thumbnail;
};

class PhotoStore
{
public:
    explicit PhotoStore(Database& db) : m_db(db) {}

    // Adds the photo as the order's latest; refuses (DatabaseError with the message for the
    // desk) once the order holds limit photos. Returns the new key.
    qint64 add(qint64 order, PhotoKind kind, const ImportedPhoto& photo, int limit,
               const QDateTime& taken = QDateTime::currentDateTime());
    // In the order they were taken: intake first, then repair, then issue.
    QList<PhotoEntry> list(qint64 order) const;
    QByteArray picture(qint64 photo) const;
    // The first count pictures of the kind, in that order.
    QList<QByteArray> pictures(qint64 order, PhotoKind kind, int count) const;
    int count(qint64 order) const;
    void remove(qint64 photo);
    void removeAllOf(qint64 order);
    // What the photos of the whole register take, pictures and thumbnails.
    struct Totals
    {
        qint64 photos = 0;
        qint64 orders = 0;
        qint64 bytes = 0;
    };
    static Totals totals(const Database& db);

    static QString kindName(PhotoKind kind);
    // What a photo added now shows, by the order's status: in repair the state it came in,
    // repaired the repair, issued the issue.
    static PhotoKind kindForStatus(int status);
    static QString limitMessage(int limit);
    // "0 байт", "850 байт", "12,5 КБ", "3,2 МБ", "1,1 ГБ" in the desk's number form.
    static QString sizeText(qint64 bytes);

private:
    Database& m_db;
};

} // namespace korvel
