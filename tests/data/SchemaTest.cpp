/*
 * Checks a newly made register through Database and Schema: column order, generated keys, the tool
 * bar view, rollback, bound values, dialect expressions and the unique receipt number. Qt Test
 * runs a test slot once per row of its _data partner, and those rows come from
 * TestDatabase::engines(), so one set of assertions covers each engine listed. Each slot builds
 * its own TestDatabase and counts on finding no rows written by another slot.
 */
#include "data/Schema.h"
#include "core/Exception.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TestDatabase;

class SchemaTest : public QObject
{
    Q_OBJECT

    static void addEngines()
    {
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
            // The condition 1 = 0 returns no rows, yet the result's record still describes the
            // columns in table order. Names are compared in lower case because PostgreSQL folds
            // unquoted names.
            const QSqlRecord rec = t.db().query(u"SELECT * FROM %1 WHERE 1 = 0"_s.arg(table.name)).record();
            // The counts must agree first: a failed QCOMPARE returns, which keeps columns.at(i)
            // below in range.
            QCOMPARE(rec.count(), table.columns.size());
            for (int i = 0; i < rec.count(); ++i)
                QCOMPARE(rec.fieldName(i).toLower(), table.columns.at(i).name.toLower());
        }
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
        // The query has no ORDER BY of its own, so the ascending positions must come from the
        // view.
        QSqlQuery q = t->query(u"SELECT ButtonName, Image, Position FROM VisibleToolBar"_s);
        QList<int> positions;
        while (q.next())
            positions << q.value(2).toInt();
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
        // The append is valid by itself; the second statement throws, and the exception has to
        // pass out of transaction() with the row undone.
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
        // Pasted between quotes, this would close the literal after x and run the DELETE as a
        // second statement; bound, it must come back letter for letter with the Captions count
        // unchanged.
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
        // Day 9 and receipt number 7 differ from month 3, so a mixed-up date part cannot pass by
        // chance.
        t->append(u"MainTable"_s, OrderRow().getDate(QDate(2024, 3, 9)).docNum(7).values());
        const Dialect& d = t->dialect();
        QSqlQuery q = t->query(u"SELECT %1, %2 FROM MainTable WHERE Erased = false"_s.arg(
            d.yearOf(u"GetDate"_s), d.monthOf(u"GetDate"_s)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2024);
        QCOMPARE(q.value(1).toInt(), 3);
        // Each letter has its case swapped between Админ and аДМИН. SQLite's built-in case folding
        // covers ASCII alone, so it would find 0 rows here, not 1.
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
        // Takes a QVariant so that a null one can stand for a missing number. A unique index lets
        // NULLs repeat, while the second 5 collides with the first.
        auto order = [&](const QVariant& docNum) {
            t->append(u"MainTable"_s, OrderRow().docNum(docNum).values());
        };
        order(5);
        order(QVariant()); // orders without a receipt (warranty repairs) may be many
        order(QVariant());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, order(5));
    }
};

KORVEL_TEST_MAIN(SchemaTest)
#include "SchemaTest.moc"
