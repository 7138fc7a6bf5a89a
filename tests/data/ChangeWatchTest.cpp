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
    void whichWindowsAChangeConcerns()
    {
        const QStringList clients{u"Clients"_s};
        QVERIFY(ChangeWatch::concerns({}, clients));             // not known which: all
        QVERIFY(ChangeWatch::concerns({u"clients"_s}, clients)); // as the statement spelt it
        QVERIFY(ChangeWatch::concerns({u"MainTable"_s, u"Clients"_s}, clients));
        QVERIFY(!ChangeWatch::concerns({u"MainTable"_s}, clients));
        QVERIFY(!ChangeWatch::concerns({u"Firms"_s}, {}));
    }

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
        // The file does not tell which tables moved: every window is concerned.
        QCOMPARE(changed.at(0).at(0).toStringList(), QStringList());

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

    // Two desks on one server: what one commits reaches the other within a second, once per
    // burst; a transaction tells nothing until it commits; a desk's own writes tell it nothing.
    void serverDesksHearEachOther()
    {
        if (!TestDatabase::engines().contains(u"postgresql"_s))
            QSKIP("KORVEL_TEST_PG names no server");
        TestDatabase t(u"postgresql"_s);
        ChangeWatch watch(t.db());
        QSignalSpy changed(&watch, &ChangeWatch::changed);
        watch.start(250, 150);
        QVERIFY(watch.isWatching());

        const qint64 type = t->append(u"Types"_s, {u"Телевизор"_s});
        t->setField(u"Types"_s, type, u"Name"_s, u"Телевизор ЖК"_s);
        QTest::qWait(500);
        QCOMPARE(changed.size(), 0);

        Database other(t->params());
        other.open();
        QElapsedTimer sinceCommit;
        other.transaction([&] {
            for (int i = 0; i < 100; ++i)
                other.append(u"Types"_s, {u"Тип %1"_s.arg(i)});
            QTest::qWait(400); // nothing is heard before the commit
            QCOMPARE(changed.size(), 0);
        });
        sinceCommit.start();
        QVERIFY(changed.wait(1000));
        QVERIFY2(sinceCommit.elapsed() < 1000, qPrintable(QString::number(sinceCommit.elapsed())));
        QTest::qWait(400);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toStringList(), QStringList{u"Types"_s});
        // A burst over several tables names each once.
        other.transaction([&] {
            other.append(u"Categories"_s, {u"Импорт"_s});
            other.append(u"Types"_s, {u"Пылесос"_s});
            other.append(u"Categories"_s, {u"Отечественные"_s});
        });
        QVERIFY(changed.wait(1000));
        QCOMPARE(changed.at(1).at(0).toStringList(), (QStringList{u"Categories"_s, u"Types"_s}));
        // The rows a write returns are still there after its notification.
        const qint64 added = other.append(u"Types"_s, {u"Утюг"_s});
        QVERIFY(added > type);
        QCOMPARE(other.scalar(u"SELECT Name FROM Types WHERE Id = ?"_s, {added}).toString(), u"Утюг"_s);
        QVERIFY(changed.wait(1000));
    }
};

KORVEL_TEST_MAIN(ChangeWatchTest)
#include "ChangeWatchTest.moc"
