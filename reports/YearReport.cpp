/*
 * Builds one SQL statement from the measure, the master and the year, then spreads its rows over
 * twelve monthly values. Each row carries a month number and one figure: a plain count for
 * IssuedOrders, kopecks for the two money measures, which are rounded to roubles here and not in
 * SQL.
 */
#include "reports/YearReport.h"

#include "data/Database.h"
#include "data/Money.h"

using namespace Qt::StringLiterals;

namespace korvel {

std::array<qint64, 12> YearReport::monthly(int year, Measure measure, qint64 masterId) const
{
    // This one expression is both the first selected column and the GROUP BY key, so the two
    // cannot drift apart.
    const QString month = m_db.dialect().monthOf(u"Sended.SendDate"_s);
    QString sql;
    QString where;
    switch (measure) {
    case IssuedOrders:
        sql = u"SELECT %1, Count(MainTable.Status) FROM MainTable INNER JOIN Sended ON MainTable.Id = "
              u"Sended.HardwareId"_s.arg(month);
        break;
    case PartsCost:
        sql = u"SELECT %1, %2 FROM ((MainTable INNER JOIN Details ON MainTable.Id = "
              u"Details.HardwareId) INNER JOIN Repaired ON MainTable.Id = Repaired.HardwareId) INNER JOIN "
              u"Sended "
              u"ON MainTable.Id = Sended.HardwareId"_s.arg(month, Money::sumOf(u"Details.Price"_s));
        where = u"MainTable.Status > 2 AND MainTable.Status < 5 AND "_s;
        break;
    case WorkPrice:
        sql = u"SELECT %1, %2 FROM (MainTable INNER JOIN Repaired ON MainTable.Id = "
              u"Repaired.HardwareId) INNER JOIN Sended ON MainTable.Id = Sended.HardwareId"_s.arg(
                  month, Money::sumOf(u"Repaired.Price"_s));
        where = u"MainTable.Status > 2 AND MainTable.Status < 5 AND "_s;
        break;
    }
    // Each condition added before the year ends in "AND ", so the year condition must come last to
    // close the clause.
    if (masterId != 0)
        where += u"MainTable.MasterId = %1 AND "_s.arg(masterId);
    where += u"%1 = %2"_s.arg(m_db.dialect().yearOf(u"Sended.SendDate"_s)).arg(year);
    sql += u" WHERE "_s + where + u" GROUP BY "_s + month;

    // Zero-filled, because the query gives no row for a month without matching orders.
    std::array<qint64, 12> values{};
    QSqlQuery q = m_db.query(sql);
    while (q.next()) {
        const int m = q.value(0).toInt();
        // The month becomes an index, so a value outside 1..12, including a NULL read as 0, is
        // skipped.
        if (m < 1 || m > 12 || q.value(1).isNull())
            continue;
        if (measure == IssuedOrders) {
            values[m - 1] = q.value(1).toLongLong();
            continue;
        }
        // Sums are exact in kopecks, then rounded to whole roubles: halves to the even one.
        const qint64 kopecks = q.value(1).toLongLong();
        qint64 whole = kopecks / 100;
        const qint64 rest = kopecks % 100;
        // 250 kopecks give whole 2, rest 50 and stay 2; 350 give whole 3, rest 50 and become 4;
        // 251 become 3.
        if (rest > 50 || (rest == 50 && whole % 2 != 0))
            ++whole;
        values[m - 1] = whole;
    }
    return values;
}

QString YearReport::caption(Measure measure)
{
    switch (measure) {
    case IssuedOrders:
        return u"Выполненные заказы"_s;
    case PartsCost:
        return u"Затраты на детали"_s;
    case WorkPrice:
        return u"Прибыль"_s;
    }
    return {};
}

} // namespace korvel
