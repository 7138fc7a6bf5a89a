/*
 * Proves that upgrading an older register ends in the same structure and the same Captions and
 * ToolBar rows as creating a new one, and that a refused or failed upgrade leaves the register at
 * the last version it reached. The tests start mostly from fixture registers, call Schema::upgrade
 * and compare text snapshots: structure() for the catalogue, rows() for the contents,
 * newRegister() for the expected result. withNextVersion() declares a version past the program's,
 * so steps that succeed, fail or break the rules can be tried. Tests about roles and waiting need
 * a PostgreSQL server and are skipped without one.
 */
#include "data/SchemaUpgrade.h"
#include "core/Exception.h"
#include "data/Database.h"
#include "data/RegisterFileCheck.h"
#include "data/Schema.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TestDatabase;
using Step = std::function<void(SchemaUpgrade&)>;

namespace {

// The register's make-up as the engine's own catalogue tells it, one sorted line per item.
QStringList structure(const Database& db)
{
    // collect() adds one line per result row. The final sort makes the snapshot independent of the
    // order in which the catalogue returns its rows, so registers built by different routes
    // compare as plain lists. Column order still counts, since cid and ordinal_position are among
    // the fields.
    QStringList lines;
    auto collect = [&](const QString& sql) {
        QSqlQuery q = db.query(sql);
        const int n = q.record().count();
        while (q.next()) {
            QStringList fields;
            // simplified() turns runs of white space into one space, so stored SQL that differs
            // only in line breaks or indentation compares equal. NULL is spelled out to keep it
            // apart from an empty string.
            for (int i = 0; i < n; ++i)
                fields << (q.value(i).isNull() ? u"NULL"_s : q.value(i).toString().simplified());
            lines << fields.join(u" | "_s);
        }
    };
    if (db.dialect().isFileBased()) {
        // An underscore in LIKE matches any one character. The escape makes it literal, so only
        // names starting with sqlite_, which SQLite reserves for itself, drop out.
        collect(
            u"SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite!_%' ESCAPE '!'"_s);
        collect(u"SELECT m.name, c.cid, c.name, c.type, c.\"notnull\", c.dflt_value, c.pk "
                u"FROM sqlite_master m, pragma_table_xinfo(m.name) c WHERE m.type IN ('table', 'view')"_s);
        collect(u"SELECT m.name, c.seqno, c.name, c.\"desc\", c.\"key\" "
                u"FROM sqlite_master m, pragma_index_xinfo(m.name) c WHERE m.type = 'index'"_s);
    } else {
        collect(u"SELECT 'relation', table_name, table_type FROM information_schema.tables "
                u"WHERE table_schema = 'public'"_s);
        collect(u"SELECT 'column', table_name, ordinal_position, column_name, data_type, column_default, "
                u"is_nullable FROM information_schema.columns WHERE table_schema = 'public'"_s);
        collect(
            u"SELECT 'index', tablename, indexname, indexdef FROM pg_indexes WHERE schemaname = 'public'"_s);
        collect(u"SELECT 'view', viewname, definition FROM pg_views WHERE schemaname = 'public'"_s);
        // The cast to regclass and text gives the table's name in place of its oid. An oid differs
        // from one database to the next and would make equal registers look different.
        collect(u"SELECT 'constraint', conrelid::regclass::text, conname, pg_get_constraintdef(oid) "
                u"FROM pg_constraint WHERE connamespace = 'public'::regnamespace"_s);
        collect(u"SELECT 'sequence', sequence_name, data_type, start_value, increment "
                u"FROM information_schema.sequences WHERE sequence_schema = 'public'"_s);
    }
    lines.sort();
    return lines;
}

// Brings a value to one spelling by its declared column type, because the engines can hand back
// different variant types for the same column: an integer 1 and a true boolean both become "true".
// NULL is tested first, since toBool() or toLongLong() would turn it into false or 0.
QString cell(const QVariant& v, ColumnType type)
{
    if (v.isNull())
        return u"NULL"_s;
    switch (type) {
    case ColumnType::Boolean:
        return v.toBool() ? u"true"_s : u"false"_s;
    case ColumnType::Date:
        return v.toDate().toString(Qt::ISODate);
    case ColumnType::Real:
        // A double keeps 15 significant decimal digits, so 0.1 prints as 0.1 and not with its
        // binary tail.
        return QString::number(v.toDouble(), 'g', 15);
    case ColumnType::Key:
    case ColumnType::Integer:
        return QString::number(v.toLongLong());
    case ColumnType::Blob:
        return QString::fromLatin1(v.toByteArray().toHex());
    case ColumnType::Text:
    case ColumnType::Memo:
        break;
    }
    return v.toString();
}

// Every row of every table but SchemaInfo, the columns of the given version in their order,
// the same on both engines. Columns named in masked ("Table.Column") show as "*".
QStringList rows(const Database& db, const SchemaDescription& schema, int version,
                 const QStringList& only = {}, const QStringList& masked = {})
{
    QStringList lines;
    for (const TableDef& t : schema.tables) {
        // An empty list in only means no filter. A table newer than version is skipped before the
        // query, because a register of that version does not have it yet.
        if (t.since > version || t.name == u"SchemaInfo" || (!only.isEmpty() && !only.contains(t.name)))
            continue;
        const QList<ColumnDef> columns = t.columnsAt(version);
        QStringList names;
        for (const ColumnDef& c : columns)
            names << c.name;
        // Rows come out in the order of schema.tables and then by Id, so two snapshots line up
        // without sorting. Columns are named one by one, not taken with *, so an upgraded register
        // can still be read in the shape of an older version.
        QSqlQuery q = db.query(u"SELECT %1 FROM %2 ORDER BY Id"_s.arg(names.join(u", "_s), t.name));
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < columns.size(); ++i)
                fields << (masked.contains(t.name + u'.' + columns.at(i).name)
                               ? u"*"_s
                               : cell(q.value(i), columns.at(i).type));
            lines << t.name + u": "_s + fields.join(u" | "_s);
        }
    }
    return lines;
}

int count(const Database& db, const QString& sql, const QVariantList& binds = {})
{
    return db.scalar(sql, binds).toInt();
}

// The program's description cut back to an older version. Later tables and columns stay declared
// and are told apart by their since number; only the steps above version are erased. With steps 2,
// 3 and 4 and version 3, step 4 alone goes, because the test is "greater than".
SchemaDescription atVersion(int version)
{
    SchemaDescription d = Schema::description();
    d.version = version;
    d.steps.erase(std::remove_if(d.steps.begin(), d.steps.end(),
                                 [&](const UpgradeStep& s) { return s.version > version; }),
                  d.steps.end());
    return d;
}

// What a register of this description looks like when the program makes it new.
QStringList newRegister(const QString& engine, const SchemaDescription& schema,
                        QStringList* captionsAndButtons)
{
    // The database is local to this call and only text snapshots leave it. A null
    // captionsAndButtons means that the caller wants the structure alone.
    TestDatabase t(engine, TestDatabase::NoSchema{});
    Schema::create(t.db(), schema);
    if (captionsAndButtons)
        *captionsAndButtons = rows(t.db(), schema, schema.version, {u"Captions"_s, u"ToolBar"_s});
    return structure(t.db());
}

// Makes all that withNextVersion() declares for its version. Order matters: Visits must exist
// before its index, and Reminder must exist before the UPDATE fills it.
const Step fullNextStep = [](SchemaUpgrade& up) {
    up.addColumn(u"MainTable"_s, u"Reminder"_s);
    up.addColumn(u"Clients"_s, u"Channel"_s);
    up.addTable(u"Visits"_s);
    up.createIndex(u"VisitsHardware"_s);
    up.addCaption(u"Reminder"_s);
    up.addToolButton(u"actionVisits"_s);
    up.recreateView(u"VisibleToolBar"_s);
    // Urgent orders still in the workshop start with a reminder.
    up.db().exec(u"UPDATE MainTable SET Reminder = true WHERE Attention1 = true AND Status = 1"_s);
};

// The test's own version, one past the program's.
constexpr int Next = Schema::Version + 1;

// The inner single quotes have to be escaped when the default is written into DDL; pasted as it
// is, the literal would end right after the first word.
const QString ChannelDefault = u"телефон 'дом'"_s;

// The program's schema with one more version of the kinds a real one brings: columns with
// defaults on old tables, a new table with its index, a Captions and a ToolBar row, a changed
// view and data moved into a new column.
SchemaDescription withNextVersion(const Step& step = fullNextStep)
{
    SchemaDescription d = Schema::description();
    d.version = Next;
    // New columns go to the end of their lists: ADD COLUMN can only append, and a later column
    // declared before an older one counts as a fault, as declarationsOutOfOrderAreRefused()
    // checks.
    for (TableDef& t : d.tables) {
        if (t.name == u"MainTable")
            t.columns.append({u"Reminder"_s, ColumnType::Boolean, Next, false});
        if (t.name == u"Clients")
            t.columns.append({u"Channel"_s, ColumnType::Text, Next, ChannelDefault});
    }
    d.tables.append({u"Visits"_s,
                     {{u"Id"_s, ColumnType::Key},
                      {u"HardwareId"_s, ColumnType::Integer},
                      {u"Taken"_s, ColumnType::Date},
                      {u"Caption"_s, ColumnType::Text}},
                     Next});
    d.indexes.append(
        {u"VisitsHardware"_s, u"Visits"_s, u"CREATE INDEX VisitsHardware ON Visits (HardwareId)"_s, Next});
    // The number before Next is one past the count of the program's own captions: 40 of them would
    // give 41.
    d.captions.append({u"Reminder"_s, u"Напомнить"_s, 60, false, 2, 2, u"MainTable.Reminder"_s,
                       u"Напомнить клиенту"_s, int(Schema::captions().size()) + 1, Next});
    d.toolButtons.append({u"Посещения клиента"_s, 31, u"actionVisits"_s, false, 0, Next});
    // The old definition is closed at the version where the one below, of the same name, begins.
    // first() has to be the VisibleToolBar view for this, so the order of the declared views
    // matters here.
    d.views.first().until = Next;
    d.views.append({u"VisibleToolBar"_s,
                    u"CREATE VIEW VisibleToolBar AS SELECT Id, Name, Image, ButtonName, Visible, Position "
                    u"FROM ToolBar WHERE Visible = true ORDER BY Position, Id"_s,
                    Next});
    d.steps.append({Next, step});
    return d;
}

void addEngines()
{
    QTest::addColumn<QString>("engine");
    for (const QString& e : TestDatabase::engines())
        QTest::newRow(qPrintable(e)) << e;
}

// Crosses the engines with the fixture versions: two engines and three versions give six runs,
// with names such as "sqlite v3". addRow() formats its name in printf style, while newRow() takes
// it as it is.
void addEnginesAndFixtures()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("version");
    for (const QString& e : TestDatabase::engines())
        for (int v : TestDatabase::fixtureVersions())
            QTest::addRow("%s v%d", qPrintable(e), v) << e << v;
}

} // namespace

// QTest::addColumn and QFETCH carry values as meta types, so Step has to be declared as one,
// outside any namespace and before the first test that puts it in a data table.
Q_DECLARE_METATYPE(Step)

class SchemaUpgradeTest : public QObject
{
    Q_OBJECT

private slots:
    // The fixtures are what their programs wrote: the declared history of each version (on
    // both engines) and rows of every kind, the receipt numbers of later orders apart from
    // their keys.
    void fixturesHoldTheirVersionsRegister_data() { addEnginesAndFixtures(); }
    void fixturesHoldTheirVersionsRegister()
    {
        QFETCH(QString, engine);
        QFETCH(int, version);
        TestDatabase t(engine, version);
        QCOMPARE(Schema::storedVersion(t.db()), version);
        // The fixture is held against a register created now from the history cut at the same
        // version, so a changed declaration of a past version shows up here.
        QCOMPARE(structure(t.db()), newRegister(engine, atVersion(version), nullptr));
        if (engine == u"sqlite") {
            const RegisterFileCheck::Result check = RegisterFileCheck::inspect(t.path());
            QVERIFY2(check.sound(), qPrintable(check.detail));
            QCOMPARE(check.version, version);
        }
        for (const TableDef& table : Schema::tables())
            if (table.since <= version)
                QVERIFY2(count(t.db(), u"SELECT COUNT(*) FROM "_s + table.name) > 0, qPrintable(table.name));
        // A comparison with NULL is never true, so orders without a receipt are not counted here;
        // the next check counts them.
        QVERIFY(count(t.db(), u"SELECT COUNT(*) FROM MainTable WHERE DocNum <> Id"_s) >= 4);
        QVERIFY(count(t.db(), u"SELECT COUNT(*) FROM MainTable WHERE DocNum IS NULL"_s) >= 2);
        // With Ids 1 to 10 and one row deleted, this gives 10 - 9 = 1.
        QVERIFY(count(t.db(), u"SELECT MAX(Id) - COUNT(*) FROM MainTable"_s) >= 1); // one removed for good
    }

    void serverArchiveHoldsTheSameRegister_data()
    {
        QTest::addColumn<int>("version");
        for (int v : TestDatabase::fixtureVersions())
            QTest::addRow("v%d", v) << v;
    }
    void serverArchiveHoldsTheSameRegister()
    {
        QFETCH(int, version);
        if (!TestDatabase::engines().contains(u"postgresql"_s))
            QSKIP("KORVEL_TEST_PG names no server");
        TestDatabase file(u"sqlite"_s, version);
        TestDatabase server(u"postgresql"_s, version);
        // Each password hash has a salt of its own.
        const QStringList masked = {u"Passwords.Pass"_s};
        const QStringList fileRows = rows(file.db(), Schema::description(), version, {}, masked);
        // Without this floor, two empty snapshots would count as equal.
        QVERIFY(fileRows.size() > 100);
        QCOMPARE(rows(server.db(), Schema::description(), version, {}, masked), fileRows);
    }

    void upgradedRegisterEqualsANewOne_data() { addEnginesAndFixtures(); }
    void upgradedRegisterEqualsANewOne()
    {
        QFETCH(QString, engine);
        QFETCH(int, version);
        TestDatabase t(engine, version);
        const QStringList before = rows(t.db(), Schema::description(), version);

        QVERIFY_THROWS_NO_EXCEPTION(Schema::upgrade(t.db()));
        QCOMPARE(Schema::storedVersion(t.db()), Schema::Version);
        // The upgrade must replace the stored version, not add a second row beside the old one.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM SchemaInfo"_s), 1);
        QStringList newRows;
        QCOMPARE(structure(t.db()), newRegister(engine, Schema::description(), &newRows));
        QCOMPARE(rows(t.db(), Schema::description(), Schema::Version, {u"Captions"_s, u"ToolBar"_s}),
                 newRows);
        // Every row stays; what is added is the grid columns and buttons of the later versions.
        QStringList added = rows(t.db(), Schema::description(), Schema::Version);
        // removeOne() takes away one match per old row, so duplicates are counted and not merged.
        // An old row that is missing or changed lands in gone; what remains in added is new and
        // keeps the snapshot's order.
        QStringList gone;
        for (const QString& row : before)
            if (!added.removeOne(row))
                gone << row;
        QCOMPARE(gone, QStringList());
        QStringList declared;
        for (const CaptionDef& c : Schema::captions())
            if (c.since > version)
                declared << u"Captions"_s + c.fieldName;
        for (const ToolButtonDef& b : Schema::toolButtons())
            if (b.since > version)
                declared << u"ToolBar"_s + b.buttonName;
        QStringList addedNames;
        for (const QString& row : std::as_const(added)) {
            // For "ToolBar: 9 | Visits | 31 | actionVisits | false | 0" the text after the first
            // ": " splits into six fields; value(3) is actionVisits, and with the table's name in
            // front the result is ToolBaractionVisits. In a Captions row the name is the second
            // field, value(1). value() returns an empty string past the end, so a short row fails
            // the comparison below and is not read out of range.
            const QStringList fields = row.section(u": "_s, 1).split(u" | "_s);
            addedNames << (row.startsWith(u"Captions: "_s) ? u"Captions"_s + fields.value(1)
                                                           : row.section(u':', 0, 0) + fields.value(3));
        }
        QCOMPARE(addedNames, declared);
        if (engine == u"sqlite") {
            const RegisterFileCheck::Result check = RegisterFileCheck::inspect(t.path());
            QVERIFY2(check.sound(), qPrintable(check.detail));
            QCOMPARE(check.version, Schema::Version);
        }

        const QStringList upgraded = structure(t.db());
        QVERIFY_THROWS_NO_EXCEPTION(Schema::upgrade(t.db())); // a current register is left as it is
        QCOMPARE(structure(t.db()), upgraded);
    }

    // A later version declared the way a real one would be reaches every older register and
    // leaves it as a new register of that version.
    void laterVersionReachesOlderRegisters_data() { addEnginesAndFixtures(); }
    void laterVersionReachesOlderRegisters()
    {
        QFETCH(QString, engine);
        QFETCH(int, version);
        const SchemaDescription next = withNextVersion();
        TestDatabase t(engine, version);
        // Here and in added below, rows are read with the older version's columns. Reminder,
        // Channel and the Visits table stay out, so an old row keeps the same text although its
        // table has grown.
        const QStringList before = rows(t.db(), next, version);

        QVERIFY_THROWS_NO_EXCEPTION(Schema::upgrade(t.db(), next));
        QCOMPARE(Schema::storedVersion(t.db()), Next);
        QStringList newRows;
        QCOMPARE(structure(t.db()), newRegister(engine, next, &newRows));
        QCOMPARE(rows(t.db(), next, Next, {u"Captions"_s, u"ToolBar"_s}), newRows);
        QStringList added = rows(t.db(), next, version);
        QStringList gone;
        for (const QString& row : before)
            if (!added.removeOne(row))
                gone << row;
        QCOMPARE(gone, QStringList());
        // The program's own later grid columns come before the test version's.
        const qsizetype ownLater = std::count_if(Schema::captions().cbegin(), Schema::captions().cend(),
                                                 [&](const CaptionDef& c) { return c.since > version; });
        // The 2 stands for the ToolBar row and the Captions row of the test's version. With three
        // later captions of the program's own, five added rows are expected.
        QCOMPARE(added.size(), 2 + ownLater);
        QVERIFY2(added.at(0).startsWith(u"ToolBar: "_s) &&
                     added.at(0).endsWith(u"actionVisits | false | 0"_s),
                 qPrintable(added.at(0)));
        // The snapshot lists ToolBar before Captions and sorts each table by Id, so the caption
        // added last stands at the very end.
        QVERIFY2(added.last().startsWith(u"Captions: "_s) && added.last().contains(u"| Reminder |"_s),
                 qPrintable(added.last()));

        // The rows there before take the defaults, and the step's own data move.
        const int orders = count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s);
        // At least one order must qualify, or the comparison below would also hold if the step had
        // moved nothing.
        QVERIFY(count(t.db(), u"SELECT COUNT(*) FROM MainTable WHERE Reminder = true"_s) > 0);
        // A NULL on either side leaves the row uncounted, so equality with orders also shows that
        // no row lacks a value. An order with Attention1 true and Status 2 must have Reminder
        // false.
        QCOMPARE(
            count(t.db(), u"SELECT COUNT(*) FROM MainTable WHERE Reminder = (Attention1 AND Status = 1)"_s),
            orders);
        const int clients = count(t.db(), u"SELECT COUNT(*) FROM Clients"_s);
        QVERIFY(clients > 0);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Clients WHERE Channel = ?"_s, {ChannelDefault}),
                 clients);
        // The button is declared as not visible, so the recreated view has to filter it out.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM VisibleToolBar WHERE ButtonName = 'actionVisits'"_s),
                 0);
        // No Id is given, so the insert also shows that the added table hands out its own keys.
        t->exec(u"INSERT INTO Visits (HardwareId, Taken, Caption) VALUES (1, ?, ?)"_s,
                {QDate(2025, 3, 1), u"вид сзади"_s});
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Visits WHERE HardwareId = 1"_s), 1);
    }

    // A step that fails leaves the register whole at the version before it; the steps before
    // it stay done, and a mended step runs later.
    void failedStepLeavesThePreviousVersion_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("version");
        QTest::addColumn<Step>("step");
        // The structure changes succeed before the UPDATE fails, so the rollback has to undo DDL
        // as well as rows.
        const Step failsMidway = [](SchemaUpgrade& up) {
            up.addColumn(u"MainTable"_s, u"Reminder"_s);
            up.addTable(u"Visits"_s);
            up.db().exec(u"UPDATE NoSuchTable SET X = 1"_s);
        };
        // Every statement here can succeed, but Clients.Channel is declared and not added, so the
        // upgrade itself has to notice the gap and throw.
        const Step leavesAColumnOut = [](SchemaUpgrade& up) {
            up.addColumn(u"MainTable"_s, u"Reminder"_s);
            up.addTable(u"Visits"_s);
            up.createIndex(u"VisitsHardware"_s);
            up.addCaption(u"Reminder"_s);
            up.addToolButton(u"actionVisits"_s);
            up.recreateView(u"VisibleToolBar"_s);
        };
        for (const QString& e : TestDatabase::engines())
            for (int v : {1, 3}) {
                QTest::addRow("%s v%d, a statement fails", qPrintable(e), v) << e << v << failsMidway;
                QTest::addRow("%s v%d, a declared column left out", qPrintable(e), v)
                    << e << v << leavesAColumnOut;
            }
    }
    void failedStepLeavesThePreviousVersion()
    {
        QFETCH(QString, engine);
        QFETCH(int, version);
        QFETCH(Step, step);
        TestDatabase t(engine, version);
        // The same register brought up to the program's version alone.
        TestDatabase reference(engine, version);
        Schema::upgrade(reference.db());
        const QStringList before = rows(reference.db(), Schema::description(), Schema::Version);

        // From version 1 the program's own steps run first and stay done; only the step to Next is
        // undone. That is why Schema::Version is expected below and not the fixture's version.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Schema::upgrade(t.db(), withNextVersion(step)));
        QCOMPARE(Schema::storedVersion(t.db()), Schema::Version);
        QCOMPARE(structure(t.db()), newRegister(engine, Schema::description(), nullptr));
        QCOMPARE(rows(t.db(), Schema::description(), Schema::Version), before);

        // Without an argument withNextVersion() carries the complete step. This second run would
        // hit an existing column or table if the failed one had left any behind.
        QVERIFY_THROWS_NO_EXCEPTION(Schema::upgrade(t.db(), withNextVersion()));
        QCOMPARE(Schema::storedVersion(t.db()), Next);
        QCOMPARE(structure(t.db()), newRegister(engine, withNextVersion(), nullptr));
    }

    // A step may only make what its own version declares, where a new register has it.
    void helpersRefuseWhatTheVersionDoesNotDeclare_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("before");
        QTest::addColumn<Step>("step");
        struct Case
        {
            const char* name;
            QString before;
            Step step;
        };
        // The first six cases ask one helper for something that version Next does not declare. The
        // last one uses the complete step, and the stray column added beforehand is what makes it
        // fail.
        const QList<Case> cases = {
            {"an index of version 2", {}, [](SchemaUpgrade& up) { up.createIndex(u"MainTableMode"_s); }},
            {"a column of version 1",
             {},
             [](SchemaUpgrade& up) { up.addColumn(u"MainTable"_s, u"DocNum"_s); }},
            {"an undeclared column",
             {},
             [](SchemaUpgrade& up) { up.addColumn(u"MainTable"_s, u"Nothing"_s); }},
            {"a Captions row never declared", {}, [](SchemaUpgrade& up) { up.addCaption(u"Nothing"_s); }},
            {"an index that stays", {}, [](SchemaUpgrade& up) { up.dropIndex(u"MainTableClient"_s); }},
            {"a view not changed", {}, [](SchemaUpgrade& up) { up.recreateView(u"Nothing"_s); }},
            // Appended after a column of someone else's, the new one would stand out of place.
            {"a table with a stray column", u"ALTER TABLE MainTable ADD COLUMN Stray INTEGER"_s,
             fullNextStep},
        };
        for (const QString& e : TestDatabase::engines())
            for (const Case& c : cases)
                QTest::addRow("%s, %s", qPrintable(e), c.name) << e << c.before << c.step;
    }
    void helpersRefuseWhatTheVersionDoesNotDeclare()
    {
        QFETCH(QString, engine);
        QFETCH(QString, before);
        QFETCH(Step, step);
        TestDatabase t(engine, 3);
        Schema::upgrade(t.db());
        if (!before.isEmpty())
            t->exec(before);
        // Taken after the before statement has run, so the stray column is part of the expected
        // state.
        const QStringList shape = structure(t.db());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Schema::upgrade(t.db(), withNextVersion(step)));
        QCOMPARE(Schema::storedVersion(t.db()), Schema::Version);
        QCOMPARE(structure(t.db()), shape);
    }

    void declarationsOutOfOrderAreRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("broken");
        const QStringList names = {u"a later column before an older one"_s,
                                   u"a later Captions row in the middle"_s, u"a version without its step"_s,
                                   u"an index dropped after the last version"_s};
        for (const QString& e : TestDatabase::engines())
            for (int i = 0; i < names.size(); ++i)
                QTest::addRow("%s, %s", qPrintable(e), qPrintable(names.at(i))) << e << i;
    }
    void declarationsOutOfOrderAreRefused()
    {
        QFETCH(QString, engine);
        QFETCH(int, broken);
        // Both unbroken descriptions must be free of faults first; otherwise the check after the
        // switch could pass for a reason other than the change under test.
        QVERIFY2(Schema::description().faults().isEmpty(),
                 qPrintable(Schema::description().faults().join(u"; "_s)));
        QVERIFY(withNextVersion().faults().isEmpty());
        SchemaDescription d = withNextVersion();
        switch (broken) {
        case 0:
            d.tables.first().columns.move(d.tables.first().columns.size() - 1, 1);
            break;
        case 1:
            d.captions.move(d.captions.size() - 1, 2);
            break;
        case 2:
            d.steps.removeLast();
            break;
        default:
            // The description ends at version Next, so a drop at Next + 1 lies beyond any step it
            // holds.
            d.indexes.last().until = Next + 1;
            break;
        }
        QVERIFY(!d.faults().isEmpty());
        TestDatabase t(engine);
        const QStringList shape = structure(t.db());
        // The register stands at the program's version with a step to Next still to take, so this
        // is a real upgrade that has to stop before it changes anything.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Schema::upgrade(t.db(), d));
        QCOMPARE(Schema::storedVersion(t.db()), Schema::Version);
        QCOMPARE(structure(t.db()), shape);
    }

    void newerRegisterIsRefused_data() { addEngines(); }
    void newerRegisterIsRefused()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine, TestDatabase::NoSchema{});
        // The register is made at Next and then upgraded with the program's own description, whose
        // version is one lower. The upgrade must throw and leave both version and structure alone.
        Schema::create(t.db(), withNextVersion());
        const QStringList shape = structure(t.db());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Schema::upgrade(t.db()));
        QCOMPARE(Schema::storedVersion(t.db()), Next);
        QCOMPARE(structure(t.db()), shape);
    }

    // The desks' role reaches the rows of a table a step adds, as it does every other table's.
    void addedTableIsOpenToTheDesksRole()
    {
        if (!TestDatabase::engines().contains(u"postgresql"_s))
            QSKIP("KORVEL_TEST_PG names no server");
        // Roles belong to the whole server and not to one database, so each run takes a name of
        // its own. Id128 gives hex digits without dashes or braces, and the 12 kept here make a
        // name that needs no quoting.
        const QString role = u"korvel_desk_"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
        {
            Database server(TestDatabase::serverParams());
            server.open();
            server.exec(u"CREATE ROLE "_s + role);
        }
        // Declared before the block that holds the TestDatabase, so the role is dropped after that
        // object is destroyed, also when a failed QVERIFY returns early.
        auto dropRole = qScopeGuard([&] {
            Database server(TestDatabase::serverParams());
            server.open();
            server.exec(u"DROP ROLE IF EXISTS "_s + role);
        });
        {
            TestDatabase t(u"postgresql"_s, 3);
            Schema::grantRowAccess(t.db(), role);
            QVERIFY_THROWS_NO_EXCEPTION(Schema::upgrade(t.db(), withNextVersion()));
            for (const QString& privilege : {u"SELECT"_s, u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s})
                QVERIFY2(
                    t->scalar(u"SELECT has_table_privilege(?, 'photos', ?)"_s, {role, privilege}).toBool(),
                    qPrintable(privilege));
            // Access to rows covers the four privileges above; TRUNCATE, which empties a table at
            // once, must stay closed. USAGE on the sequence lets the role draw new keys with
            // nextval().
            QVERIFY(!t->scalar(u"SELECT has_table_privilege(?, 'photos', 'TRUNCATE')"_s, {role}).toBool());
            QVERIFY(
                t->scalar(u"SELECT has_sequence_privilege(?, 'photos_id_seq', 'USAGE')"_s, {role}).toBool());
            // PostgreSQL refuses to drop a role that still holds privileges, and DROP OWNED acts
            // on the current database, so it has to run here, before the guard's DROP ROLE.
            t->exec(u"DROP OWNED BY "_s + role);
        }
    }

    // Two desks start on an older register at once: the one that waited for the other's step
    // finds it done and does not take it again.
    void stepTakenByAnotherDeskMeanwhileIsSkipped()
    {
        if (!TestDatabase::engines().contains(u"postgresql"_s))
            QSKIP("KORVEL_TEST_PG names no server: only the server shows a desk waiting for the register");
        const SchemaDescription next = withNextVersion();
        TestDatabase t(u"postgresql"_s, 3);
        // A connection for polling, apart from the one that holds the transaction and the one the
        // other thread opens.
        auto watcher = t.secondDesk();
        QString failure;
        bool finished = false;
        QThread* other = nullptr;
        // A failed check inside this lambda returns from the lambda alone, so the wait() further
        // down still runs and the thread is not left using these local variables.
        t->transaction([&] {
            other = QThread::create([&] {
                try {
                    // A Qt SQL connection belongs to the thread that created it, so the other desk
                    // opens its own from the same parameters.
                    Database desk(t->params());
                    desk.open();
                    Schema::upgrade(desk, next);
                } catch (const std::exception& e) {
                    // An exception that left the thread's function would end the process, so its
                    // text is kept and checked on the main thread.
                    failure = QString::fromUtf8(e.what());
                }
                finished = true;
            });
            other->start();
            // Until the other desk has read version 3 and waits for this one's transaction.
            QTRY_VERIFY_WITH_TIMEOUT(
                watcher->scalar(u"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                u"AND wait_event_type = 'Lock' AND wait_event = 'advisory'"_s)
                        .toInt() == 1,
                10000);
            // This desk takes the steps while the other still waits. Once transaction() has
            // finished, the other goes on with a version number it read too early, which is the
            // case under test.
            QVERIFY_THROWS_NO_EXCEPTION(Schema::upgrade(t.db(), next));
        });
        // failure and finished are written by the other thread without a lock, so they may be read
        // only after wait() has returned true. The QThread object, too, may be deleted only when
        // its thread has ended.
        QVERIFY(other->wait(20000));
        delete other;
        QVERIFY(finished);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(Schema::storedVersion(t.db()), Next);
        QCOMPARE(structure(t.db()), newRegister(u"postgresql"_s, next, nullptr));
    }
};

// Q_OBJECT stands in a .cpp file here, so the generated .moc has to be included after the class.
KORVEL_TEST_MAIN(SchemaUpgradeTest)
#include "SchemaUpgradeTest.moc"
