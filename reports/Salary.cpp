/*
 * Turns one month's issued repairs into pay amounts. forMonth reads the staff, gets one map of
 * price sums from workSums, and passes pay both the master's own entry and the workshop's entry
 * under key 0. pay is static and touches no database; cashType decides which of the two sums
 * counts, if either.
 */
#include "reports/Salary.h"

#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace korvel {

QList<Pay> Salary::forMonth(int year, int month) const
{
    const QList<StaffMember> staff = ReportLookups(m_db).staffByFullName();
    const QHash<qint64, Money> sums = workSums(year, month);
    QList<Pay> out;
    out.reserve(staff.size());
    // A master with no entry in the map gets a default-constructed Money, so he still has a row in
    // the result.
    for (const StaffMember& m : staff)
        out << Pay{m, pay(m, sums.value(m.id), sums.value(0))};
    return out;
}

QHash<qint64, Money> Salary::workSums(int year, int month) const
{
    const Dialect& d = m_db.dialect();
    // Orders without a master land in the workshop's sum only.
    const QString sql = u"SELECT MainTable.MasterId, %5 FROM (MainTable INNER JOIN Repaired "
                        u"ON MainTable.Id = "
                        u"Repaired.HardwareId) INNER JOIN Sended ON MainTable.Id = Sended.HardwareId WHERE "
                        u"MainTable.Status > 2 "
                        u"AND MainTable.Status < 5 AND %1 = %2 AND %3 = %4 GROUP BY MainTable.MasterId"_s
                            .arg(d.monthOf(u"Sended.SendDate"_s))
                            .arg(month)
                            .arg(d.yearOf(u"Sended.SendDate"_s))
                            .arg(year)
                            .arg(Money::sumOf(u"Repaired.Price"_s));
    QHash<qint64, Money> sums;
    Money total;
    QSqlQuery q = m_db.query(sql);
    while (q.next()) {
        const Money sum = Money::fromKopecksValue(q.value(1));
        const qint64 master = q.value(0).toLongLong();
        // A MasterId of 0 or NULL reads as 0 here. It must not become an entry, since key 0 is
        // kept for the total.
        if (master != 0)
            sums[master] = sum;
        total += sum;
    }
    // Set even when the query returned no rows.
    sums[0] = total;
    return sums;
}

Money Salary::pay(const StaffMember& master, Money ownSum, Money workshopSum)
{
    switch (master.cashType) {
    case 1:
        // cashValue is stored money here but a percentage in the next two cases.
        return Money::fromStored(master.cashValue);
    case 2:
        return ownSum.percent(master.cashValue);
    case 3:
        return workshopSum.percent(master.cashValue);
    default:
        return {};
    }
}

} // namespace korvel
