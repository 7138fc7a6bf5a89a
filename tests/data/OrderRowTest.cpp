// A row of MainTable written through the named builder lands with each value in the column
// it names, on either engine; an order given no values is a fresh one taken today.

#include "data/OrderRow.h"

#include "data/Database.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QDate>
#include <QSqlRecord>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TestDatabase;

// Both tests run once per engine. engines_data() fills the table for them through thin wrappers,
// because QtTest finds a test's data only by the test's own name plus _data; a slot ending in
// _data is not run as a test itself.
class OrderRowTest : public QObject
{
    Q_OBJECT

private slots:
    void engines_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString& engine : TestDatabase::engines())
            QTest::newRow(qPrintable(engine)) << engine;
    }

    void everyFieldLandsInItsColumn_data() { engines_data(); }
    void everyFieldLandsInItsColumn()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        // Distinct values throughout, so a value one column off shows.
        const qint64 id = t.db().append(u"MainTable"_s, OrderRow()
                                                            .masterId(11)
                                                            .clientId(12)
                                                            .status(3)
                                                            .getDate(QDate(2025, 6, 7))
                                                            .type(14)
                                                            .firm(15)
                                                            .model(u"модель"_s)
                                                            .number(u"номер"_s)
                                                            .complection(u"пульт"_s)
                                                            .diagnose(u"нет звука"_s)
                                                            .attention1(true)
                                                            .attention2(false)
                                                            .erased(true)
                                                            .docNum(16)
                                                            .memo(u"примечание"_s)
                                                            .values());
        // Columns are looked up by name in the record, so this check does not depend on their
        // order in the table.
        QSqlQuery q = t.db().query(u"SELECT * FROM MainTable WHERE Id = %1"_s.arg(id));
        // The query stands before the first row until next() succeeds; a record taken earlier
        // would carry no values.
        QVERIFY(q.next());
        const QSqlRecord r = q.record();
        QCOMPARE(r.value(u"MasterId"_s).toInt(), 11);
        QCOMPARE(r.value(u"ClientId"_s).toInt(), 12);
        QCOMPARE(r.value(u"Status"_s).toInt(), 3);
        QCOMPARE(r.value(u"GetDate"_s).toDate(), QDate(2025, 6, 7));
        QCOMPARE(r.value(u"Type"_s).toInt(), 14);
        QCOMPARE(r.value(u"Firm"_s).toInt(), 15);
        QCOMPARE(r.value(u"Model"_s).toString(), u"модель"_s);
        QCOMPARE(r.value(u"Number"_s).toString(), u"номер"_s);
        QCOMPARE(r.value(u"Complection"_s).toString(), u"пульт"_s);
        QCOMPARE(r.value(u"Diagnose"_s).toString(), u"нет звука"_s);
        QCOMPARE(r.value(u"Attention1"_s).toBool(), true);
        QCOMPARE(r.value(u"Attention2"_s).toBool(), false);
        QCOMPARE(r.value(u"Erased"_s).toBool(), true);
        QCOMPARE(r.value(u"DocNum"_s).toInt(), 16);
        // The builder's memo() goes to a column with a different name, MemoField.
        QCOMPARE(r.value(u"MemoField"_s).toString(), u"примечание"_s);
    }

    void unsetFieldsMakeAFreshOrder_data() { engines_data(); }
    void unsetFieldsMakeAFreshOrder()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        // Taken before the row is built, so the stored date can be equal or later, never earlier.
        // If this reads 7 June just before midnight and the builder reads 8 June, got equals
        // today.addDays(1) and passes.
        const QDate today = QDate::currentDate();
        const qint64 id = t.db().append(u"MainTable"_s, OrderRow().values());
        QSqlQuery q = t.db().query(u"SELECT * FROM MainTable WHERE Id = %1"_s.arg(id));
        QVERIFY(q.next());
        const QSqlRecord r = q.record();
        // Status is the one integer here whose unset value is not zero: a fresh order starts at 1.
        QCOMPARE(r.value(u"Status"_s).toInt(), 1);
        // The day may turn between the two readings of the clock.
        const QDate got = r.value(u"GetDate"_s).toDate();
        QVERIFY2(got == today || got == today.addDays(1), qPrintable(got.toString(Qt::ISODate)));
        for (const QString& column : {u"MasterId"_s, u"ClientId"_s, u"Type"_s, u"Firm"_s})
            QCOMPARE(r.value(column).toInt(), 0);
        for (const QString& column : {u"Attention1"_s, u"Attention2"_s, u"Erased"_s})
            QCOMPARE(r.value(column).toBool(), false);
        // Tested with isNull() because toInt() turns NULL into 0, which would hide the difference
        // between no number and number 0.
        QVERIFY(r.value(u"DocNum"_s).isNull());
        QVERIFY(r.value(u"MemoField"_s).isNull());
    }
};

// The class with Q_OBJECT lives in this .cpp, so its moc output must be included after it or the
// test will not link.
KORVEL_TEST_MAIN(OrderRowTest)
#include "OrderRowTest.moc"
