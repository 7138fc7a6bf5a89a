/*
 * Reads and writes the photo rows of orders, and supplies the texts and rules that go with them.
 * Adding takes an already imported photo and checks the order's limit before the row is appended.
 * Listing reads thumbnails only, and the full pictures are fetched separately, so a list of photos
 * does not load them all. Nothing is cached: each call goes to the database.
 */
#include "photos/PhotoStore.h"

#include "core/Exception.h"
#include "data/Database.h"

#include <QLocale>
#include <QSqlQuery>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// add() writes the time and list() parses it with this one format; changing it would leave the
// rows already stored unreadable as dates.
constexpr auto TakenFormat = Qt::ISODate;

} // namespace

qint64 PhotoStore::add(qint64 order, PhotoKind kind, const ImportedPhoto& photo, int limit,
                       const QDateTime& taken)
{
    if (!photo.ok())
        throw DatabaseError(photo.error);
    qint64 id = 0;
    m_db.transaction([&] {
        // With a limit of 3, an order holding 2 photos accepts one more and an order holding 3
        // refuses; a limit of 0 refuses every photo. The exception leaves the transaction before
        // anything is appended.
        if (count(order) >= limit)
            throw DatabaseError(limitMessage(limit));
        id = m_db.append(u"Photos"_s,
                         {order, int(kind), taken.toString(TakenFormat), photo.picture, photo.thumbnail});
    });
    return id;
}

QList<PhotoEntry> PhotoStore::list(qint64 order) const
{
    QList<PhotoEntry> entries;
    // Sorting by kind relies on the enum's numbers following the course of an order; within a
    // kind, the key gives the order of adding.
    QSqlQuery q = m_db.query(
        u"SELECT Id, Kind, Taken, Thumbnail FROM Photos WHERE HardwareId = %1 ORDER BY Kind, Id"_s.arg(
            order));
    while (q.next()) {
        PhotoEntry e;
        e.id = q.value(0).toLongLong();
        e.kind = PhotoKind(q.value(1).toInt());
        e.taken = QDateTime::fromString(q.value(2).toString(), TakenFormat);
        e.thumbnail = q.value(3).toByteArray();
        entries << e;
    }
    return entries;
}

QByteArray PhotoStore::picture(qint64 photo) const
{
    return m_db.scalar(u"SELECT Picture FROM Photos WHERE Id = %1"_s.arg(photo)).toByteArray();
}

QList<QByteArray> PhotoStore::pictures(qint64 order, PhotoKind kind, int wanted) const
{
    QList<QByteArray> list;
    QSqlQuery q = m_db.query(
        u"SELECT Picture FROM Photos WHERE HardwareId = %1 AND Kind = %2 ORDER BY Id"_s.arg(order).arg(
            int(kind)));
    // The size is tested first, so no row is fetched beyond the number wanted. Fewer photos give a
    // shorter list.
    while (list.size() < wanted && q.next())
        list << q.value(0).toByteArray();
    return list;
}

int PhotoStore::count(qint64 order) const
{
    return m_db.scalar(u"SELECT COUNT(*) FROM Photos WHERE HardwareId = %1"_s.arg(order)).toInt();
}

void PhotoStore::remove(qint64 photo)
{
    m_db.exec(u"DELETE FROM Photos WHERE Id = %1"_s.arg(photo));
}

void PhotoStore::removeAllOf(qint64 order)
{
    m_db.exec(u"DELETE FROM Photos WHERE HardwareId = %1"_s.arg(order));
}

PhotoStore::Totals PhotoStore::totals(const Database& db)
{
    Totals t;
    QSqlQuery q = db.query(u"SELECT COUNT(*), COUNT(DISTINCT HardwareId), "
                           u"SUM(LENGTH(Picture) + LENGTH(Thumbnail)) FROM Photos"_s);
    // On an empty table SUM gives NULL, which converts to 0.
    if (q.next()) {
        t.photos = q.value(0).toLongLong();
        t.orders = q.value(1).toLongLong();
        t.bytes = q.value(2).toLongLong();
    }
    return t;
}

QString PhotoStore::kindName(PhotoKind kind)
{
    switch (kind) {
    case PhotoKind::Intake:
        return u"при приеме"_s;
    case PhotoKind::Repair:
        return u"при ремонте"_s;
    case PhotoKind::Issue:
        return u"при выдаче"_s;
    }
    // Reached when a number read from the database and cast to the enum matches none of its
    // values.
    return {};
}

PhotoKind PhotoStore::kindForStatus(int status)
{
    // Statuses up to 1 give intake, 2 gives repair, and any higher number gives issue.
    if (status <= 1)
        return PhotoKind::Intake;
    return status == 2 ? PhotoKind::Repair : PhotoKind::Issue;
}

QString PhotoStore::sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return u"%1 байт"_s.arg(bytes);
    const QStringList units = {u"КБ"_s, u"МБ"_s, u"ГБ"_s};
    double value = double(bytes) / 1024;
    int unit = 0;
    // 1536 bytes become 1.5 of the first unit. The second condition stops at the last unit, so
    // larger values just grow there: 2048 ГБ stays in ГБ.
    while (value >= 1024 && unit + 1 < units.size()) {
        value /= 1024;
        ++unit;
    }
    return QLocale().toString(value, 'f', 1) + u' ' + units.at(unit);
}

QString PhotoStore::limitMessage(int limit)
{
    return u"К заказу можно приложить не больше %1 снимков."_s.arg(limit);
}

} // namespace korvel
