/*
 * Answers what a report window asks before it draws. Nothing read is cached, so a list goes stale
 * unless it is asked for again. Both staff lists come from one read of Users and one sort,
 * differing only in the key handed to that sort. The guard settles the account's right before it
 * queries the orders.
 */
#include "reports/ReportLookups.h"

#include "data/Database.h"
#include "data/Interaction.h"
#include "data/RussianCollation.h"
#include "register/OrderAttribute.h"

#include <QSqlRecord>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

struct StaffRow
{
    StaffMember member;
    // Surname, name and patronymic without separators; it serves only as a sort key and is dropped
    // when the members are copied out.
    QString fullKey;
};

QList<StaffRow> readStaff(const Database& db)
{
    // The values are read by position below, so the column list and the indexes must change
    // together.
    QSqlQuery q = db.query(u"SELECT Id, LastName, FirstName, FatherName, CashType, CashValue FROM Users"_s);
    QList<StaffRow> rows;
    while (q.next()) {
        const QString last = q.value(1).toString();
        const QString first = q.value(2).toString();
        const QString father = q.value(3).toString();
        StaffRow r;
        r.member.id = q.value(0).toLongLong();
        r.member.shortName = ReportLookups::shortName(last, first, father);
        r.member.cashType = q.value(4).toInt();
        r.member.cashValue = q.value(5).toDouble();
        r.fullKey = last + first + father;
        rows << r;
    }
    return rows;
}

// Sorted in C++ so both engines give one order whatever their collation; equal names keep
// the order of entry.
template <typename Key> QList<StaffMember> sortedBy(QList<StaffRow> rows, Key key)
{
    std::sort(rows.begin(), rows.end(), [key](const StaffRow& a, const StaffRow& b) {
        const QString ka = key(a);
        const QString kb = key(b);
        if (const int c = CompareRussian(ka, kb))
            return c < 0;
        // std::sort is not stable, so the id settles ties: two people with one name and ids 3 and
        // 7 come out as 3, 7 on every run.
        return a.member.id < b.member.id;
    });
    QList<StaffMember> out;
    out.reserve(rows.size());
    for (const StaffRow& r : rows)
        out << r.member;
    return out;
}

} // namespace

bool ReportLookups::mayOpen(Command command, int accountType) const
{
    if (!Rights::check(command, accountType))
        return false;
    if (!hasOrdersForReport()) {
        ShowInfo(u"Не могу сформировать отчет по пустой базе!"_s, u"Внимание"_s, true);
        return false;
    }
    return true;
}

bool ReportLookups::hasOrdersForReport() const
{
    return m_db.scalar(
                   u"SELECT Count(Id) FROM MainTable WHERE Erased=false AND Attention2=false AND Status<>5"_s)
               .toLongLong() > 0;
}

QList<int> ReportLookups::intakeYears(const Settings& settings) const
{
    const OrderAttribute attribute(m_db, settings);
    bool firstOk = false;
    bool lastOk = false;
    const int first = attribute.value(QSqlRecord(), OrderSummaryCode::FirstIntakeYear).toInt(&firstOk);
    const int last = attribute.value(QSqlRecord(), OrderSummaryCode::LastIntakeYear).toInt(&lastOk);
    QList<int> years;
    // A bound that is not a number leaves the list empty. 2019 and 2021 give 2019, 2020, 2021.
    if (firstOk && lastOk)
        for (int y = first; y <= last; ++y)
            years << y;
    return years;
}

QList<StaffMember> ReportLookups::staffByShortName() const
{
    return sortedBy(readStaff(m_db), [](const StaffRow& r) { return r.member.shortName; });
}

QList<StaffMember> ReportLookups::staffByFullName() const
{
    return sortedBy(readStaff(m_db), [](const StaffRow& r) { return r.fullKey; });
}

// Short names can coincide; in a list from staffByShortName the lower id stands first and wins.
qint64 ReportLookups::idOfShortName(const QList<StaffMember>& staff, const QString& name)
{
    for (const StaffMember& m : staff)
        if (m.shortName == name)
            return m.id;
    return 0;
}

QString ReportLookups::shortName(const QString& lastName, const QString& firstName, const QString& fatherName)
{
    // left(1) of an empty name is empty, while both dots are always written.
    return lastName + u' ' + firstName.left(1) + u'.' + fatherName.left(1) + u'.';
}

} // namespace korvel
