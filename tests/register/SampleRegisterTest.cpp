/*
 * Fills a database with SampleRegister::fill and checks by SQL counts that the generated orders
 * agree with their related tables. The rules are the ones real orders follow: the status decides
 * which of the Repaired and Sended rows exist, and an erased order has its entry in Deleted.
 * Further counts make sure that the special cases occur at all.
 */
#include "register/SampleRegister.h"
#include "data/Database.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TestDatabase;

class SampleRegisterTest : public QObject
{
    Q_OBJECT

private slots:
    void ordersAreConsistentWithTheirState_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString& e : TestDatabase::engines())
            QTest::newRow(qPrintable(e)) << e;
    }
    void ordersAreConsistentWithTheirState()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        SampleRegister::fill(t.db(), 600);
        // Expects a query that yields a single number; the checks below are all phrased that way.
        auto count = [&](const QString& sql) { return t->scalar(sql).toInt(); };
        QCOMPARE(count(u"SELECT COUNT(*) FROM MainTable"_s), 601); // plus the warranty repair
        for (int status = 1; status <= 4; ++status)
            QVERIFY2(count(u"SELECT COUNT(*) FROM MainTable WHERE Status = %1 AND Erased = false"_s.arg(
                         status)) > 0,
                     qPrintable(u"no order in status %1"_s.arg(status)));
        // Checked for more than zero first, so that the equality below cannot pass as 0 = 0.
        QVERIFY(count(u"SELECT COUNT(*) FROM MainTable WHERE Erased = true"_s) > 0);
        QCOMPARE(count(u"SELECT COUNT(*) FROM MainTable WHERE Erased = true"_s),
                 count(u"SELECT COUNT(*) FROM Deleted"_s));
        // Repaired exactly for status 2..4, issued exactly for 3 and 4.
        QCOMPARE(count(u"SELECT COUNT(*) FROM MainTable m WHERE (m.Status >= 2) <> "
                       u"EXISTS (SELECT 1 FROM Repaired r WHERE r.HardwareId = m.Id)"_s),
                 0);
        QCOMPARE(count(u"SELECT COUNT(*) FROM MainTable m WHERE (m.Status >= 3) <> "
                       u"EXISTS (SELECT 1 FROM Sended s WHERE s.HardwareId = m.Id)"_s),
                 0);
        // The warranty pass would leave every order where it is.
        QCOMPARE(count(u"SELECT COUNT(*) FROM MainTable m JOIN Sended s ON s.HardwareId = m.Id "
                       u"WHERE m.Status = 3 AND s.GuarantyDate <= CURRENT_DATE"_s),
                 0);
        QVERIFY(count(u"SELECT COUNT(*) FROM MainTable WHERE MasterId = 0"_s) > 0);
        // An exact number, unlike its neighbours, so a change in how many orders fill() marks has
        // to be followed here.
        QVERIFY(count(u"SELECT COUNT(*) FROM MainTable WHERE Attention2 = true"_s) == 2);
        QVERIFY(count(u"SELECT COUNT(*) FROM Clients WHERE TooBad = true"_s) > 0);
        QVERIFY(count(u"SELECT COUNT(*) FROM Clients WHERE TooGood = true"_s) > 0);
        QCOMPARE(count(u"SELECT COUNT(DISTINCT CashType) FROM Users"_s), 3);
        // Ties the sample to the day it is made: a register filled with fixed dates would fail
        // here.
        QVERIFY(count(u"SELECT COUNT(*) FROM MainTable WHERE GetDate = CURRENT_DATE"_s) > 0);
    }
};

KORVEL_TEST_MAIN(SampleRegisterTest)
#include "SampleRegisterTest.moc"
