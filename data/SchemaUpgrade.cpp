/*
 * Brings an existing register up to the declared version, one step at a time. For each missing
 * version, run opens a transaction, builds a SchemaUpgrade for it and hands that to the step's
 * function, which calls the helpers. Each helper finds its definition in the schema, refuses one
 * that doesn't belong to this version, executes the SQL and notes the change in m_done.
 * checkComplete then compares m_done with the changes declared for the version, and only after
 * that is the new version stored. Failures are reported by throwing DatabaseError.
 */
#include "data/SchemaUpgrade.h"

#include "core/Exception.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// These small functions build the keys of m_done. The helpers and declaredChanges must both use
// them, since changes are matched as plain strings; the same text also names what is missing in
// the error message.
QString tableChange(const QString& table)
{
    return u"таблица "_s + table;
}
QString columnChange(const QString& table, const QString& column)
{
    return u"столбец %1.%2"_s.arg(table, column);
}
QString captionChange(const QString& fieldName)
{
    return u"строка Captions "_s + fieldName;
}
QString buttonChange(const QString& buttonName)
{
    return u"строка ToolBar "_s + buttonName;
}
QString indexChange(const QString& name)
{
    return u"индекс "_s + name;
}
QString dropChange(const QString& name)
{
    return u"снятие индекса "_s + name;
}
QString viewChange(const QString& name)
{
    return u"представление "_s + name;
}

} // namespace

void SchemaUpgrade::run(Database& db, const SchemaDescription& schema)
{
    // The declarations are checked before the database is read, so a faulty schema stops the
    // upgrade with no step begun.
    const QStringList faults = schema.faults();
    if (!faults.isEmpty())
        throw DatabaseError(u"Схема объявлена с ошибками: "_s + faults.join(u"; "_s));
    const int stored = Schema::storedVersion(db);
    if (stored > schema.version)
        throw DatabaseError(
            u"База данных создана более новой версией программы (версия схемы %1)"_s.arg(stored));
    if (stored == 0)
        return;
    // A register stored at 3 with a schema at 5 runs the steps to 4 and 5 in two transactions. If
    // the step to 5 throws, the register stays at 4 and the next run begins there.
    for (int v = stored + 1; v <= schema.version; ++v) {
        const UpgradeStep* step = schema.step(v);
        if (!step)
            throw DatabaseError(u"Нет шага обновления схемы к версии %1"_s.arg(v));
        // The stored version was read before this transaction, so it is read again inside it. The
        // return leaves only the lambda: the loop goes on to the next version, which makes the
        // same test.
        db.transaction([&] {
            // Another desk may have taken the step while this one waited for the register.
            if (db.scalar(u"SELECT MAX(Version) FROM SchemaInfo"_s).toInt() >= v)
                return;
            SchemaUpgrade upgrade(db, schema, v);
            step->apply(upgrade);
            // Must come before the version is written: an exception here leaves the transaction
            // without the stamp, so an incomplete step isn't recorded as done.
            upgrade.checkComplete();
            db.exec(u"UPDATE SchemaInfo SET Version = %1"_s.arg(v));
        });
    }
}

void SchemaUpgrade::insertRow(Database& db, const CaptionDef& c)
{
    // The values are bound by position and must follow the order of the column list; sortSql goes
    // into the column named SQL.
    db.exec(u"INSERT INTO Captions (FieldName, FieldCaption, Width, Visible, FieldAlign, ColumnAlign, SQL, "
            u"VisibleName, Position) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {c.fieldName, c.fieldCaption, c.width, c.visible, c.fieldAlign, c.columnAlign, c.sortSql,
             c.visibleName, c.position});
}

void SchemaUpgrade::insertRow(Database& db, const ToolButtonDef& b)
{
    db.exec(u"INSERT INTO ToolBar (Name, Image, ButtonName, Visible, Position) VALUES (?, ?, ?, ?, ?)"_s,
            {b.name, b.image, b.buttonName, b.visible, b.position});
}

SchemaUpgrade::SchemaUpgrade(Database& db, const SchemaDescription& schema, int version)
    : m_db(db), m_schema(schema), m_version(version)
{}

// The text goes in with the last arg call, so a percent sign inside it is not taken for a
// placeholder.
void SchemaUpgrade::refuse(const QString& what) const
{
    throw DatabaseError(u"Шаг обновления схемы к версии %1: %2"_s.arg(m_version).arg(what));
}

void SchemaUpgrade::addTable(const QString& table)
{
    const TableDef& def = m_schema.table(table);
    // A table of another version is refused, as its own step creates it.
    if (def.since != m_version)
        refuse(u"таблица %1 объявлена в версии %2"_s.arg(def.name).arg(def.since));
    // The table is made as it stood at this version: one since 3 with a column since 5 is created
    // without that column, which the step to 5 then adds.
    m_db.exec(m_schema.createTable(m_db.dialect(), def, m_version));
    if (!m_db.dialect().isFileBased())
        copyRowAccess(def.name);
    // The key uses the declared name, not the argument. The table lookup ignores letter case,
    // while the keys are compared exactly.
    m_done.insert(tableChange(def.name));
}

void SchemaUpgrade::addColumn(const QString& table, const QString& column)
{
    const TableDef& def = m_schema.table(table);
    const ColumnDef* col = def.column(column);
    if (!col)
        refuse(u"в таблице %1 нет столбца %2"_s.arg(def.name, column));
    // A column of a table that is itself new in this version is refused too, because CREATE TABLE
    // has already included it.
    if (col->since != m_version || def.since >= m_version)
        refuse(u"столбец %1.%2 объявлен в версии %3"_s.arg(def.name, col->name).arg(col->since));
    // Rows are appended by position: the column must land where a new register has it.
    QStringList present;
    // The condition is never true, so the query brings no rows, only the names of the columns
    // really present. Both lists are lowercased because PostgreSQL folds unquoted names to lower
    // case.
    const QSqlRecord record = m_db.query(u"SELECT * FROM %1 WHERE 1 = 0"_s.arg(def.name)).record();
    for (int i = 0; i < record.count(); ++i)
        present << record.fieldName(i).toLower();
    QStringList before;
    // Collects the columns declared ahead of the new one. If A and B both arrive in this version
    // in that order, B expects A to be present, so the step must add A first. columnsAt returns
    // copies, which is why the name has to identify the column.
    for (const ColumnDef& c : def.columnsAt(m_version)) {
        if (&c == col || c.name == col->name)
            break;
        before << c.name.toLower();
    }
    if (present != before)
        refuse(u"столбцы таблицы %1 (%2) не те, за которыми встает %3"_s.arg(def.name, present.join(u", "_s),
                                                                             col->name));
    m_db.exec(u"ALTER TABLE %1 ADD COLUMN %2"_s.arg(def.name,
                                                    SchemaDescription::columnClause(m_db.dialect(), *col)));
    m_done.insert(columnChange(def.name, col->name));
}

void SchemaUpgrade::addCaption(const QString& fieldName)
{
    // Names are compared exactly, letter case included. The version test picks the right row where
    // a field name is declared more than once.
    for (const CaptionDef& c : m_schema.captions) {
        if (c.fieldName != fieldName || c.since != m_version)
            continue;
        insertRow(m_db, c);
        m_done.insert(captionChange(c.fieldName));
        return;
    }
    refuse(u"строки Captions %1 в этой версии нет"_s.arg(fieldName));
}

void SchemaUpgrade::addToolButton(const QString& buttonName)
{
    for (const ToolButtonDef& b : m_schema.toolButtons) {
        if (b.buttonName != buttonName || b.since != m_version)
            continue;
        insertRow(m_db, b);
        m_done.insert(buttonChange(b.buttonName));
        return;
    }
    refuse(u"строки ToolBar %1 в этой версии нет"_s.arg(buttonName));
}

void SchemaUpgrade::createIndex(const QString& name)
{
    // An index redefined under the same name has two entries, and this takes the one that begins
    // at this version. The step must call dropIndex before it, or the old index still holds the
    // name.
    for (const IndexDef& i : m_schema.indexes) {
        if (i.name != name || i.since != m_version)
            continue;
        m_db.exec(i.sql);
        m_done.insert(indexChange(i.name));
        return;
    }
    refuse(u"индекса %1 в этой версии нет"_s.arg(name));
}

void SchemaUpgrade::dropIndex(const QString& name)
{
    // Looks for the entry that ends at this version, so an index is dropped only where its until
    // says so.
    for (const IndexDef& i : m_schema.indexes) {
        if (i.name != name || i.until != m_version)
            continue;
        // The index is gone either way; one a register lacked stops nothing.
        m_db.exec(u"DROP INDEX IF EXISTS "_s + i.name);
        m_done.insert(dropChange(i.name));
        return;
    }
    refuse(u"индекс %1 в этой версии не снимается"_s.arg(name));
}

void SchemaUpgrade::recreateView(const QString& name)
{
    const ViewDef* now = nullptr;
    bool changes = false;
    for (const ViewDef& v : m_schema.views) {
        if (v.name != name)
            continue;
        // For a view with one entry until 4 and another since 4, the step to 4 sees both as
        // changes, but only the second is present at 4 and becomes the new definition. When an
        // entry ends with no successor, now stays null and the view is just dropped.
        changes = changes || v.since == m_version || v.until == m_version;
        if (v.presentAt(m_version))
            now = &v;
    }
    if (!changes)
        refuse(u"представление %1 в этой версии не меняется"_s.arg(name));
    m_db.exec(u"DROP VIEW IF EXISTS "_s + name);
    if (now)
        m_db.exec(now->sql);
    m_done.insert(viewChange(name));
}

// Derives from the declarations what the step has to do. A new table counts as one change, its
// columns included; a column counts by itself only in an older table. A replaced index gives two
// changes, its drop and its creation, while a replaced view gives one, since both entries share a
// key.
QSet<QString> SchemaUpgrade::declaredChanges() const
{
    QSet<QString> changes;
    for (const TableDef& t : m_schema.tables) {
        if (t.since == m_version)
            changes.insert(tableChange(t.name));
        else if (t.since < m_version)
            for (const ColumnDef& c : t.columns)
                if (c.since == m_version)
                    changes.insert(columnChange(t.name, c.name));
    }
    for (const IndexDef& i : m_schema.indexes) {
        if (i.since == m_version)
            changes.insert(indexChange(i.name));
        if (i.until == m_version)
            changes.insert(dropChange(i.name));
    }
    for (const ViewDef& v : m_schema.views)
        if (v.since == m_version || v.until == m_version)
            changes.insert(viewChange(v.name));
    for (const CaptionDef& c : m_schema.captions)
        if (c.since == m_version)
            changes.insert(captionChange(c.fieldName));
    for (const ToolButtonDef& b : m_schema.toolButtons)
        if (b.since == m_version)
            changes.insert(buttonChange(b.buttonName));
    return changes;
}

void SchemaUpgrade::checkComplete() const
{
    // Only the helpers fill m_done. A declared change that a step makes with its own SQL through
    // db() is therefore still counted as missing.
    QStringList missing = (declaredChanges() - m_done).values();
    if (missing.isEmpty())
        return;
    // A QSet has no fixed order; sorting keeps the message the same from run to run.
    missing.sort();
    refuse(u"не сделано: "_s + missing.join(u"; "_s));
}

void SchemaUpgrade::copyRowAccess(const QString& table)
{
    // The rights grantRowAccess gave on every table, read off the first one.
    const QString model = m_schema.tables.first().name.toLower();
    const QString target = table.toLower();
    // Each row is one privilege of one role. The owner is left out because it has its rights
    // already, and grantee 0 is PUBLIC, which is no role of its own. A table with no stored grants
    // gives no rows, so nothing is copied.
    const QString grants =
        u"SELECT a.grantee::regrole::text, a.privilege_type FROM pg_class c, aclexplode(c.relacl) a "
        u"WHERE c.oid = to_regclass(?) AND a.grantee <> c.relowner AND a.grantee <> 0"_s;
    auto copy = [&](const QString& from, const QString& kind, const QString& to) {
        QList<QPair<QString, QString>> rights;
        QSqlQuery q = m_db.query(grants, {from});
        while (q.next())
            rights.append({q.value(0).toString(), q.value(1).toString()});
        // The rights are already in the list, so the result set is released before the GRANT
        // statements run on the same database.
        q = QSqlQuery();
        // regrole's text is already quoted where the name needs it.
        for (const auto& [role, privilege] : std::as_const(rights))
            m_db.exec(u"GRANT %1 ON %2 %3 TO %4"_s.arg(privilege, kind, to, role));
    };
    copy(model, u"TABLE"_s, target);
    // A serial key draws its numbers from a sequence with privileges of its own, so rights on the
    // table alone would not let a role insert rows. The column name is matched exactly here, hence
    // the lower-case id. Where either table has no such sequence, the result is null, its text is
    // empty and the copy is skipped.
    const QString modelSequence =
        m_db.scalar(u"SELECT pg_get_serial_sequence(?, 'id')"_s, {model}).toString();
    const QString targetSequence =
        m_db.scalar(u"SELECT pg_get_serial_sequence(?, 'id')"_s, {target}).toString();
    if (!modelSequence.isEmpty() && !targetSequence.isEmpty())
        copy(modelSequence, u"SEQUENCE"_s, targetSequence);
}

} // namespace korvel
