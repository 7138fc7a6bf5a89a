/*
 * Judges a set of SQL statements by running them and comparing what the server then holds. compare
 * makes two scratch schemas in one transaction, fills one from the program's own Schema objects
 * and the other from the given statements, and read turns each into a map of its objects.
 * differences then walks the two maps both ways and gives the verdict. A statement that cannot be
 * run, or that still mentions public after rewriting, ends the check early as Foreign.
 * ScratchTransaction rolls everything back on every way out.
 */
#include "data/ServerSchemaCheck.h"

#include "core/Exception.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Schema.h"

#include <QMap>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

using Verdict = RegisterFileCheck::Verdict;

// Every object of one schema: kind, the relation it belongs to, name and definition. The
// definitions are the server's own prints of them, so two schemas made by different
// statements compare equal when they define the same. {NS} stands for the schema's oid.
const QString CatalogueSql = uR"sql(
SELECT 'relation:' || c.relkind::text, c.relname, c.relname,
       concat_ws(' ', 'persistence=' || c.relpersistence::text,
                 'rls=' || c.relrowsecurity || '/' || c.relforcerowsecurity,
                 'partition=' || c.relispartition, 'typed=' || (c.reloftype <> 0),
                 'replica=' || c.relreplident::text, 'am=' || am.amname, 'tablespace=' || ts.spcname,
                 'options=' || array_to_string(c.reloptions, ','))
  FROM pg_class c LEFT JOIN pg_am am ON am.oid = c.relam
       LEFT JOIN pg_tablespace ts ON ts.oid = c.reltablespace
 WHERE c.relnamespace = {NS} AND c.relkind NOT IN ('i', 'I')
UNION ALL
SELECT 'column', c.relname, c.relname || '.' || a.attname,
       concat_ws(' ', row_number() OVER (PARTITION BY a.attrelid ORDER BY a.attnum),
                 format_type(a.atttypid, a.atttypmod), CASE WHEN a.attnotnull THEN 'not null' END,
                 'default=' || pg_get_expr(d.adbin, d.adrelid),
                 'identity=' || nullif(a.attidentity::text, ''),
                 'generated=' || nullif(a.attgenerated::text, ''),
                 'collation=' || (SELECT co.collname FROM pg_collation co
                                   WHERE co.oid = a.attcollation AND a.attcollation <> t.typcollation),
                 'local=' || a.attislocal)
  FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_type t ON t.oid = a.atttypid
       LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
 WHERE c.relnamespace = {NS} AND c.relkind IN ('r', 'p', 'v', 'm', 'f') AND a.attnum > 0
       AND NOT a.attisdropped
UNION ALL
SELECT 'constraint', coalesce(c.relname, ''), co.conname,
       co.contype::text || ' ' || pg_get_constraintdef(co.oid)
  FROM pg_constraint co LEFT JOIN pg_class c ON c.oid = co.conrelid
 WHERE co.connamespace = {NS}
UNION ALL
SELECT 'index', t.relname, ic.relname,
       concat_ws(' ', pg_get_indexdef(i.indexrelid), 'persistence=' || ic.relpersistence::text,
                 'tablespace=' || ts.spcname, CASE WHEN i.indisclustered THEN 'clustered' END,
                 CASE WHEN i.indisreplident THEN 'replica' END,
                 'options=' || array_to_string(ic.reloptions, ','))
  FROM pg_index i JOIN pg_class ic ON ic.oid = i.indexrelid JOIN pg_class t ON t.oid = i.indrelid
       LEFT JOIN pg_tablespace ts ON ts.oid = ic.reltablespace
 WHERE ic.relnamespace = {NS} OR t.relnamespace = {NS}
UNION ALL
SELECT 'view', c.relname, c.relname, pg_get_viewdef(c.oid)
  FROM pg_class c WHERE c.relnamespace = {NS} AND c.relkind IN ('v', 'm')
UNION ALL
SELECT 'sequence', c.relname, c.relname,
       concat_ws(' ', format_type(s.seqtypid, NULL), s.seqstart, s.seqincrement, s.seqmin, s.seqmax,
                 s.seqcache, s.seqcycle,
                 'owned=' || (SELECT r.relname || '.' || a.attname
                                FROM pg_depend d JOIN pg_class r ON r.oid = d.refobjid
                                     JOIN pg_attribute a ON a.attrelid = d.refobjid
                                          AND a.attnum = d.refobjsubid
                               WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid
                                     AND d.refclassid = 'pg_class'::regclass
                                     AND d.deptype IN ('a', 'i') AND r.relnamespace = {NS}
                               ORDER BY 1 LIMIT 1))
  FROM pg_sequence s JOIN pg_class c ON c.oid = s.seqrelid WHERE c.relnamespace = {NS}
UNION ALL
SELECT 'trigger', c.relname, tg.tgname, pg_get_triggerdef(tg.oid) || ' ' || tg.tgenabled::text
  FROM pg_trigger tg JOIN pg_class c ON c.oid = tg.tgrelid
 WHERE c.relnamespace = {NS} AND NOT tg.tgisinternal
UNION ALL
SELECT 'rule', c.relname, r.rulename, pg_get_ruledef(r.oid)
  FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class
 WHERE c.relnamespace = {NS} AND NOT (c.relkind IN ('v', 'm') AND r.rulename = '_RETURN')
UNION ALL
SELECT 'policy', c.relname, p.polname,
       concat_ws(' ', p.polcmd::text, p.polpermissive, p.polroles::text, pg_get_expr(p.polqual, p.polrelid),
                 pg_get_expr(p.polwithcheck, p.polrelid))
  FROM pg_policy p JOIN pg_class c ON c.oid = p.polrelid WHERE c.relnamespace = {NS}
UNION ALL
SELECT 'inherits', c.relname, c.relname || ' ' || p.relname, ''
  FROM pg_inherits i JOIN pg_class c ON c.oid = i.inhrelid JOIN pg_class p ON p.oid = i.inhparent
 WHERE c.relnamespace = {NS} OR p.relnamespace = {NS}
UNION ALL
SELECT 'function', '', p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')', ''
  FROM pg_proc p WHERE p.pronamespace = {NS}
UNION ALL
SELECT 'type', '', t.typname, t.typtype::text
  FROM pg_type t
 WHERE t.typnamespace = {NS}
       AND NOT EXISTS (SELECT 1 FROM pg_class c WHERE c.oid = t.typrelid AND c.relkind <> 'c')
       AND NOT EXISTS (SELECT 1 FROM pg_type e JOIN pg_class c ON c.oid = e.typrelid
                        WHERE e.oid = t.typelem AND t.typcategory = 'A' AND c.relkind <> 'c')
UNION ALL
SELECT 'operator', '', o.oprname || '(' || format_type(o.oprleft, NULL) || ', '
       || format_type(o.oprright, NULL) || ')', ''
  FROM pg_operator o WHERE o.oprnamespace = {NS}
UNION ALL SELECT 'other', '', 'collation ' || collname, '' FROM pg_collation WHERE collnamespace = {NS}
UNION ALL SELECT 'other', '', 'conversion ' || conname, '' FROM pg_conversion WHERE connamespace = {NS}
UNION ALL SELECT 'other', '', 'operator class ' || opcname, '' FROM pg_opclass WHERE opcnamespace = {NS}
UNION ALL SELECT 'other', '', 'operator family ' || opfname, '' FROM pg_opfamily WHERE opfnamespace = {NS}
UNION ALL SELECT 'other', '', 'statistics ' || stxname, '' FROM pg_statistic_ext WHERE stxnamespace = {NS}
UNION ALL SELECT 'other', '', 'text search ' || cfgname, '' FROM pg_ts_config WHERE cfgnamespace = {NS}
UNION ALL SELECT 'other', '', 'text search ' || dictname, '' FROM pg_ts_dict WHERE dictnamespace = {NS}
UNION ALL SELECT 'other', '', 'text search ' || prsname, '' FROM pg_ts_parser WHERE prsnamespace = {NS}
UNION ALL SELECT 'other', '', 'text search ' || tmplname, '' FROM pg_ts_template WHERE tmplnamespace = {NS}
UNION ALL SELECT 'other', '', 'extension ' || extname, '' FROM pg_extension WHERE extnamespace = {NS}
)sql"_s;

// One row of CatalogueSql. The fields stand in the order of its four columns, which read relies on
// when it fills them by position.
struct Object
{
    QString kind;
    QString owner; // the relation it belongs to, or empty
    QString name;
    QString definition;
};

using Catalogue = QMap<QString, Object>; // by kind and name

// The tab keeps the two parts apart, so an index and a constraint of the same name get different
// keys.
QString keyOf(const QString& kind, const QString& name)
{
    return kind + u'\t' + name;
}

// Maps the objects of one schema. The caller must have emptied the search path first: the server
// then prints the schema's name before its objects, and the replacement below has something to
// take out.
Catalogue read(const Database& db, const QString& schema)
{
    // The schema's name goes in as a bound value and its oid comes back as a number, so what
    // replaces {NS} throughout the query is digits only.
    const QString oid = QString::number(
        db.scalar(u"SELECT oid FROM pg_namespace WHERE nspname = ?"_s, {schema}).toLongLong());
    QString sql = CatalogueSql;
    sql.replace(u"{NS}"_s, oid);
    // Printed with every name qualified (the search path is empty), then the schema's own
    // name taken out, so that both schemas print alike.
    const QString qualifier = schema + u'.';
    Catalogue catalogue;
    // Attributes that are absent leave no text in a definition: joining 'default=' to a NULL gives
    // NULL, and concat_ws skips it. Columns are numbered by row_number and not by attnum, so a
    // dropped column leaves no gap: attnum 1 and 3 print as 1 and 2. Indexes are left out of the
    // relation rows because they have rows of their own, and so is a view's _RETURN rule, whose
    // query the view row already prints.
    QSqlQuery q = db.query(sql);
    while (q.next()) {
        Object o{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
        // In the schema korvel_check_own_ab, "REFERENCES korvel_check_own_ab.clients(id)" becomes
        // "REFERENCES clients(id)". simplified() then folds line breaks and runs of spaces into
        // single spaces.
        o.definition = o.definition.replace(qualifier, QString()).simplified();
        // A relation is known by its name whatever its kind, so that a table brought as a
        // view is a changed object, not a missing and an extra one.
        const QString kind = o.kind.startsWith(u"relation:"_s) ? u"relation"_s : o.kind;
        // The exact kind moves into the definition, since the key no longer carries it: relation:r
        // in one schema and relation:v in the other meet under one key and differ in their text.
        if (kind == u"relation")
            o.definition = o.kind + u' ' + o.definition;
        catalogue.insert(keyOf(kind, o.name), o);
    }
    return catalogue;
}

// Expects the kind as the query gave it, such as relation:r; read shortens it only for the key and
// leaves o.kind whole. A kind without an entry, such as other, gets the general word.
QString wordFor(const Object& o)
{
    static const QMap<QString, QString> words = {
        {u"relation:r"_s, u"таблица"_s},       {u"relation:p"_s, u"таблица"_s},
        {u"relation:f"_s, u"таблица"_s},       {u"relation:v"_s, u"представление"_s},
        {u"relation:m"_s, u"представление"_s}, {u"relation:S"_s, u"последовательность"_s},
        {u"relation:c"_s, u"тип"_s},           {u"column"_s, u"поле"_s},
        {u"constraint"_s, u"ограничение"_s},   {u"index"_s, u"индекс"_s},
        {u"view"_s, u"представление"_s},       {u"sequence"_s, u"последовательность"_s},
        {u"trigger"_s, u"триггер"_s},          {u"rule"_s, u"правило"_s},
        {u"policy"_s, u"политика"_s},          {u"inherits"_s, u"наследование"_s},
        {u"function"_s, u"функция"_s},         {u"type"_s, u"тип"_s},
        {u"operator"_s, u"оператор"_s},
    };
    return words.value(o.kind, u"объект"_s);
}

RegisterFileCheck::Result verdict(Verdict v, int version, const QString& detail = {})
{
    return {v, version, detail};
}

// The first pass looks for what the copy lacks or defines otherwise, the second for what it has in
// excess. A missing object outweighs a changed one: a copy that lacks one index and has one
// altered column is Incomplete, and the message names the index alone.
RegisterFileCheck::Result differences(const Catalogue& own, const Catalogue& copy, int version)
{
    // An object with no owner, such as a function or a type, counts as having its relation
    // present, so it is always named.
    auto relationIn = [](const Catalogue& c, const QString& name) {
        return name.isEmpty() || c.contains(keyOf(u"relation"_s, name));
    };
    QStringList missing;
    QStringList changed;
    for (auto it = own.cbegin(); it != own.cend(); ++it) {
        const auto there = copy.constFind(it.key());
        if (there == copy.cend()) {
            // A missing table is named alone, not with every column and index of it.
            if (it->kind == u"relation" || relationIn(copy, it->owner) || it->owner == it->name)
                missing << it->name;
        } else if (there->definition != it->definition) {
            // The word comes from the copy's object, so a table that arrived as a view is reported
            // as a view.
            changed << wordFor(*there) + u' ' + there->name;
        }
    }
    // Objects in excess count as changed, which makes the copy Foreign. The columns of an extra
    // table are passed over because their owner is unknown to own, while the table itself is named
    // because its row has its own name as owner.
    for (auto it = copy.cbegin(); it != copy.cend(); ++it)
        if (!own.contains(it.key()) && (relationIn(own, it->owner) || it->owner == it->name))
            changed << wordFor(*it) + u' ' + it->name;
    if (!missing.isEmpty()) {
        // A missing view is found twice, by its relation row and by its view row, and both add the
        // same name.
        missing.removeDuplicates();
        missing.sort();
        return verdict(Verdict::Incomplete, version, missing.join(u", "_s));
    }
    if (!changed.isEmpty()) {
        // Likewise an extra sequence has a relation row and a sequence row, and wordFor gives both
        // the same word.
        changed.removeDuplicates();
        changed.sort();
        return verdict(Verdict::Foreign, version, changed.join(u", "_s));
    }
    return verdict(Verdict::Sound, version);
}

// Rolls back whatever the scratch work left, however it ends.
class ScratchTransaction
{
public:
    // If BEGIN throws, the object was never made and its destructor sends no ROLLBACK.
    explicit ScratchTransaction(Database& db) : m_db(db) { m_db.exec(u"BEGIN"_s); }
    // May run while another exception is on its way out, and an exception leaving a destructor
    // would end the program, so a failed rollback is swallowed here.
    ~ScratchTransaction()
    {
        try {
            m_db.exec(u"ROLLBACK"_s);
        } catch (const Exception&) { // NOLINT(bugprone-empty-catch)
            // A lost connection took the transaction with it; the server keeps nothing.
        }
    }
    // A copy would send a second ROLLBACK on the same connection when it went away.
    ScratchTransaction(const ScratchTransaction&) = delete;
    ScratchTransaction& operator=(const ScratchTransaction&) = delete;

private:
    Database& m_db;
};

} // namespace

// Call it with no transaction open on db: PostgreSQL only warns about a BEGIN inside a
// transaction, and the rollback at the end would then undo the caller's work too.
RegisterFileCheck::Result ServerSchemaCheck::compare(Database& db, const QList<Statement>& statements,
                                                     int version)
{
    // Sixteen random hex digits keep checks running at the same time from meeting on one schema
    // name. The longer name comes to 18 + 16 = 34 characters, within PostgreSQL's limit of 63
    // bytes, and needs no quoting.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(16);
    const QString own = u"korvel_check_own_"_s + tag;
    const QString copy = u"korvel_check_copy_"_s + tag;
    // Has to be a named object: it lives until compare returns or throws, and the rollback comes
    // only then.
    const ScratchTransaction scratch(db);
    // Nothing here waits long: a statement of the copy that would is refused with it.
    db.exec(u"SET LOCAL statement_timeout = '60s'"_s);
    // SET LOCAL holds until the transaction ends, so the rollback also gives the connection its
    // former limits back.
    db.exec(u"SET LOCAL lock_timeout = '10s'"_s);
    db.exec(u"CREATE SCHEMA "_s + own);
    db.exec(u"CREATE SCHEMA "_s + copy);
    // The last argument, true, keeps the setting to this transaction, as SET LOCAL does. Names
    // without a schema in the statements that follow are created in own.
    db.exec(u"SELECT set_config('search_path', ?, true)"_s, {own});
    const PostgresDialect dialect;
    for (const SchemaObject& o : Schema::objects(dialect, version))
        db.exec(o.sql);

    // As pg_restore runs them: every name qualified, nothing found by the search path.
    db.exec(u"SELECT set_config('search_path', '', true)"_s);
    // The word boundary leaves longer names alone: public.clients is rewritten, republic.clients
    // is not.
    static const QRegularExpression publicName(u"\\bpublic\\."_s);
    // Applied after the rewriting, to the word in any case and with or without a dot. It therefore
    // also refuses a statement that has the word in a text or in a grant to PUBLIC.
    static const QRegularExpression anyPublic(u"\\bpublic\\b"_s, QRegularExpression::CaseInsensitiveOption);
    for (const Statement& s : statements) {
        QString sql = s.sql;
        sql.replace(publicName, copy + u'.');
        // A name of public the rewriting did not reach ("public".x) would make its object
        // beside the register rather than in the scratch schema.
        if (sql.contains(anyPublic))
            return verdict(Verdict::Foreign, version, s.label);
        // An error here is put down to the statement and becomes a verdict, while errors from the
        // scratch work above go to the caller. After a failed statement PostgreSQL refuses
        // everything but the end of the transaction, so the loop cannot go on to the next one.
        try {
            db.exec(sql);
        } catch (const DatabaseError&) {
            return verdict(Verdict::Foreign, version, s.label);
        }
    }
    // Both reads come before the rollback, while the search path is still empty. own goes first,
    // because what is missing is judged from it.
    return differences(read(db, own), read(db, copy), version);
}

} // namespace korvel
