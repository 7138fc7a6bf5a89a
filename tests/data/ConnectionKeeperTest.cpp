// A server connection that goes away and comes back, on a PostgreSQL cluster of the test's
// own (the shared test server is never stopped).

#include "data/ConnectionKeeper.h"
#include "core/Exception.h"
#include "data/ChangeWatch.h"
#include "data/Database.h"
#include "tests/support/PrivateServer.h"
#include "tests/support/TestMain.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::PrivateServer;

namespace {

int count(Database& db, const QString& sql)
{
    return db.scalar(sql).toInt();
}

// The message of the DatabaseError work throws; empty when it throws none.
QString failureOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const DatabaseError& e) {
        return e.message();
    }
    return {};
}

} // namespace

class ConnectionKeeperTest : public QObject
{
    Q_OBJECT

private slots:
    void aFileRegisterHasNoConnectionToLose()
    {
        QTemporaryDir dir;
        auto db = Database::openSqlite(dir.filePath(u"korvel2.dat"_s));
        QVERIFY(db->connectionAlive());
        ConnectionKeeper keeper(*db);
        QSignalSpy lost(&keeper, &ConnectionKeeper::lost);
        keeper.start(20);
        db->close();
        QTest::qWait(100);
        QCOMPARE(lost.size(), 0);
        QVERIFY(!db->connectionLost());
    }

    // The server stops under an idle desk: the loss is noticed without a statement, writes
    // fail at once and whole, the keeper tries again less and less often, and once the server
    // is back the connection is new and writes work.
    void aStoppedServerIsNoticedAndReconnected()
    {
        if (!PrivateServer::available())
            QSKIP("the PostgreSQL server programs are not installed");
        PrivateServer server;
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        Database db(server.createRegister(u"korvel_keeper"_s));
        db.open();
        ChangeWatch watch(db); // listening is what lets the client library see the socket close
        watch.start();
        ConnectionKeeper keeper(db);
        QSignalSpy lost(&keeper, &ConnectionKeeper::lost);
        QSignalSpy restored(&keeper, &ConnectionKeeper::restored);
        keeper.start(50, 100, 400);
        db.append(u"Types"_s, {u"Телевизор"_s});

        QVERIFY2(server.stop(), qPrintable(server.failure()));
        QVERIFY(lost.wait(3000));
        QVERIFY(db.connectionLost());
        QVERIFY(keeper.isLost());
        watch.stop();
        // A write in the outage fails before it reaches anything, with the program's words.
        const QString failed = failureOf([&] { db.append(u"Types"_s, {u"Утюг"_s}); });
        QVERIFY2(failed.startsWith(u"Нет связи с сервером базы данных"_s), qPrintable(failed));
        QVERIFY(!failureOf([&] { db.transaction([&] { db.append(u"Types"_s, {u"Утюг"_s}); }); }).isEmpty());
        // Each failed try waits longer, up to the longest wait.
        QTest::qWait(1200);
        QCOMPARE(keeper.retryDelay(), 400);
        QCOMPARE(lost.size(), 1);
        QCOMPARE(restored.size(), 0);

        QVERIFY2(server.start(), qPrintable(server.failure()));
        QVERIFY(restored.wait(3000));
        QVERIFY(!db.connectionLost());
        QVERIFY(!keeper.isLost());
        db.append(u"Types"_s, {u"Утюг"_s});
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Types"_s), 2);
        QCOMPARE(lost.size(), 1);
    }

    // The server ends an idle desk's session (an administrator's pg_terminate_backend): the
    // server runs on, and the desk learns of it only from its next statement.
    void anEndedSessionIsNoticedAtTheNextStatement()
    {
        if (!PrivateServer::available())
            QSKIP("the PostgreSQL server programs are not installed");
        PrivateServer server;
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        const ConnectionParams params = server.createRegister(u"korvel_ended"_s);
        Database db(params);
        db.open();
        Database admin(params);
        admin.open();
        const int pid = db.scalar(u"SELECT pg_backend_pid()"_s).toInt();
        QVERIFY(admin.scalar(u"SELECT pg_terminate_backend(%1)"_s.arg(pid)).toBool());
        QVERIFY(!db.connectionLost());

        QVERIFY(!failureOf([&] { count(db, u"SELECT COUNT(*) FROM Types"_s); }).isEmpty());
        QVERIFY(db.connectionLost());
        QVERIFY(!db.connectionAlive());
        db.reconnect();
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Types"_s), 0);
    }

    // The server goes away in the middle of a transaction: nothing of it stays, and the
    // failure says so rather than passing for a save.
    void aTransactionCutShortLeavesNothing()
    {
        if (!PrivateServer::available())
            QSKIP("the PostgreSQL server programs are not installed");
        PrivateServer server;
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        Database db(server.createRegister(u"korvel_cut"_s));
        db.open();
        db.append(u"Types"_s, {u"Телевизор"_s});
        const QString failed = failureOf([&] {
            db.transaction([&] {
                db.append(u"Types"_s, {u"Утюг"_s});
                QVERIFY(server.restart());
                db.append(u"Types"_s, {u"Пылесос"_s});
            });
        });
        QVERIFY(!failed.isEmpty());
        QVERIFY(db.connectionLost());
        db.reconnect();
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Types"_s), 1);
        QCOMPARE(db.scalar(u"SELECT Name FROM Types"_s).toString(), u"Телевизор"_s);
    }
};

KORVEL_TEST_MAIN(ConnectionKeeperTest)
#include "ConnectionKeeperTest.moc"
