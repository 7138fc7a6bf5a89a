#include "data/ChangeWatch.h"
#include "data/Database.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TestDatabase;

class ChangeWatchTest : public QObject
{
    Q_OBJECT

private slots:
    // Another program on the same file: its writes are noticed, a burst as one change, and
    // this desk's own writes are not noticed at all.
    void otherWritersOnTheFileAreNoticedOnce()
    {
        TestDatabase t;
        ChangeWatch watch(t.db());
        QSignalSpy changed(&watch, &ChangeWatch::changed);
        watch.start(50, 300);

        t->append(u"Types"_s, {u"Телевизор"_s});
        QVERIFY(!watch.poll());
        QTest::qWait(300);
        QCOMPARE(changed.size(), 0);

        auto other = Database::openSqlite(t.path());
        QElapsedTimer sinceCommit;
        for (int i = 0; i < 100; ++i)
            other->append(u"Types"_s, {u"Тип %1"_s.arg(i)});
        sinceCommit.start();
        QVERIFY(changed.wait(2000));
        const qint64 delay = sinceCommit.elapsed();
        QTest::qWait(400);
        QCOMPARE(changed.size(), 1);
        QVERIFY2(delay < 1000, qPrintable(QString::number(delay)));

        // Writes spread over a few polls still come out as one change.
        for (int i = 0; i < 6; ++i) {
            other->append(u"Types"_s, {u"Прибор %1"_s.arg(i)});
            QTest::qWait(20);
        }
        QVERIFY(changed.wait(2000));
        QTest::qWait(400);
        QCOMPARE(changed.size(), 2);

        // Stopped, it tells nothing more.
        watch.stop();
        other->append(u"Types"_s, {u"Утюг"_s});
        QTest::qWait(300);
        QCOMPARE(changed.size(), 2);
        QVERIFY(!watch.poll());
    }
};

KORVEL_TEST_MAIN(ChangeWatchTest)
#include "ChangeWatchTest.moc"
