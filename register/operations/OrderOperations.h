#pragma once

// What each operation on an order writes. Every operation that takes more than one
// statement runs in one transaction, so a failure leaves the order as it was.

#include "data/Money.h"

#include <QDate>
#include <QString>

namespace korvel {

class Database;

class OrderOperations
{
public:
    // The bin capacity that keeps every deleted order.
    static constexpr int KeepAllDeleted = 51;

    explicit OrderOperations(Database& db) : m_db(db) {}

    // Records the repair and moves the order to "repaired". False, writing nothing, when the
    // order is no longer in repair (another desk got there first).
    bool markRepaired(qint64 order, const QDate& date, Money price, const QString& workDone);
    // Records the issue; with a guarantee the order goes under warranty, otherwise to the
    // archive. A warranty repair stops being one. False, writing nothing, when the order is
    // not waiting to be issued.
    bool issue(qint64 order, const QDate& issueDate, const QDate& guaranteeEnd);
    // Told when an operation finds the order already moved on.
    static QString alreadyChangedMessage();
    // Moves the order to the recycle bin and trims the bin to its capacity, oldest first.
    void deleteToBin(qint64 order, int capacity);
    // Removes an order and everything recorded about it.
    void deleteForGood(qint64 order);
    // Removes the oldest order of the bin for good; false when the bin is empty.
    bool purgeOldestBinEntry();
    void emptyBin();
    void restoreFromBin(qint64 order);
    void returnToRework(qint64 order);
    // Opens a new order for the warranty repair and marks the returned one. Returns the new Id.
    qint64 returnUnderWarranty(qint64 order);

    // The end of a guarantee of some calendar months from the issue date (day clamped to the
    // month's length); the issue date itself without a guarantee.
    static QDate guaranteeEnd(const QDate& issueDate, int months);
    // Whole days between intake and repair, never negative.
    static int repairDays(const QDate& intake, const QDate& repaired);

private:
    bool hasStatus(qint64 order, int status) const;

    Database& m_db;
};

} // namespace korvel
