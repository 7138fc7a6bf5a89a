#pragma once

// Each master's pay for one month by his scheme: 1 a fixed amount, 2 a percentage of the
// prices of his own issued repairs, 3 a percentage of the prices of all the workshop's
// issued repairs; any other scheme pays nothing. Two queries, whatever the staff size.

#include "data/Money.h"
#include "reports/ReportLookups.h"

#include <QHash>
#include <QList>

namespace korvel {

class Database;

struct Pay
{
    StaffMember master;
    Money amount;
};

class Salary
{
public:
    explicit Salary(const Database& db) : m_db(db) {}

    // In the order of surname, name and patronymic. month 0 (none chosen) has no work.
    QList<Pay> forMonth(int year, int month) const;

    // Sum of the repair prices of orders issued in the month (status 3 or 4), per master;
    // key 0 holds the whole workshop's sum.
    QHash<qint64, Money> workSums(int year, int month) const;

    // Percentages are rounded to the kopeck, halves away from zero.
    static Money pay(const StaffMember& master, Money ownSum, Money workshopSum);

private:
    const Database& m_db;
};

} // namespace korvel
