#pragma once

// Bringing an older register up to date, one numbered step per version. A step is a function
// of the helpers below, which take every definition from the declared schema, so that a
// register stepped up to a version and one made new at it come out alike; a step may also
// move data with statements of its own.
//
// Each step runs in its own transaction together with the new version stamp: a step that
// fails leaves the register whole at the version before it, the steps before it done.
// Before the stamp the step is checked against the declarations of its version: a table,
// column, index, view or row declared for it and not made stops the step.

#include "data/SchemaDescription.h"

#include <QSet>
#include <QString>
#include <QVariantList>

namespace korvel {

class Database;

class SchemaUpgrade
{
public:
    // Steps the register up to schema.version. A database without a version (no register)
    // is left alone; one of a newer version is refused.
    static void run(Database& db, const SchemaDescription& schema);

    // The rows a new register holds and a step adds, written the same way.
    static void insertRow(Database& db, const CaptionDef& caption);
    static void insertRow(Database& db, const ToolButtonDef& button);

    // The version this step brings the register to.
    int version() const { return m_version; }
    Database& db() { return m_db; }

    // With its columns of this version; on a server, the roles that may use MainTable's rows
    // may use its rows too.
    void addTable(const QString& table);
    // Appended after the table's columns, with its default for the rows already there.
    void addColumn(const QString& table, const QString& column);
    void addCaption(const QString& fieldName);
    void addToolButton(const QString& buttonName);
    void createIndex(const QString& name);
    void dropIndex(const QString& name);
    // Makes the view as this version declares it, or drops it when this version ends it.
    void recreateView(const QString& name);

private:
    SchemaUpgrade(Database& db, const SchemaDescription& schema, int version);
    [[noreturn]] void refuse(const QString& what) const;
    QSet<QString> declaredChanges() const;
    void checkComplete() const;
    void copyRowAccess(const QString& table);

    Database& m_db;
    const SchemaDescription& m_schema;
    int m_version;
    QSet<QString> m_done;
};

} // namespace korvel
