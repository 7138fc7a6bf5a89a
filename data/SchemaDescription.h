#pragma once

// A register's schema as data: every table, column, index, view and Captions and ToolBar row
// with the version that brought it (and, for what was replaced, the version that took it
// away), and the numbered steps that bring an older register up to date. A new register is
// made from it at its version, and an older one is stepped up to that version with the same
// definitions, so the two come out alike. The program has one (Schema::description());
// a test may copy it and declare one more version.

#include "data/Dialect.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace korvel {

class SchemaUpgrade;

struct ColumnDef
{
    QString name;
    ColumnType type;
    int since = 1; // the schema version that brought it; a new table's columns come with it
    // What the column holds where no value is given: the rows of an older register take it
    // when the column is added. Null for none.
    QVariant fallback = {};
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns; // the key Id first
    int since = 1;

    // The columns as they stand at the given schema version.
    QList<ColumnDef> columnsAt(int version) const;
    const ColumnDef* column(const QString& name) const;
};

// A table, index or view of the schema with the statement that creates it.
struct SchemaObject
{
    QString type; // "table", "index" or "view", as SQLite's catalogue names them
    QString name;
    QString table; // the table an index belongs to; the object itself otherwise
    QString sql;
};

struct IndexDef
{
    QString name;
    QString table;
    QString sql;
    int since = 1;
    int until = 0; // the schema version that dropped it; 0 while it stands

    bool presentAt(int version) const { return since <= version && (until == 0 || version < until); }
};

// A changed view is two entries of one name: the old one until the version that changed
// it, the new one since then.
struct ViewDef
{
    QString name;
    QString sql;
    int since = 1;
    int until = 0;

    bool presentAt(int version) const { return since <= version && (until == 0 || version < until); }
};

// One row of Captions: how a column of the main query is shown in the grid.
struct CaptionDef
{
    QString fieldName;
    QString fieldCaption;
    int width;
    bool visible;
    int fieldAlign;  // title: 1 left, 2 centre, 3 right
    int columnAlign; // cells, same codes
    QString sortSql;
    QString visibleName;
    int position;
    int since = 1;
};

// One row of ToolBar: a button that runs the menu command named by buttonName.
struct ToolButtonDef
{
    QString name;
    int image;
    QString buttonName;
    bool visible;
    int position;
    int since = 1;
};

// The step that brings a register from version - 1 to version.
struct UpgradeStep
{
    int version;
    std::function<void(SchemaUpgrade&)> apply;
};

class SchemaDescription
{
public:
    int version = 1;
    // Later columns, rows and steps follow the earlier ones: an upgrade appends them, so a
    // new register must hold them in the same order.
    QList<TableDef> tables;
    QList<IndexDef> indexes;
    QList<ViewDef> views;
    QList<CaptionDef> captions;
    QList<ToolButtonDef> toolButtons;
    QList<UpgradeStep> steps;

    const TableDef& table(const QString& name) const; // throws DatabaseError for an unknown one
    const UpgradeStep* step(int toVersion) const;

    // Every table, index and view a register of the given version holds, tables first.
    QList<SchemaObject> objects(const Dialect& dialect, int version) const;
    QString createTable(const Dialect& dialect, const TableDef& table, int version) const;
    // "Name TYPE [DEFAULT value]", as a new table declares it and ALTER TABLE adds it.
    static QString columnClause(const Dialect& dialect, const ColumnDef& column);
    // What is wrong with the declarations (empty when nothing): versions out of range or out
    // of order, a missing step.
    QStringList faults() const;
};

} // namespace korvel
