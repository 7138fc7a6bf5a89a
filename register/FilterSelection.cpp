/*
 * Reads masters, device types and firms as marked items and turns the marks into a condition for
 * the main query. After load the marks are changed through branch, and clause makes one IN test
 * for each partly marked branch. The caller has to look at emptyBranch before using the text,
 * since an empty text alone can also mean that no filter is needed.
 */
#include "register/FilterSelection.h"

#include "data/Database.h"

#include <QSqlQuery>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace korvel {

FilterSelection FilterSelection::load(const Database& db)
{
    FilterSelection s;
    const Dialect& d = db.dialect();
    QSqlQuery masters =
        db.query(u"SELECT Id, LastName, FirstName, FatherName FROM Users ORDER BY %1, Id"_s.arg(
            d.collated(u"(LastName || FirstName || FatherName)"_s)));
    // Sorted by the full name but shown as the surname with two initials.
    while (masters.next())
        s.m_branches[Masters].items.append({masters.value(0).toLongLong(),
                                            masters.value(1).toString() + u' ' +
                                                masters.value(2).toString().left(1) + u'.' +
                                                masters.value(3).toString().left(1) + u'.',
                                            true});
    QSqlQuery types = db.query(u"SELECT Id, Name FROM Types ORDER BY %1, Id"_s.arg(d.collated(u"Name"_s)));
    while (types.next())
        s.m_branches[Types].items.append({types.value(0).toLongLong(), types.value(1).toString(), true});
    QSqlQuery firms = db.query(u"SELECT Id, Name FROM Firms ORDER BY %1, Id"_s.arg(d.collated(u"Name"_s)));
    while (firms.next())
        s.m_branches[Firms].items.append({firms.value(0).toLongLong(), firms.value(1).toString(), true});
    return s;
}

QString FilterSelection::clause(int* emptyBranch) const
{
    // Indexed by Branch, so the order must follow the enum.
    static const QString columns[3] = {u"MasterId"_s, u"Type"_s, u"Firm"_s};
    QStringList parts;
    *emptyBranch = -1;
    for (int b = 0; b < 3; ++b) {
        QList<qint64> ids;
        for (const FilterItem& item : m_branches[b].items)
            if (item.marked)
                ids << item.id;
        // A branch whose table has no rows ends here too. The first such branch is the one
        // reported.
        if (ids.isEmpty()) {
            *emptyBranch = b;
            return {};
        }
        // A fully marked branch adds no test: with 2 of 5 types marked and everything else marked,
        // only Type is tested.
        if (ids.size() < m_branches[b].items.size())
            parts << u"(%1 in (%2))"_s.arg(columns[b], Database::keyList(ids));
    }
    return parts.join(u" and "_s);
}

QString FilterSelection::emptyBranchMessage(Branch b)
{
    switch (b) {
    case Masters:
        return u"В фильтре по мастеру должен быть выделен хотя бы один человек!"_s;
    case Types:
        return u"В фильтре по типу должен быть выделен хотя бы один тип!"_s;
    case Firms:
        return u"В фильтре по фирмам должен быть выделена хотя бы один фирма!"_s;
    }
    return {};
}

} // namespace korvel
