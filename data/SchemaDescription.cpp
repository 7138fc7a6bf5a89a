/*
 * Turns the declared schema into SQL text and checks the declarations for consistency. Column
 * lists, CREATE TABLE statements and object lists are filtered by version, so one declaration
 * describes each version of a register. columnClause builds the text of a column for createTable,
 * through literal for its default. Nothing here touches a database; the results depend on the
 * lists and the dialect passed in.
 */
#include "data/SchemaDescription.h"

#include "core/Exception.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// DDL takes no bound parameters, so a default has to be written into the statement as text.
// Numbers and booleans stand bare, while dates and everything else are quoted.
QString literal(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toString();
    case QMetaType::QDate:
        return u"'%1'"_s.arg(value.toDate().toString(Qt::ISODate));
    default: {
        QString text = value.toString();
        // A quote inside the text is doubled so that it doesn't end the literal: O'Neil becomes
        // 'O''Neil'.
        text.replace(u'\'', u"''"_s);
        return u"'%1'"_s.arg(text);
    }
    }
}

} // namespace

// Keeps the declared order and returns copies. Columns since 1, 1 and 3 give the first two at
// version 2 and all three at version 3.
QList<ColumnDef> TableDef::columnsAt(int version) const
{
    QList<ColumnDef> list;
    for (const ColumnDef& c : columns)
        if (c.since <= version)
            list << c;
    return list;
}

// The pointer leads into this table's own list, so it holds only while that list is unchanged.
const ColumnDef* TableDef::column(const QString& columnName) const
{
    for (const ColumnDef& c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const TableDef& SchemaDescription::table(const QString& name) const
{
    for (const TableDef& t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    throw DatabaseError(u"В схеме нет таблицы %1"_s.arg(name));
}

const UpgradeStep* SchemaDescription::step(int toVersion) const
{
    for (const UpgradeStep& s : steps)
        if (s.version == toVersion)
            return &s;
    return nullptr;
}

QString SchemaDescription::columnClause(const Dialect& dialect, const ColumnDef& column)
{
    QString clause = column.name + u' ' + dialect.columnType(column.type);
    // Only a null fallback means no default; a fallback of 0 or false is not null and gets its
    // DEFAULT.
    if (!column.fallback.isNull())
        clause += u" DEFAULT "_s + literal(column.fallback);
    return clause;
}

QString SchemaDescription::createTable(const Dialect& dialect, const TableDef& table, int atVersion) const
{
    QStringList columns;
    for (const ColumnDef& c : table.columnsAt(atVersion))
        columns << columnClause(dialect, c);
    return u"CREATE TABLE %1 (%2)"_s.arg(table.name, columns.join(u", "_s));
}

// Indexes and views follow the tables because their statements need the tables to exist when the
// list is run in order.
QList<SchemaObject> SchemaDescription::objects(const Dialect& dialect, int atVersion) const
{
    QList<SchemaObject> list;
    for (const TableDef& t : tables)
        if (t.since <= atVersion)
            list.append({u"table"_s, t.name, t.name, createTable(dialect, t, atVersion)});
    for (const IndexDef& i : indexes)
        if (i.presentAt(atVersion))
            list.append({u"index"_s, i.name, i.table, i.sql});
    for (const ViewDef& v : views)
        if (v.presentAt(atVersion))
            list.append({u"view"_s, v.name, v.name, v.sql});
    return list;
}

QStringList SchemaDescription::faults() const
{
    QStringList found;
    // With schema version 5, a since of 0 or 6 is reported. An until of 0 means still standing;
    // otherwise it must be later than since, as an entry with both at 3 would never be present.
    auto inRange = [&](const QString& what, int since, int until) {
        if (since < 1 || since > version)
            found << u"%1: версия %2 вне схемы %3"_s.arg(what).arg(since).arg(version);
        if (until != 0 && (until <= since || until > version))
            found << u"%1: снят в версии %2"_s.arg(what).arg(until);
    };
    for (const TableDef& t : tables) {
        inRange(t.name, t.since, 0);
        // Columns older than their table count as arriving with it. In a table since 1, columns
        // since 1, 3, 2 have the third one reported, as 2 is less than 3.
        int last = t.since;
        for (const ColumnDef& c : t.columns) {
            inRange(t.name + u'.' + c.name, c.since, 0);
            // ALTER TABLE appends: a later column before an earlier one would stand elsewhere
            // in an upgraded register than in a new one.
            if (qMax(c.since, t.since) < last)
                found << u"%1.%2 стоит после столбцов более поздней версии"_s.arg(t.name, c.name);
            last = qMax(last, c.since);
        }
    }
    for (const IndexDef& i : indexes)
        inRange(i.name, i.since, i.until);
    for (const ViewDef& v : views)
        inRange(v.name, v.since, v.until);
    int last = 1;
    for (const CaptionDef& c : captions) {
        inRange(u"Captions "_s + c.fieldName, c.since, 0);
        if (c.since < last)
            found << u"Captions %1 стоит после строк более поздней версии"_s.arg(c.fieldName);
        last = qMax(last, c.since);
    }
    last = 1;
    for (const ToolButtonDef& b : toolButtons) {
        inRange(u"ToolBar "_s + b.buttonName, b.since, 0);
        if (b.since < last)
            found << u"ToolBar %1 стоит после строк более поздней версии"_s.arg(b.buttonName);
        last = qMax(last, b.since);
    }
    // Version 1 has no step, since there is no earlier register to bring up to it.
    for (int v = 2; v <= version; ++v)
        if (!step(v))
            found << u"нет шага к версии %1"_s.arg(v);
    return found;
}

} // namespace korvel
