/*
 * Opens a copy read-only and puts it through a chain of checks in which the first failure settles
 * the verdict: the object list must be readable, the integrity check must pass, the stored version
 * must be known, the objects must match the schema, and the caption rows must be the program's
 * own. The order matters, since the version selects the expected objects, and a matching schema
 * ensures that the Captions columns exist. Results carry the version once it has been accepted or
 * found too new.
 */
#include "data/RegisterFileCheck.h"

#include "core/Exception.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

using Verdict = RegisterFileCheck::Verdict;

// One row of sqlite_master. For an index or a trigger, table is the table it belongs to; for a
// table or a view it repeats the name.
struct Found
{
    QString type;
    QString name;
    QString table;
    QString sql;
};

QString key(const QString& name)
{
    return name.toLower();
}

// Runs of whitespace count as one blank and letter case is ignored, but a blank on one side only
// still differs: "(Id,Status)" is not "(Id, Status)".
bool sameSql(const QString& a, const QString& b)
{
    return a.simplified().compare(b.simplified(), Qt::CaseInsensitive) == 0;
}

// SQLite's own bookkeeping: the key counters of AUTOINCREMENT and the planner's statistics.
bool isEngineTable(const Found& f)
{
    static const QStringList names = {u"sqlite_sequence"_s, u"sqlite_stat1"_s, u"sqlite_stat2"_s,
                                      u"sqlite_stat3"_s, u"sqlite_stat4"_s};
    return f.type == u"table" && names.contains(key(f.name));
}

QString objectWord(const QString& type)
{
    if (type == u"trigger")
        return u"триггер"_s;
    if (type == u"view")
        return u"представление"_s;
    if (type == u"index")
        return u"индекс"_s;
    if (type == u"table")
        return u"таблица"_s;
    return type;
}

RegisterFileCheck::Result verdict(Verdict v, int version = 0, const QString& detail = {})
{
    return {v, version, detail};
}

RegisterFileCheck::Result inspectOpen(Database& db)
{
    QList<Found> found;
    try {
        QSqlQuery q = db.query(u"SELECT type, name, tbl_name, sql FROM sqlite_master"_s);
        while (q.next())
            found.append(
                {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    } catch (const DatabaseError& e) {
        // A damaged first page reads as malformed; anything else is no database at all.
        return verdict(e.message().contains(u"malformed"_s) ? Verdict::Damaged : Verdict::NotARegister, 0,
                       e.message().section(u'\n', 0, 0));
    }
    try {
        QSqlQuery q = db.query(u"PRAGMA integrity_check"_s);
        QStringList faults;
        // A healthy file gives the single row "ok". Reading stops at five faults, so the message
        // stays short however damaged the file is.
        while (q.next() && faults.size() < 5)
            if (q.value(0).toString() != u"ok")
                faults << q.value(0).toString();
        if (!faults.isEmpty())
            return verdict(Verdict::Damaged, 0, faults.join(u"; "_s));
    } catch (const DatabaseError& e) {
        return verdict(Verdict::Damaged, 0, e.message().section(u'\n', 0, 0));
    }

    bool hasVersionTable = false;
    for (const Found& f : found)
        hasVersionTable = hasVersionTable || (f.type == u"table" && key(f.name) == u"schemainfo");
    if (!hasVersionTable)
        return verdict(Verdict::NotARegister);
    int version = 0;
    try {
        version = Schema::storedVersion(db);
    } catch (const DatabaseError&) {
        return verdict(Verdict::NotARegister);
    }
    // An empty SchemaInfo also ends here: MAX over no rows is null, which toInt turns into 0.
    if (version <= 0)
        return verdict(Verdict::NotARegister);
    // Must come before the comparison below, as the schema can't list the objects of a version it
    // does not know.
    if (version > Schema::Version)
        return verdict(Verdict::Newer, version);

    // Objects that match are taken out of this map, so what is left after the loop is what the
    // schema does not account for.
    QHash<QString, Found> byName;
    for (const Found& f : found)
        byName.insert(key(f.name), f);
    QStringList missing;
    QStringList changed;
    for (const SchemaObject& o : Schema::objects(db.dialect(), version)) {
        const auto it = byName.constFind(key(o.name));
        if (it == byName.cend() || it->type != o.type) {
            missing << o.name;
            continue;
        }
        if (!sameSql(it->sql, o.sql) || key(it->table) != key(o.table)) {
            // A table whose text differs is looked at by column. If Clients lacks TooBad,
            // "Clients.TooBad" goes to missing; if it has all its columns but also an extra one,
            // the table goes to changed.
            if (o.type == u"table") {
                QStringList present;
                QSqlQuery columns = db.query(u"PRAGMA table_info(\"%1\")"_s.arg(it->name));
                while (columns.next())
                    present << key(columns.value(1).toString());
                bool lacksColumns = false;
                for (const ColumnDef& c : Schema::columnsAt(Schema::table(o.name), version)) {
                    if (!present.contains(key(c.name))) {
                        missing << o.name + u'.' + c.name;
                        lacksColumns = true;
                    }
                }
                if (lacksColumns)
                    continue;
            }
            changed << objectWord(o.type) + u' ' + o.name;
        }
        byName.remove(key(o.name));
    }
    // Missing parts outrank changed ones. Entries skipped by continue above may still be in
    // byName, and returning here keeps them from being reported as foreign too.
    if (!missing.isEmpty())
        return verdict(Verdict::Incomplete, version, missing.join(u", "_s));
    for (const Found& f : std::as_const(byName))
        if (!isEngineTable(f))
            changed << objectWord(f.type) + u' ' + f.name;
    if (!changed.isEmpty()) {
        // The leftovers come out of a hash in arbitrary order; sorting keeps the message the same
        // from run to run.
        changed.sort(Qt::CaseInsensitive);
        return verdict(Verdict::Foreign, version, changed.join(u", "_s));
    }
    QList<RegisterFileCheck::CaptionRow> captions;
    QSqlQuery rows = db.query(u"SELECT FieldName, SQL FROM Captions ORDER BY Id"_s);
    while (rows.next())
        captions.append({rows.value(0).toString(), rows.value(1).toString()});
    const QStringList foreign = RegisterFileCheck::foreignCaptions(captions);
    if (!foreign.isEmpty())
        return verdict(Verdict::Foreign, version, foreign.join(u", "_s));
    return verdict(Verdict::Sound, version);
}

} // namespace

RegisterFileCheck::Result RegisterFileCheck::inspect(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return verdict(Verdict::NotARegister);
    ConnectionParams p;
    p.path = path;
    p.readOnly = true;
    // Covers the opening and also the later queries of inspectOpen that have no handler of their
    // own; the first line of the error becomes the detail.
    try {
        Database db(p);
        db.open();
        return inspectOpen(db);
    } catch (const DatabaseError& e) {
        return verdict(Verdict::NotARegister, 0, e.message().section(u'\n', 0, 0));
    }
}

// Field names match without regard to case, sort expressions only exactly: a row "id" with
// "MainTable.Id" passes, with "maintable.id" it is reported. Only rows present are judged, so an
// absent caption is not noticed.
QStringList RegisterFileCheck::foreignCaptions(const QList<CaptionRow>& rows)
{
    QStringList found;
    for (const CaptionRow& row : rows) {
        // Points into the schema's static description, so it stays valid after the loop.
        const CaptionDef* own = nullptr;
        for (const CaptionDef& c : Schema::captions())
            if (c.fieldName.compare(row.fieldName, Qt::CaseInsensitive) == 0)
                own = &c;
        QString what;
        if (!own) {
            // The copy's own text, kept short: it only names the row.
            QString name = row.fieldName.simplified();
            if (name.size() > 40)
                name = name.left(40) + u'…';
            what = u"столбец главной таблицы «%1»"_s.arg(name);
        } else if (row.sortSql != own->sortSql) {
            what = u"выражение сортировки столбца «%1»"_s.arg(own->fieldCaption);
        }
        // Several rows with the same fault are named once.
        if (!what.isEmpty() && !found.contains(what))
            found << what;
    }
    return found;
}

QString RegisterFileCheck::describe(const Result& result)
{
    // Sound gives an empty text. The detail of NotARegister is not shown, while Newer shows the
    // version instead.
    switch (result.verdict) {
    case Verdict::Sound:
        return {};
    case Verdict::NotARegister:
        return u"Выбранный файл не является резервной копией базы данных программы."_s;
    case Verdict::Damaged:
        return u"Выбранная копия базы данных повреждена: проверка целостности не пройдена (%1)."_s.arg(
            result.detail);
    case Verdict::Incomplete:
        return u"В выбранной копии базы данных недостает таблиц или полей программы: %1."_s.arg(
            result.detail);
    case Verdict::Foreign:
        return u"Выбранная копия базы данных содержит то, чего программа не создает: %1."_s.arg(
            result.detail);
    case Verdict::Newer:
        return u"Выбранная копия базы данных создана более новой версией программы (версия схемы %1)."_s.arg(
            result.version);
    }
    return {};
}

} // namespace korvel
