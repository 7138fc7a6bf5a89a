/*
 * Checks the database schema against live engines: columns, keys, transactions, bound text,
 * dialect expressions and the upgrade from older versions. Most tests take an engine name from the
 * rows of addEngines() and build their own TestDatabase, which they expect to find newly created.
 * The upgrade tests make their old register themselves: addOrders() fills a current one,
 * makeVersion() turns its indexes and version number back, and Schema::upgrade() has to bring it
 * forward again. Index names read from the engine are then compared with those that
 * Schema::objects() lists for the version in question.
 */
#include "data/Schema.h"
#include "core/Exception.h"
#include "data/Database.h"
#include "data/RegisterFileCheck.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QSqlRecord>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TestDatabase;

namespace {

QStringList indexNames(const Database& db);

// Turns a new register back into what an older version left behind: its indexes in place of
// the ones that replaced them, and the version number.
void makeVersion(Database& db, int version)
{
    // Names are compared in lower case throughout, because PostgreSQL folds unquoted identifiers
    // to lower case while SQLite keeps them as written.
    QStringList then;
    for (const SchemaObject& o : Schema::objects(db.dialect(), version))
        if (o.type == u"index")
            then << o.name.toLower();
    const QStringList now = indexNames(db);
    // The list of present indexes is read once and serves both passes. That holds because this
    // pass drops just the names missing from the older version, which the second pass does not ask
    // about.
    for (const QString& name : now)
        if (!then.contains(name))
            db.exec(u"DROP INDEX "_s + name);
    // An index that both versions share was kept above, so it is passed over here instead of being
    // created a second time.
    for (const SchemaObject& o : Schema::objects(db.dialect(), version))
        if (o.type == u"index" && !now.contains(o.name.toLower()))
            db.exec(o.sql);
    // There is no WHERE clause: SchemaInfo is expected to hold a single row.
    db.exec(u"UPDATE SchemaInfo SET Version = %1"_s.arg(version));
}

QStringList indexNames(const Database& db)
{
    // Both filters leave out the indexes an engine makes by itself, such as sqlite_autoindex names
    // or the _pkey index behind a PostgreSQL primary key. Schema::objects() is not expected to
    // list those, so they would upset the comparison with expectedIndexes().
    const QString sql =
        db.dialect().isFileBased()
            ? u"SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite%'"_s
            : u"SELECT indexname FROM pg_indexes WHERE schemaname = 'public' AND "
              u"indexname NOT LIKE '%_pkey'"_s;
    QStringList names;
    QSqlQuery q = db.query(sql);
    while (q.next())
        names << q.value(0).toString().toLower();
    // Sorting here rather than in SQL keeps the engine's collation out of it; expectedIndexes()
    // sorts by the same rule, so equal sets give equal lists.
    names.sort();
    return names;
}

QStringList expectedIndexes(const Database& db, int version)
{
    // Lower-cased and sorted just as indexNames() does it, so that the two results can be compared
    // directly.
    QStringList names;
    for (const SchemaObject& o : Schema::objects(db.dialect(), version))
        if (o.type == u"index")
            names << o.name.toLower();
    names.sort();
    return names;
}

// Every order with what the main lists read of it, in order-number order.
QStringList orderRows(const Database& db)
{
    // The left joins keep orders that have no repair or hand-over row. Their missing dates become
    // empty texts, so a row without either ends in "||". The fixed order by Id lets two readings
    // be compared as whole lists.
    QStringList rows;
    QSqlQuery q = db.query(u"SELECT MainTable.Id, Status, GetDate, Repaired.RepairDate, Sended.GuarantyDate "
                           u"FROM MainTable LEFT JOIN Repaired ON Repaired.HardwareId = MainTable.Id "
                           u"LEFT JOIN Sended ON Sended.HardwareId = MainTable.Id ORDER BY MainTable.Id"_s);
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString()}
                    .join(u'|');
    return rows;
}

void addOrders(Database& db)
{
    // The remainder i % 4 runs 0, 1, 2, 3, 0, 1 over the six orders. So orders 1, 2, 3 and 5
    // (counted from 0) get a Repaired row, and of these 2 and 3 get a Sended row as well, which
    // gives the joins in orderRows() both matches and gaps.
    for (int i = 0; i < 6; ++i) {
        // The receipt numbers 100 to 105 have to differ, since the register refuses a repeated
        // one. The key that append() returns ties the rows below to this order.
        const qint64 id =
            db.append(u"MainTable"_s, {0, 0, 1 + i % 4, QDate(2024, 1 + i, 3), 0, 0, u""_s, u""_s, u""_s,
                                       u""_s, false, false, false, 100 + i, QVariant()});
        if (i % 4 > 0)
            db.append(u"Repaired"_s, {id, QDate(2024, 2 + i, 1), 500.0, u""_s});
        if (i % 4 > 1)
            db.append(u"Sended"_s, {id, QDate(2024, 3 + i, 1), QDate(2025, 3 + i, 1)});
    }
}

} // namespace

class SchemaTest : public QObject
{
    Q_OBJECT

    static void addEngines()
    {
        // Qt Test runs a test once for each row its _data function adds, so a failure is reported
        // under the engine's name.
        QTest::addColumn<QString>("engine");
        for (const QString& e : TestDatabase::engines())
            QTest::newRow(qPrintable(e)) << e;
    }

private slots:
    void everyTableHasItsColumnsInOrder_data() { addEngines(); }
    void everyTableHasItsColumnsInOrder()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        QCOMPARE(Schema::storedVersion(t.db()), Schema::Version);
        for (const TableDef& table : Schema::tables()) {
            // The condition lets no row through, yet the result still describes its columns, so
            // the check also works on empty tables.
            const QSqlRecord rec = t.db().query(u"SELECT * FROM %1 WHERE 1 = 0"_s.arg(table.name)).record();
            // Comparing the counts first keeps the index below within table.columns, as a failed
            // QCOMPARE leaves the test.
            QCOMPARE(rec.count(), table.columns.size());
            for (int i = 0; i < rec.count(); ++i)
                QCOMPARE(rec.fieldName(i).toLower(), table.columns.at(i).name.toLower());
        }
        // The key is among the column names, although append() takes its values without it: Sended
        // has four columns and addOrders() passes three values.
        QCOMPARE(Schema::columnNames(u"Sended"_s),
                 QStringList({u"Id"_s, u"HardwareId"_s, u"SendDate"_s, u"GuarantyDate"_s}));
    }

    void appendLeavesTheKeyToTheEngine_data() { addEngines(); }
    void appendLeavesTheKeyToTheEngine()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        const qint64 a = t->append(u"Types"_s, {u"Телевизор"_s});
        const qint64 b = t->append(u"Types"_s, {u"Магнитола"_s});
        QVERIFY(a > 0);
        // The second key follows the first directly, since nothing else is added to the table in
        // between.
        QCOMPARE(b, a + 1);
        t->setField(u"Types"_s, a, u"Name"_s, u"Телевизор ЖК"_s);
        QCOMPARE(t->scalar(u"SELECT Name FROM Types WHERE Id = ?"_s, {a}).toString(), u"Телевизор ЖК"_s);
        // A value count that does not fit the table is refused before it reaches the engine.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, t->append(u"Types"_s, {u"a"_s, u"b"_s}));
    }

    void visibleToolBarYieldsVisibleRowsByPosition_data() { addEngines(); }
    void visibleToolBarYieldsVisibleRowsByPosition()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        // The query has no ORDER BY on purpose: the order must come from VisibleToolBar itself.
        QSqlQuery q = t->query(u"SELECT ButtonName, Image, Position FROM VisibleToolBar"_s);
        QList<int> positions;
        while (q.next())
            positions << q.value(2).toInt();
        // Without this check an empty result would pass as sorted.
        QVERIFY(!positions.isEmpty());
        QList<int> sorted = positions;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(positions, sorted);
        int expected = 0;
        for (const ToolButtonDef& b : Schema::toolButtons())
            expected += b.visible ? 1 : 0;
        QCOMPARE(positions.size(), expected);
        QCOMPARE(t->scalar(u"SELECT COUNT(*) FROM Captions"_s).toInt(), Schema::captions().size());
    }

    void failedTransactionLeavesNothingBehind_data() { addEngines(); }
    void failedTransactionLeavesNothingBehind()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        // The first statement succeeds and the second names a table that does not exist. The error
        // has to come out of transaction() and take the client just added with it; without the
        // append there would be nothing to undo.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, t->transaction([&] {
            t->append(u"Clients"_s, {u"Иванов"_s, u""_s, u""_s, u""_s, false, false});
            t->exec(u"UPDATE NoSuchTable SET X = 1"_s);
        }));
        QCOMPARE(t->scalar(u"SELECT COUNT(*) FROM Clients"_s).toInt(), 0);
    }

    void userTextIsBoundNeverPasted_data() { addEngines(); }
    void userTextIsBoundNeverPasted()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        // Pasted into the statement, the quote would end the literal and the rest would be read as
        // SQL. Bound as a value, it comes back unchanged and Captions keeps its rows.
        const QString evil = u"x'); DELETE FROM Captions; --"_s;
        t->append(u"Clients"_s, {evil, u""_s, u""_s, u""_s, false, false});
        QCOMPARE(t->scalar(u"SELECT Name FROM Clients WHERE Name = ?"_s, {evil}).toString(), evil);
        QCOMPARE(t->scalar(u"SELECT COUNT(*) FROM Captions"_s).toInt(), Schema::captions().size());
    }

    void dialectCoversYearMonthAndCyrillicCase_data() { addEngines(); }
    void dialectCoversYearMonthAndCyrillicCase()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        // Day 9 and month 3 differ, so an expression that picked the wrong part of the date would
        // show.
        t->append(u"MainTable"_s, {0, 0, 1, QDate(2024, 3, 9), 0, 0, u""_s, u""_s, u""_s, u""_s, false, false,
                                   false, 7, QVariant()});
        const Dialect& d = t->dialect();
        // yearOf() and monthOf() return SQL text for the column they are given, so they go into
        // the statement itself and not into bound values.
        QSqlQuery q = t->query(u"SELECT %1, %2 FROM MainTable WHERE Erased = false"_s.arg(
            d.yearOf(u"GetDate"_s), d.monthOf(u"GetDate"_s)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2024);
        QCOMPARE(q.value(1).toInt(), 3);
        // The two spellings differ in the case of each letter. SQLite's own case folding covers
        // ASCII alone, so this match depends on what the dialect supplies for Cyrillic.
        t->append(u"Passwords"_s, {u"Админ"_s, u"x"_s, 1});
        QCOMPARE(
            t->scalar(u"SELECT COUNT(*) FROM Passwords WHERE "_s + d.equalsIgnoringCase(u"Login"_s, u"?"_s),
                      {u"аДМИН"_s})
                .toInt(),
            1);
    }

    void receiptNumbersAreUnique_data() { addEngines(); }
    void receiptNumbersAreUnique()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        // Passing a null QVariant stores NULL, and a unique index in either engine does not count
        // two NULLs as equal.
        auto order = [&](const QVariant& docNum) {
            t->append(u"MainTable"_s, {0, 0, 1, QDate::currentDate(), 0, 0, u""_s, u""_s, u""_s, u""_s, false,
                                       false, false, docNum, QVariant()});
        };
        order(5);
        order(QVariant()); // orders without a receipt (warranty repairs) may be many
        order(QVariant());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, order(5));
    }

    void upgradeReplacesTheIndexes_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("from");
        // Each older version is upgraded straight to the current one, on each engine. Were
        // Schema::Version 3, an engine would get the rows "from 1" and "from 2".
        for (const QString& engine : TestDatabase::engines())
            for (int from = 1; from < Schema::Version; ++from)
                QTest::addRow("%s from %d", qPrintable(engine), from) << engine << from;
    }
    void upgradeReplacesTheIndexes()
    {
        QFETCH(QString, engine);
        QFETCH(int, from);
        TestDatabase t(engine);
        addOrders(t.db());
        makeVersion(t.db(), from);
        // These two checks concern the preparation: they show that makeVersion() produced the old
        // state before the upgrade is judged.
        QCOMPARE(Schema::storedVersion(t.db()), from);
        QCOMPARE(indexNames(t.db()), expectedIndexes(t.db(), from));
        const QStringList before = orderRows(t.db());

        Schema::upgrade(t.db());
        QCOMPARE(Schema::storedVersion(t.db()), Schema::Version);
        QCOMPARE(indexNames(t.db()), expectedIndexes(t.db(), Schema::Version));
        // Both sides of the comparison above come from Schema::objects(), so an index missing from
        // that list would go unnoticed. Naming a few of them here closes that gap.
        for (const QString& name : {u"sendedhardwareguaranty"_s, u"maintablemode"_s, u"maintablemodedate"_s})
            QVERIFY(indexNames(t.db()).contains(name));
        QVERIFY(!indexNames(t.db()).contains(u"maintablestatus"_s));
        QCOMPARE(orderRows(t.db()), before);
        // The upgrade has to change the version row, not add another beside it.
        QCOMPARE(t->scalar(u"SELECT COUNT(*) FROM SchemaInfo"_s).toInt(), 1);

        Schema::upgrade(t.db()); // a current register is left as it is
        QCOMPARE(indexNames(t.db()), expectedIndexes(t.db(), Schema::Version));
    }

    // The file as the program finds it at start: an old register on disk, opened anew.
    void upgradedFileIsASoundRegister()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"old.dat"_s);
        {
            // The register is needed under a known path here, so the test opens the file itself
            // instead of using TestDatabase. The block ends the use of db before the file is
            // inspected.
            auto db = Database::openSqlite(path);
            Schema::create(*db);
            addOrders(*db);
            makeVersion(*db, 1);
        }
        const RegisterFileCheck::Result old = RegisterFileCheck::inspect(path);
        // The old file must pass first; otherwise a failure after the upgrade would say nothing
        // about the upgrade.
        QVERIFY2(old.sound(), qPrintable(old.detail));
        QCOMPARE(old.version, 1);
        {
            auto db = Database::openSqlite(path);
            Schema::upgrade(*db);
        }
        const RegisterFileCheck::Result upgraded = RegisterFileCheck::inspect(path);
        QVERIFY2(upgraded.sound(), qPrintable(upgraded.detail));
        QCOMPARE(upgraded.version, Schema::Version);
    }

    void failedUpgradeLeavesVersion1Whole_data() { addEngines(); }
    void failedUpgradeLeavesVersion1Whole()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        addOrders(t.db());
        makeVersion(t.db(), 1);
        // A table holding a name the step needs makes its last index fail.
        t->exec(u"CREATE TABLE SendedGuaranty (X INTEGER)"_s);
        // Tables and indexes share one set of names in both engines, so creating the index
        // SendedGuaranty fails. The steps before it must be undone too, which the old version
        // number and the old index list show. The added table has no key and so brings no index of
        // its own into that list.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Schema::upgrade(t.db()));
        QCOMPARE(Schema::storedVersion(t.db()), 1);
        QCOMPARE(indexNames(t.db()), expectedIndexes(t.db(), 1));
    }
};

KORVEL_TEST_MAIN(SchemaTest)
#include "SchemaTest.moc"
