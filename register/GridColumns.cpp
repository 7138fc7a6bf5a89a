/*
 * Turns the visible rows of Captions into the grid's column list, writes a changed width back, and
 * looks up a sort expression by position in that list.
 */
#include "register/GridColumns.h"

#include "data/Database.h"
#include "data/Schema.h"
#include "register/MainTableQuery.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korvel {

QList<GridColumn> GridColumns::visible(const Database& db)
{
    QList<GridColumn> list;
    // Id breaks ties in Position, keeping a column's index steady between reads.
    QSqlQuery q =
        db.query(u"SELECT Id, FieldName, FieldCaption, Width, FieldAlign, ColumnAlign FROM Captions "
                 u"WHERE Visible = true ORDER BY Position, Id"_s);
    while (q.next()) {
        const QString field = q.value(1).toString();
        // Filled by position: the order must match GridColumn's fields.
        list.append({q.value(0).toLongLong(), field, q.value(2).toString(), q.value(3).toInt(),
                     q.value(4).toInt(), q.value(5).toInt(), Schema::sortSqlOf(field),
                     MainTableQuery::columnType(field)});
    }
    return list;
}

void GridColumns::storeWidth(Database& db, const QString& caption, int width)
{
    // Every column sharing the title takes the width, hidden ones included.
    db.exec(u"UPDATE Captions SET Width = %1 WHERE FieldCaption = ?"_s.arg(width), {caption});
}

QString GridColumns::sortSqlFor(const QList<GridColumn>& columns, int index)
{
    return index >= 0 && index < columns.size() ? columns.at(index).sortSql : QString();
}

} // namespace korvel
