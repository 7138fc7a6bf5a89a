#pragma once

// What each operation on an order writes. Every operation that takes more than one
// statement runs in one transaction, so a failure leaves the order as it was.
//
// A status operation acts from the state a desk read the order in (stateOf): its first
// write holds the order's Status, Erased and Attention2 at the values read, so that when
// another desk moved the order on meanwhile the operation writes nothing and returns false.

#include "data/Money.h"
#include "data/RowGuard.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <functional>

namespace korvel {

class Database;

class OrderOperations
{
public:
    // The bin capacity that keeps every deleted order.
    static constexpr int KeepAllDeleted = 51;

    explicit OrderOperations(Database& db) : m_db(db) {}

    // The order's life state as a row of the main query gives it; guards nothing when the row
    // is empty.
    static RowGuard stateOf(const QSqlRecord& order);
    // The same read from the register now.
    RowGuard readState(qint64 order) const;
    // Whether an order in that state belongs to the list of the selection mode.
    static bool listedIn(const RowGuard& state, int selectionMode);

    // Records the repair and moves the order to "repaired".
    bool markRepaired(const RowGuard& asked, const QDate& date, Money price, const QString& workDone);
    // Records the issue; with a guarantee the order goes under warranty, otherwise to the
    // archive. A warranty repair stops being one.
    bool issue(const RowGuard& asked, const QDate& issueDate, const QDate& guaranteeEnd);
    // Moves the order to the recycle bin and trims the bin to its capacity, oldest first.
    bool deleteToBin(const RowGuard& asked, int capacity);
    // Removes an order of the bin and everything recorded about it.
    bool deleteForGood(const RowGuard& asked);
    bool restoreFromBin(const RowGuard& asked);
    bool returnToRework(const RowGuard& asked);
    // Opens a new order for the warranty repair and marks the returned one. Returns the new
    // Id, 0 when refused.
    qint64 returnUnderWarranty(const RowGuard& asked);

    // Removes the oldest order of the bin for good; false when the bin is empty. An entry
    // whose order is not in the bin (restored) is dropped and the order kept.
    bool purgeOldestBinEntry();
    void emptyBin();

    // What to tell a desk whose operation was refused: the order as it stands now.
    QString changedMessage(qint64 order) const;
    void tellChanged(qint64 order) const;

    // The end of a guarantee of some calendar months from the issue date (day clamped to the
    // month's length); the issue date itself without a guarantee.
    static QDate guaranteeEnd(const QDate& issueDate, int months);
    // Whole days between intake and repair, never negative.
    static int repairDays(const QDate& intake, const QDate& repaired);

private:
    // Runs write, the operation's first, under the guard; false when the order was no longer
    // as asked, nothing then written.
    static bool firstWrite(const std::function<void()>& write);
    void removeRecordsOf(qint64 order);

    Database& m_db;
};

} // namespace korvel
