/*
 * Checks Database from outside: that the page cache size survives reopening, that rows can be read
 * straight from an SQLite statement, and that a server engine declines this direct path. QtTest
 * runs each private slot as a test and feeds it the rows of the slot with the same name plus
 * _data. The SQLite path reports failures as DatabaseError.
 */
#include "data/Database.h"

#include "core/Exception.h"
#include "data/Schema.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TestDatabase;

class DatabaseTest : public QObject
{
    Q_OBJECT

private slots:
    void pageCacheFollowsTheParameters_data()
    {
        QTest::addColumn<int>("mebibytes");
        QTest::addColumn<int>("cacheSize"); // as PRAGMA cache_size reports it
        QTest::newRow("default") << DefaultPageCacheMiB << -DefaultPageCacheMiB * 1024;
        QTest::newRow("larger") << 200 << -200 * 1024;
        // Negative values are KiB, so 200 MiB reads back as -204800. Zero leaves SQLite's default
        // of -2000.
        QTest::newRow("engine's own") << 0 << -2000;
    }
    void pageCacheFollowsTheParameters()
    {
        QFETCH(int, mebibytes);
        QFETCH(int, cacheSize);
        // Declared before db, so the connection is destroyed before the directory is removed.
        QTemporaryDir dir;
        ConnectionParams p;
        p.path = dir.filePath(u"k.dat"_s);
        p.pageCacheMiB = mebibytes;
        Database db(p);
        db.open();
        QCOMPARE(db.scalar(u"PRAGMA cache_size"_s).toInt(), cacheSize);
        // A reopened connection gets it again.
        db.close();
        // SQLite keeps cache_size per connection, not in the file, so open() has to set it each
        // time.
        db.open();
        QCOMPARE(db.scalar(u"PRAGMA cache_size"_s).toInt(), cacheSize);
    }

    void sqliteRowsAreReadFromTheStatement()
    {
        TestDatabase t;
        t->append(u"Types"_s, {u"Телевизор"_s});
        t->append(u"Types"_s, {QVariant()});
        QStringList seen;
        QVERIFY(t->eachSqliteRow(u"SELECT Id, Name FROM Types ORDER BY Id"_s, [&](sqlite3_stmt* s) {
            // The type is asked before sqlite3_column_text, which may convert the value. The text
            // is copied because its pointer dies with the next step.
            seen << (sqlite3_column_type(s, 1) == SQLITE_NULL
                         ? u"null"_s
                         : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))));
        }));
        QCOMPARE(seen, (QStringList{u"Телевизор"_s, u"null"_s}));
        // Faults come as the program's own error, with the statement.
        try {
            t->eachSqliteRow(u"SELECT Nothing FROM Types"_s, [](sqlite3_stmt*) {});
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QVERIFY(e.message().contains(u"SELECT Nothing FROM Types"_s));
        }
        // This statement compiles and fails only while running: the lowest 64-bit integer has no
        // positive counterpart, so abs() overflows. 1 / 0 merely gives NULL in SQLite.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, t->eachSqliteRow(u"SELECT 1 / 0 FROM Types WHERE "
                                                                 u"abs(-9223372036854775807 - 1) > 0"_s,
                                                                 [](sqlite3_stmt*) {}));
    }

    void serverRowsAreLeftToQt()
    {
        if (!TestDatabase::engines().contains(u"postgresql"_s))
            QSKIP("KORVEL_TEST_PG names no server");
        TestDatabase t(u"postgresql"_s);
        QVERIFY(t->sqliteHandle() == nullptr);
        bool called = false;
        // False tells the caller that no row was delivered.
        QVERIFY(!t->eachSqliteRow(u"SELECT 1"_s, [&](sqlite3_stmt*) { called = true; }));
        QVERIFY(!called);
    }
};

KORVEL_TEST_MAIN(DatabaseTest)
#include "DatabaseTest.moc"
