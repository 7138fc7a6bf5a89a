#include "register/WarrantyPass.h"

#include "data/Database.h"

#include <QSqlQuery>
#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Keys in one statement: well under every engine's limit on the length of a statement.
constexpr qsizetype KeysPerStatement = 500;

QList<qint64> sortedKeys(const Database& db, const QString& sql, const QVariantList& binds = {})
{
    QList<qint64> keys;
    QSqlQuery q = db.query(sql, binds);
    while (q.next())
        keys << q.value(0).toLongLong();
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

QList<qint64> without(const QList<qint64>& keys, const QList<qint64>& left)
{
    QList<qint64> rest;
    std::set_difference(keys.cbegin(), keys.cend(), left.cbegin(), left.cend(), std::back_inserter(rest));
    return rest;
}

// Sets the status of those orders among `keys` that still meet `condition` when written;
// returns how many it set.
int move(Database& db, const QList<qint64>& keys, int status, const QString& condition,
         const QVariantList& binds)
{
    int moved = 0;
    for (qsizetype from = 0; from < keys.size(); from += KeysPerStatement) {
        QSqlQuery q = db.query(u"UPDATE MainTable SET Status = %1 WHERE Id IN (%2) AND %3"_s.arg(status).arg(
                                   Database::keyList(keys.mid(from, KeysPerStatement)), condition),
                               binds);
        moved += std::max(0, q.numRowsAffected());
    }
    return moved;
}

} // namespace

QString WarrantyPass::toArchive()
{
    return u"Status = 3"
           u" AND NOT EXISTS (SELECT 1 FROM Sended WHERE Sended.HardwareId = MainTable.Id AND "
           u"Sended.GuarantyDate > ?)"
           u" AND EXISTS (SELECT 1 FROM Sended WHERE Sended.HardwareId = MainTable.Id AND Sended.GuarantyDate <= ?)"_s;
}

QString WarrantyPass::fromArchive()
{
    return u"Status = 4 AND EXISTS (SELECT 1 FROM Sended WHERE Sended.HardwareId = MainTable.Id AND "
           u"Sended.GuarantyDate > ?)"_s;
}

// Asking the conditions of every order under guarantee reads each one's row, scattered over
// the whole table. Two short index reads find the few orders whose side has changed: those
// under guarantee without a running one, and those with a running guarantee not under it.
// Only these are then asked, and written.
int WarrantyPass::run(Database& db, const QDate& today)
{
    int moved = 0;
    db.transaction([&] {
        const QList<qint64> held = sortedKeys(db, u"SELECT Id FROM MainTable WHERE Status = 3"_s);
        const QList<qint64> running = sortedKeys(
            db, u"SELECT HardwareId FROM Sended WHERE GuarantyDate > ? AND HardwareId IS NOT NULL"_s,
            {today});
        moved = move(db, without(held, running), 4, toArchive(), {today, today}) +
                move(db, without(running, held), 3, fromArchive(), {today});
    });
    return moved;
}

} // namespace korvel
