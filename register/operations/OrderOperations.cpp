/*
 * Turns each step in the life of an order into writes on MainTable and on the tables that refer to
 * it by HardwareId. An order in status 1 goes to 2 when repaired and to 3 or 4 when issued;
 * returnToRework sets it back to 1. markRepaired and issue test the status inside the transaction
 * that changes it and report a refusal through their result. The bin methods call one another
 * within open transactions, so they depend on Database::transaction accepting nested calls.
 */
#include "register/operations/OrderOperations.h"

#include "data/Database.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korvel {

// A value that does not convert to a number reads as 0, which matches neither status asked for
// here, so such an order is refused.
bool OrderOperations::hasStatus(qint64 order, int status) const
{
    return m_db.scalar(u"SELECT Status FROM MainTable WHERE Id = %1"_s.arg(order)).toInt() == status;
}

bool OrderOperations::markRepaired(qint64 order, const QDate& date, Money price, const QString& workDone)
{
    bool done = false;
    m_db.transaction([&] {
        // Another desk may have marked it meanwhile; a second repair record would count twice.
        if (!hasStatus(order, 1))
            return;
        // The row and the new status belong together: issue() accepts status 2 and the sending
        // dialog reads the price from this row. The return above leaves only the lambda, with done
        // still false.
        m_db.append(u"Repaired"_s, {order, date, price.toStored(), workDone});
        m_db.setField(u"MainTable"_s, order, u"Status"_s, 2);
        done = true;
    });
    return done;
}

bool OrderOperations::issue(qint64 order, const QDate& issueDate, const QDate& guaranteeEnd)
{
    bool done = false;
    m_db.transaction([&] {
        if (!hasStatus(order, 2))
            return;
        m_db.append(u"Sended"_s, {order, issueDate, guaranteeEnd});
        // Equal dates stand for no guarantee. Issued on 10 May with an end of 10 November gives 3;
        // with an end of 10 May it gives 4.
        m_db.setField(u"MainTable"_s, order, u"Status"_s, issueDate != guaranteeEnd ? 3 : 4);
        m_db.exec(
            u"UPDATE MainTable SET Attention2 = false WHERE Id = %1 AND Attention2 = true"_s.arg(order));
        done = true;
    });
    return done;
}

// The order is added to the bin before the count, so it takes part in the trimming. With capacity
// 10 and 12 entries the loop runs for i = 10 and 11 and purges two. A capacity of zero or less
// empties the bin, this order included.
void OrderOperations::deleteToBin(qint64 order, int capacity)
{
    m_db.transaction([&] {
        m_db.setField(u"MainTable"_s, order, u"Erased"_s, true);
        m_db.append(u"Deleted"_s, {order});
        if (capacity >= KeepAllDeleted)
            return;
        const int count = m_db.scalar(u"SELECT COUNT(*) FROM Deleted"_s).toInt();
        for (int i = qMax(0, capacity); i < count; ++i)
            purgeOldestBinEntry();
    });
}

// Rows that name the order go first and the order row last, so no step leaves rows pointing at an
// order that is gone.
void OrderOperations::deleteForGood(qint64 order)
{
    m_db.transaction([&] {
        for (const QString& table : {u"Sended"_s, u"Repaired"_s, u"Details"_s, u"Deleted"_s})
            m_db.exec(u"DELETE FROM %1 WHERE HardwareId = %2"_s.arg(table).arg(order));
        m_db.exec(u"DELETE FROM MainTable WHERE Id = %1"_s.arg(order));
    });
}

// Oldest means the smallest Id in Deleted, not a date. MIN over an empty table gives NULL, which
// is the false result that ends the loop in emptyBin().
bool OrderOperations::purgeOldestBinEntry()
{
    bool purged = false;
    m_db.transaction([&] {
        const QVariant oldest = m_db.scalar(u"SELECT MIN(Id) AS LastHard FROM Deleted"_s);
        if (oldest.isNull())
            return;
        const QVariant order =
            m_db.scalar(u"SELECT HardwareId FROM Deleted WHERE Id = %1"_s.arg(oldest.toLongLong()));
        if (order.isNull()) // an entry naming no order would stay at the head of the queue for good
            m_db.exec(u"DELETE FROM Deleted WHERE Id = %1"_s.arg(oldest.toLongLong()));
        else
            deleteForGood(order.toLongLong());
        purged = true;
    });
    return purged;
}

void OrderOperations::emptyBin()
{
    // The outer transaction makes the whole emptying one unit. Each true result has removed at
    // least one bin entry, so the loop comes to an end.
    m_db.transaction([&] {
        while (purgeOldestBinEntry()) {
        }
    });
}

void OrderOperations::restoreFromBin(qint64 order)
{
    m_db.transaction([&] {
        // Status is left alone, so the order comes back at the stage it had when it was deleted.
        m_db.setField(u"MainTable"_s, order, u"Erased"_s, false);
        m_db.exec(u"DELETE FROM Deleted WHERE HardwareId = %1"_s.arg(order));
    });
}

void OrderOperations::returnToRework(qint64 order)
{
    m_db.transaction([&] {
        // Dropping the old repair row lets markRepaired append a fresh one later without leaving
        // two for the order. The parts in Details stay.
        m_db.exec(u"DELETE FROM Repaired WHERE HardwareId = %1"_s.arg(order));
        m_db.setField(u"MainTable"_s, order, u"Status"_s, 1);
    });
}

qint64 OrderOperations::returnUnderWarranty(qint64 order)
{
    qint64 created = 0;
    m_db.transaction([&] {
        QSqlQuery q =
            m_db.query(u"SELECT MasterId, ClientId, GetDate, Type, Firm, Model, Number, Complection, "
                       u"Diagnose, Attention1, Erased FROM MainTable WHERE Id = %1"_s.arg(order));
        if (!q.next())
            return;
        // The values carry no column names, so their order has to match the columns of MainTable.
        // The literals 1 and true fill places the SELECT does not supply. When the order is not
        // found, nothing is written and 0 is returned.
        created = m_db.append(u"MainTable"_s, {q.value(0), q.value(1), 1, q.value(2), q.value(3), q.value(4),
                                               q.value(5), q.value(6), q.value(7), q.value(8), q.value(9),
                                               true, q.value(10), QVariant(), QVariant()});
        m_db.setField(u"MainTable"_s, order, u"Attention2"_s, true);
    });
    return created;
}

QString OrderOperations::alreadyChangedMessage()
{
    return u"Состояние аппарата уже изменено на другом рабочем месте. Главная таблица будет обновлена."_s;
}

QDate OrderOperations::guaranteeEnd(const QDate& issueDate, int months)
{
    // 31 January plus one month gives the last day of February. Zero months returns the very same
    // date, which issue() recognises as no guarantee.
    return months == 0 ? issueDate : issueDate.addMonths(months);
}

int OrderOperations::repairDays(const QDate& intake, const QDate& repaired)
{
    // daysTo is signed: intake on 10 March and repair on 7 March gives -3, returned as 3.
    return int(qAbs(intake.daysTo(repaired)));
}

} // namespace korvel
