#pragma once

// The grid's columns as the Captions table describes them: which columns of the main query
// are shown, with their titles, widths and alignments. Visible columns come in Position
// order, so that a reordering made in the column chooser shows. A column sorts by the
// program's own expression for its field, whatever the table's SQL column holds: a register
// restored from a copy could bring any statement there.

#include "data/Dialect.h"

#include <QList>
#include <QString>

namespace korvel {

class Database;

struct GridColumn
{
    qint64 id = 0;
    QString fieldName;
    QString caption;
    int width = 0;
    int fieldAlign = 0; // 1 left, 2 centre, 3 right; any other: the default
    int columnAlign = 0;
    QString sortSql; // the program's own, for fieldName
    // What its cells hold: the grid and the export show dates as dates only where declared.
    ColumnType type = ColumnType::Text;
};

class GridColumns
{
public:
    static QList<GridColumn> visible(const Database& db);
    // Stores a width the user gave a column, found by its title.
    static void storeWidth(Database& db, const QString& caption, int width);
    // The sort expression of the column at index; empty when none.
    static QString sortSqlFor(const QList<GridColumn>& columns, int index);
};

} // namespace korvel
