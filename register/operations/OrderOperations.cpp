/*
 * Moves orders between repair, issue, warranty return and the recycle bin, keeping MainTable and
 * its companion tables in step. A command receives a RowGuard with the state the user was acting
 * on, first tests that state without touching the database, then opens a transaction. The guarded
 * write to MainTable comes first in it, and companion rows are touched only if that write went
 * through, so two desks acting on one order cannot both succeed. On a false or zero result the
 * caller can use tellChanged(), which reads the order again to explain what happened.
 */
#include "register/operations/OrderOperations.h"

#include "data/Database.h"
#include "data/Interaction.h"
#include "data/OrderRow.h"
#include "register/MainState.h"
#include "register/OrderAttribute.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// These three columns decide which list an order belongs to. stateOf() supplies its values in this
// same order, so a column added or moved here must be added or moved there.
const QList<WatchedColumn>& stateColumns()
{
    static const QList<WatchedColumn> columns = {{u"Status"_s, u"Состояние"_s},
                                                 {u"Erased"_s, u"В корзине"_s},
                                                 {u"Attention2"_s, u"Возврат по гарантии"_s}};
    return columns;
}

int statusIn(const RowGuard& state)
{
    return state.value(u"Status"_s).toInt();
}

bool erasedIn(const RowGuard& state)
{
    return state.value(u"Erased"_s).toBool();
}

bool returnedIn(const RowGuard& state)
{
    return state.value(u"Attention2"_s).toBool();
}

} // namespace

// Builds the guard from a row already in hand, without a query, so later writes are compared with
// what the user saw rather than with what is stored now.
RowGuard OrderOperations::stateOf(const QSqlRecord& order)
{
    if (order.isEmpty())
        return {};
    return RowGuard(u"MainTable"_s, order.value(u"Id"_s).toLongLong(), stateColumns(),
                    {order.value(u"Status"_s), order.value(u"Erased"_s), order.value(u"Attention2"_s)});
}

RowGuard OrderOperations::readState(qint64 order) const
{
    return RowGuard::read(m_db, u"MainTable"_s, order, stateColumns());
}

// Selection modes other than the bin double as Status values. The bin overrides the status: an
// erased order with Status 2 is listed in the bin and not among the repaired. The warranty list
// also leaves out orders whose return has already been opened.
bool OrderOperations::listedIn(const RowGuard& state, int selectionMode)
{
    if (!state.exists())
        return false;
    if (selectionMode == ModeBin)
        return erasedIn(state);
    return statusIn(state) == selectionMode && !erasedIn(state) &&
           (selectionMode != ModeWarranty || !returnedIn(state));
}

// Turns a refused guarded write into false inside the transaction body, which then ends with
// nothing written. Only RowChanged is caught; other exceptions pass on to the transaction.
bool OrderOperations::firstWrite(const std::function<void()>& write)
{
    try {
        write();
    } catch (const RowChanged&) {
        return false;
    }
    return true;
}

// Clears the five tables that point at an order through HardwareId, but not the MainTable row,
// which callers delete first. It opens no transaction, so call it inside one.
void OrderOperations::removeRecordsOf(qint64 order)
{
    for (const QString& table : {u"Sended"_s, u"Repaired"_s, u"Details"_s, u"Photos"_s, u"Deleted"_s})
        m_db.exec(u"DELETE FROM %1 WHERE HardwareId = %2"_s.arg(table).arg(order));
}

bool OrderOperations::markRepaired(const RowGuard& asked, const QDate& date, Money price,
                                   const QString& workDone)
{
    // A second repair record would count twice in the salary.
    if (!listedIn(asked, ModeInRepair))
        return false;
    // The transaction body has no result of its own, so success is carried out through this flag,
    // set only after the last required write.
    bool done = false;
    m_db.transaction([&] {
        if (!firstWrite([&] { asked.update(m_db, {{u"Status"_s, 2}}); }))
            return;
        m_db.append(u"Repaired"_s, {asked.id(), date, price.toStored(), workDone});
        done = true;
    });
    return done;
}

bool OrderOperations::issue(const RowGuard& asked, const QDate& issueDate, const QDate& guaranteeEnd)
{
    if (!listedIn(asked, ModeRepaired))
        return false;
    bool done = false;
    m_db.transaction([&] {
        // Equal dates mean no warranty and give status 4, different dates give 3. Issued on 10
        // January with a guarantee to 10 July, the order gets 3; with zero months guaranteeEnd()
        // returns the issue date and it gets 4.
        const int status = issueDate != guaranteeEnd ? 3 : 4;
        // Clearing Attention2 matters for an order that itself came in as a warranty return: with
        // the flag left on, listedIn() would keep it out of the warranty list after this issue.
        if (!firstWrite([&] { asked.update(m_db, {{u"Status"_s, status}, {u"Attention2"_s, false}}); }))
            return;
        m_db.append(u"Sended"_s, {asked.id(), issueDate, guaranteeEnd});
        done = true;
    });
    return done;
}

// Accepts an order in any status, as long as it exists and is not already erased, then trims the
// bin to its capacity, oldest entries first.
bool OrderOperations::deleteToBin(const RowGuard& asked, int capacity)
{
    // A second bin entry for one order would let the purge count it twice.
    if (!asked.exists() || erasedIn(asked))
        return false;
    bool done = false;
    m_db.transaction([&] {
        if (!firstWrite([&] { asked.update(m_db, {{u"Erased"_s, true}}); }))
            return;
        m_db.append(u"Deleted"_s, {asked.id()});
        done = true;
        if (capacity >= KeepAllDeleted)
            return;
        const int count = m_db.scalar(u"SELECT COUNT(*) FROM Deleted"_s).toInt();
        // The count includes the entry just added. With capacity 10 and 12 entries, i takes 10 and
        // 11, so two are purged. A negative capacity acts as 0 and empties the queue, this order
        // included.
        for (int i = qMax(0, capacity); i < count; ++i)
            purgeOldestBinEntry();
    });
    return done;
}

bool OrderOperations::deleteForGood(const RowGuard& asked)
{
    // Only from the bin: an order restored meanwhile may carry another desk's work since.
    if (!listedIn(asked, ModeBin))
        return false;
    bool done = false;
    m_db.transaction([&] {
        if (!firstWrite([&] { asked.remove(m_db); }))
            return;
        removeRecordsOf(asked.id());
        done = true;
    });
    return done;
}

// Removes the bin entry with the lowest Id, and its order if that is still erased. The result
// tells whether an entry was removed, not whether an order was; false means the queue was empty.
bool OrderOperations::purgeOldestBinEntry()
{
    bool purged = false;
    m_db.transaction([&] {
        const QVariant oldest = m_db.scalar(u"SELECT MIN(Id) AS LastHard FROM Deleted"_s);
        // MIN over an empty table gives NULL, which is how the end of the queue is recognised.
        if (oldest.isNull())
            return;
        const QVariant order =
            m_db.scalar(u"SELECT HardwareId FROM Deleted WHERE Id = %1"_s.arg(oldest.toLongLong()));
        // Only an order in the bin now: an entry left behind by a restore must not take the order.
        if (!order.isNull() &&
            m_db.query(u"DELETE FROM MainTable WHERE Id = %1 AND Erased = true"_s.arg(order.toLongLong()))
                    .numRowsAffected() > 0)
            removeRecordsOf(order.toLongLong());
        // An entry naming no order in the bin would stay at the head of the queue for good.
        m_db.exec(u"DELETE FROM Deleted WHERE Id = %1"_s.arg(oldest.toLongLong()));
        purged = true;
    });
    return purged;
}

void OrderOperations::emptyBin()
{
    m_db.transaction([&] {
        // Ends because each true result has taken one entry off the queue. The outer transaction
        // binds the separate purges into one unit.
        while (purgeOldestBinEntry()) {
        }
    });
}

// Status is left alone, so the order reappears in the list it was deleted from.
bool OrderOperations::restoreFromBin(const RowGuard& asked)
{
    if (!listedIn(asked, ModeBin))
        return false;
    bool done = false;
    m_db.transaction([&] {
        if (!firstWrite([&] { asked.update(m_db, {{u"Erased"_s, false}}); }))
            return;
        // With its entry gone the order no longer counts towards the bin's capacity.
        m_db.exec(u"DELETE FROM Deleted WHERE HardwareId = %1"_s.arg(asked.id()));
        done = true;
    });
    return done;
}

bool OrderOperations::returnToRework(const RowGuard& asked)
{
    // Once issued, the repair record belongs to the issue and the salary.
    if (!listedIn(asked, ModeRepaired))
        return false;
    bool done = false;
    m_db.transaction([&] {
        // Back to status 1, in repair. The repair record goes in the same transaction, so marking
        // the order repaired again leaves one record and not two.
        if (!firstWrite([&] { asked.update(m_db, {{u"Status"_s, 1}}); }))
            return;
        m_db.exec(u"DELETE FROM Repaired WHERE HardwareId = %1"_s.arg(asked.id()));
        done = true;
    });
    return done;
}

// Flags the issued order as returned and opens a new order with the same client, device and intake
// data. Returns the new order's id, or 0 when none was created.
qint64 OrderOperations::returnUnderWarranty(const RowGuard& asked)
{
    // A second return would open a second order for one warranty case.
    if (!listedIn(asked, ModeWarranty))
        return 0;
    qint64 created = 0;
    m_db.transaction([&] {
        if (!firstWrite([&] { asked.update(m_db, {{u"Attention2"_s, true}}); }))
            return;
        // Read after the guarded write, so the copy takes the row's current contents. The value
        // indexes below follow this column list, from MasterId at 0 to Erased at 10.
        QSqlQuery q =
            m_db.query(u"SELECT MasterId, ClientId, GetDate, Type, Firm, Model, Number, Complection, "
                       u"Diagnose, Attention1, Erased FROM MainTable WHERE Id = %1"_s.arg(asked.id()));
        if (!q.next())
            return;
        created = m_db.append(u"MainTable"_s, OrderRow()
                                                  .masterId(q.value(0))
                                                  .clientId(q.value(1))
                                                  .getDate(q.value(2))
                                                  .type(q.value(3))
                                                  .firm(q.value(4))
                                                  .model(q.value(5))
                                                  .number(q.value(6))
                                                  .complection(q.value(7))
                                                  .diagnose(q.value(8))
                                                  .attention1(q.value(9))
                                                  .attention2(true)
                                                  .erased(q.value(10))
                                                  .values());
    });
    return created;
}

// Reads the order afresh, since the caller's guard holds the outdated state, and words the message
// for an order that is gone, one whose state has no word, or one with a known state.
QString OrderOperations::changedMessage(qint64 order) const
{
    const QString tail = u" Команда не выполнена, главная таблица будет обновлена."_s;
    const RowGuard now = readState(order);
    if (!now.exists())
        return u"Заказ №%1 окончательно удален на другом рабочем месте."_s.arg(order) + tail;
    // 5 is passed for the bin in place of a Status value, so an erased order is described as such
    // whatever its status.
    QString state = OrderAttribute::statusWord(erasedIn(now) ? 5 : statusIn(now));
    if (state.isEmpty())
        return u"Заказ №%1 изменен на другом рабочем месте."_s.arg(order) + tail;
    // Statuses from 3 up are the issued ones, where the flag means that a return has been opened.
    // Below that it marks an order that came in as a return, so the addition would be wrong.
    if (!erasedIn(now) && statusIn(now) >= 3 && returnedIn(now))
        state += u", по нему уже оформлен возврат по гарантии"_s;
    return u"Заказ №%1 изменен на другом рабочем месте: аппарат %2."_s.arg(order).arg(state) + tail;
}

void OrderOperations::tellChanged(qint64 order) const
{
    ShowInfo(changedMessage(order), u"Внимание"_s, true);
}

// Zero months gives back the issue date itself, which issue() reads as no warranty. addMonths()
// stays within the target month: 31 January plus one month is the last day of February.
QDate OrderOperations::guaranteeEnd(const QDate& issueDate, int months)
{
    return months == 0 ? issueDate : issueDate.addMonths(months);
}

// The sign is dropped, so a repair date three days before intake also gives 3. If either date is
// invalid, daysTo() returns 0.
int OrderOperations::repairDays(const QDate& intake, const QDate& repaired)
{
    return int(qAbs(intake.daysTo(repaired)));
}

} // namespace korvel
