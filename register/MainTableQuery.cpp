#include "register/MainTableQuery.h"

#include "data/Dialect.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

QStringList selectAndJoins()
{
    QStringList lines;
    // RepairDate rides along so that the long-wait colour needs no query per painted row.
    lines
        << u"SELECT MainTable.*, (Users.LastName || ' ' || substr(Users.FirstName, 1, 1) || '.' || "
           u"substr(Users.FatherName, 1, 1) || '.') AS MasterName, Clients.Name AS ClientName, "
           u"Clients.PhoneH AS ClientHPhone, Clients.PhoneW AS ClientWPhone, Clients.Address AS ClientAddress,"_s
        << u"Firms.Name AS FirmName, Types.Name AS TypeName, (Types.Name || ' ' || Firms.Name || ' ' || "
           u"MainTable.Model) AS Name, "
           u"(SELECT MIN(Repaired.RepairDate) FROM Repaired WHERE Repaired.HardwareId = MainTable.Id) AS RepairDate"_s
        << u"FROM MainTable LEFT JOIN Clients ON Clients.Id = MainTable.ClientId "
           u"LEFT JOIN Users ON Users.Id = MainTable.MasterId "
           u"LEFT JOIN Types ON Types.Id = MainTable.Type "
           u"LEFT JOIN Firms ON Firms.Id = MainTable.Firm"_s;
    return lines;
}

} // namespace

QString MainTableQuery::forOrder(qint64 id)
{
    return (selectAndJoins() << u"WHERE MainTable.Id = %1"_s.arg(id)).join(u'\n');
}

QString MainTableQuery::build(const MainState& state, const QString& sortSql, const Dialect& dialect)
{
    QStringList lines = selectAndJoins();
    if (state.selectionMode == ModeBin) {
        lines << u"WHERE (MainTable.Erased = true)"_s;
    } else {
        lines << u"WHERE (MainTable.Status = %1)"_s.arg(state.selectionMode)
              << u" AND (MainTable.Erased = false)"_s;
    }
    if (state.selectionMode == ModeWarranty)
        lines << u" AND (MainTable.Attention2 = false)"_s;
    if (!state.filterClause.isEmpty())
        lines << u" AND "_s + state.filterClause;
    if (state.yearFilter != 0)
        lines << u" AND (%1 = %2)"_s.arg(dialect.yearOf(u"MainTable.GetDate"_s)).arg(state.yearFilter);
    if (state.monthFilter != 0)
        lines << u" AND (%1 = %2)"_s.arg(dialect.monthOf(u"MainTable.GetDate"_s)).arg(state.monthFilter);
    // Empty values first when ascending, on both engines alike. The order number breaks
    // ties so that equal keys keep a stable order between refreshes.
    const QString direction = state.sortDirection == 1 ? u"ASC"_s : u"DESC"_s;
    const QString nulls = state.sortDirection == 1 ? u"NULLS FIRST"_s : u"NULLS LAST"_s;
    lines << u"ORDER BY %1 %2 %3, MainTable.Id %2"_s.arg(sortSql.isEmpty() ? u"MainTable.Id"_s : sortSql,
                                                         direction, nulls);
    return lines.join(u'\n');
}

} // namespace korvel
