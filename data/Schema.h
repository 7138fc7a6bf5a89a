#pragma once

// The schema of a register database, declared once: tables in their column order (rows are
// appended by position, so the order is part of the data model), the grid's column
// captions, the toolbar rows and the VisibleToolBar view, each with the version that brought
// it. A new database of either engine is made from this, and an older one is brought up to
// date by the numbered steps declared with it (SchemaUpgrade).

#include "data/SchemaDescription.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace korvel {

class Database;

class Schema
{
public:
    static constexpr int Version = 5;

    // The declarations and the steps to Version; the functions below read them.
    static const SchemaDescription& description();
    static const QList<TableDef>& tables();
    static const TableDef& table(const QString& name);
    static QStringList columnNames(const QString& table);
    static const QList<CaptionDef>& captions();
    // The program's own sort expression for a column of the main query, by its field name
    // (any letter case); empty for a field it has no column for. What a register's Captions
    // table holds in its SQL column is never run.
    static QString sortSqlOf(const QString& fieldName);
    // Whether the text is one of those expressions.
    static bool isSortExpression(const QString& sql);
    static const QList<ToolButtonDef>& toolButtons();

    // Every table, index and view a register of the given schema version holds, tables first.
    static QList<SchemaObject> objects(const Dialect& dialect, int version = Version);
    // The columns of a table as they stand at the given schema version.
    static QList<ColumnDef> columnsAt(const TableDef& table, int version);

    // Writes every table, the Captions and ToolBar rows and the view into an empty database.
    static void create(Database& db);
    static void create(Database& db, const SchemaDescription& schema);
    // Lets a server role read and write the rows of every table, and nothing more: the desks
    // log in with it, while the tables' owner alone creates, upgrades and restores them.
    static void grantRowAccess(Database& db, const QString& role);
    // On a server, the role owning the register's tables when this login may not act as it
    // (the desks' row-only role): only the owner upgrades, compacts or restores. Empty when
    // this login may, and always on SQLite.
    static QString ownerIfNotUs(const Database& db);
    // The schema version stored in the database, 0 when it is not a register database.
    static int storedVersion(const Database& db);
    // Drops the tables of versions later than the stored one: on a server, an older copy
    // restored over a newer register leaves them behind (pg_restore replaces only what the
    // copy holds), and the upgrade that follows would find them in its way.
    static void dropLaterTables(Database& db);
    // Brings an older database up to Version, one step per transaction (SchemaUpgrade::run).
    static void upgrade(Database& db);
    static void upgrade(Database& db, const SchemaDescription& schema);
};

} // namespace korvel
