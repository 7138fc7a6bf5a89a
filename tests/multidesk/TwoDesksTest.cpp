// Two reception desks on one register at the same moment. Each desk is a thread with a
// connection of its own (a Qt SQL connection may only be used by the thread that opened it)
// and runs the program's own intake and order operations. Afterwards no order, receipt
// number or recycle-bin entry may be missing or doubled.

#include "core/Exception.h"
#include "data/Database.h"
#include "data/Interaction.h"
#include "register/intake/Intake.h"
#include "register/operations/OrderOperations.h"
#include "settings/Settings.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QMutex>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <QWaitCondition>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TestDatabase;

namespace {

const QString NumberTaken = u"Такой номер квитанции уже существует!"_s;
const QString IntakeCaption = u"Добавление устройства"_s;

constexpr int Desks = 2;
// Rounds in step with the other desk: even ones fight over one receipt number after both
// desks have checked it, odd ones use numbers of the desk's own.
constexpr int LockstepRounds = 40;
// Numbers both desks then race for without waiting for each other.
constexpr int RacedNumbers = 24;
// The recycle bin's capacity while both desks delete.
constexpr int BinCapacity = 4;
// Orders each desk sends to the bin.
constexpr int DeletedPerDesk = 16;

// Messages from both desks; the test's scripted stand-in is for one thread only.
class DeskMessages final : public Interaction
{
public:
    void showInfo(const QString& text, const QString& caption, bool warning) override
    {
        QMutexLocker lock(&m_mutex);
        m_shown.append(caption + u" | "_s + text + (warning ? u" | warning"_s : u""_s));
    }
    bool askYesNo(const QString& text, const QString&) override
    {
        QMutexLocker lock(&m_mutex);
        m_shown.append(u"question: "_s + text);
        return false;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    bool openUrl(const QUrl&) override { return false; }
    bool hasApplicationFor(const QString&) override { return false; }
    bool canAttachToMail() override { return false; }
    bool sendMail(const QString&, const QString&, const QString&, const QString&) override { return false; }
    int runDialog(QDialog&) override { return 0; }

    QStringList shown() const
    {
        QMutexLocker lock(&m_mutex);
        return m_shown;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_shown;
};

// Holds each desk until every desk has arrived. A desk that fails lets the others go, so a
// failure ends the test instead of hanging it.
class Barrier
{
public:
    explicit Barrier(int parties) : m_parties(parties) {}
    void arrive()
    {
        QMutexLocker lock(&m_mutex);
        if (m_broken)
            throw Exception(u"the other desk stopped"_s);
        const int generation = m_generation;
        if (++m_arrived == m_parties) {
            m_arrived = 0;
            ++m_generation;
            m_all.wakeAll();
            return;
        }
        while (generation == m_generation && !m_broken)
            m_all.wait(&m_mutex);
        if (m_broken)
            throw Exception(u"the other desk stopped"_s);
    }
    void breakDown()
    {
        QMutexLocker lock(&m_mutex);
        m_broken = true;
        m_all.wakeAll();
    }

private:
    QMutex m_mutex;
    QWaitCondition m_all;
    const int m_parties;
    int m_arrived = 0;
    int m_generation = 0;
    bool m_broken = false;
};

struct IntakeAttempt
{
    int number = 0;
    IntakeOutcome outcome = IntakeOutcome::Ok;
    qint64 orderId = 0;
};

// What one desk did.
struct DeskLog
{
    QList<IntakeAttempt> intakes;
    QList<qint64> repaired;
    QList<qint64> issued;
    QList<qint64> deleted;
    QString failure; // an exception that ended the desk's work
};

IntakeOrder orderFor(int desk, int number)
{
    IntakeOrder o;
    o.receiptNumber = QString::number(number);
    o.intakeDate = QDate(2026, 4, 1);
    o.model = u"KV-%1"_s.arg(number);
    o.serialNumber = u"desk %1"_s.arg(desk);
    o.diagnose = u"не включается"_s;
    o.clientName = u"Клиент %1-%2"_s.arg(desk).arg(number);
    return o;
}

// Runs both desks, each in its own thread with its own connection, and waits for them.
void runDesks(const ConnectionParams& params, const std::function<void(int, Database&, DeskLog&)>& work,
              QList<DeskLog>& logs, Barrier& barrier)
{
    QList<QThread*> threads;
    for (int desk = 0; desk < Desks; ++desk) {
        DeskLog* log = &logs[desk];
        threads << QThread::create([&params, &work, &barrier, desk, log] {
            try {
                Database db(params);
                db.open();
                work(desk, db, *log);
            } catch (const Exception& e) {
                log->failure = e.message();
                barrier.breakDown();
            } catch (const std::exception& e) {
                log->failure = QString::fromLocal8Bit(e.what());
                barrier.breakDown();
            }
        });
    }
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
}

int count(const Database& db, const QString& sql)
{
    return db.scalar(sql).toInt();
}

QList<qint64> ids(const Database& db, const QString& sql)
{
    QList<qint64> list;
    QSqlQuery q = db.query(sql);
    while (q.next())
        list << q.value(0).toLongLong();
    return list;
}

} // namespace

class TwoDesksTest : public QObject
{
    Q_OBJECT

private:
    DeskMessages* m_messages = nullptr;
    std::unique_ptr<Interaction> m_scripted;

private slots:
    void initTestCase()
    {
        auto messages = std::make_unique<DeskMessages>();
        m_messages = messages.get();
        m_scripted = setInteraction(std::move(messages));
    }
    void cleanupTestCase() { setInteraction(std::move(m_scripted)); }

    void twoDesksAtOnce_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString& e : TestDatabase::engines())
            QTest::newRow(qPrintable(e)) << e;
    }
    void twoDesksAtOnce()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        const Settings settings(t.dir().filePath(u"korvel2.ini"_s));
        const QStringList messagesBefore = m_messages->shown();

        // Intake: clashing receipt numbers, checked by both desks before either writes, and
        // then raced for freely.
        QList<DeskLog> logs(Desks);
        Barrier barrier(Desks);
        runDesks(
            t->params(),
            [&](int desk, Database& db, DeskLog& log) {
                Intake intake(db, settings);
                for (int round = 0; round < LockstepRounds; ++round) {
                    const bool clash = round % 2 == 0;
                    const int number = clash ? 100 + round : 1000 * (desk + 1) + round;
                    const IntakeOrder order = orderFor(desk, number);
                    barrier.arrive();
                    const IntakeResult checked = intake.validate(order);
                    barrier.arrive(); // both desks have seen the number free
                    IntakeResult r =
                        checked.outcome == IntakeOutcome::Ok ? intake.write(order, number) : checked;
                    log.intakes.append({number, r.outcome, r.orderId});
                }
                for (int i = 0; i < RacedNumbers; ++i) {
                    const int number = 500 + i;
                    const IntakeResult r = intake.finish(orderFor(desk, number));
                    log.intakes.append({number, r.outcome, r.orderId});
                }
            },
            logs, barrier);
        for (const DeskLog& log : logs)
            QVERIFY2(log.failure.isEmpty(), qPrintable(log.failure));

        QHash<int, int> winners; // receipt number -> desks that wrote it
        QList<qint64> written;
        int refused = 0;
        for (const DeskLog& log : logs)
            for (const IntakeAttempt& a : log.intakes) {
                if (a.outcome == IntakeOutcome::Ok) {
                    ++winners[a.number];
                    QVERIFY(a.orderId > 0);
                    written << a.orderId;
                } else {
                    QCOMPARE(int(a.outcome), int(IntakeOutcome::NumberUsed));
                    ++refused;
                }
            }
        // Every number was written exactly once, whoever won it.
        const int contested = LockstepRounds / 2 + RacedNumbers;
        const int ownNumbers = (LockstepRounds - LockstepRounds / 2) * Desks;
        QCOMPARE(winners.size(), contested + ownNumbers);
        for (auto it = winners.cbegin(); it != winners.cend(); ++it)
            QVERIFY2(it.value() == 1,
                     qPrintable(u"number %1 written %2 times"_s.arg(it.key()).arg(it.value())));
        QCOMPARE(refused, contested);
        // The loser of each clash was told, in the program's words.
        const QStringList shown = m_messages->shown().mid(messagesBefore.size());
        QCOMPARE(shown.size(), refused);
        for (const QString& m : shown)
            QCOMPARE(m, IntakeCaption + u" | "_s + NumberTaken + u" | warning"_s);

        Database& db = t.db();
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM MainTable"_s), int(written.size()));
        QCOMPARE(count(db, u"SELECT COUNT(DISTINCT DocNum) FROM MainTable"_s), int(written.size()));
        QList<int> stored;
        for (qint64 n : ids(db, u"SELECT DocNum FROM MainTable ORDER BY DocNum"_s))
            stored << int(n);
        QList<int> expected = winners.keys();
        std::sort(expected.begin(), expected.end());
        QCOMPARE(stored, expected);
        // A refused intake leaves no customer behind.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Clients"_s), int(written.size()));

        // Both desks mark their orders repaired, issue half of them, then send some to a small
        // recycle bin, step for step, so that both trim the bin at the same moments.
        runDesks(
            t->params(),
            [&](int desk, Database& deskDb, DeskLog& log) {
                OrderOperations ops(deskDb);
                QList<qint64> mine;
                for (const IntakeAttempt& a : log.intakes)
                    if (a.outcome == IntakeOutcome::Ok)
                        mine << a.orderId;
                for (qsizetype i = 0; i < mine.size(); ++i) {
                    ops.markRepaired(ops.readState(mine[i]), QDate(2026, 4, 2),
                                     Money::fromKopecks(10000 + 100 * desk), u"пайка"_s);
                    log.repaired << mine[i];
                    if (i % 2 == 0) {
                        const QDate issued(2026, 4, 3);
                        ops.issue(ops.readState(mine[i]), issued,
                                  i % 4 == 0 ? OrderOperations::guaranteeEnd(issued, 6) : issued);
                        log.issued << mine[i];
                    }
                }
                for (int i = 0; i < DeletedPerDesk && i < mine.size(); ++i) {
                    barrier.arrive();
                    ops.deleteToBin(ops.readState(mine[i]), BinCapacity);
                    log.deleted << mine[i];
                }
            },
            logs, barrier);
        for (const DeskLog& log : logs)
            QVERIFY2(log.failure.isEmpty(), qPrintable(log.failure));

        QSet<qint64> deleted;
        for (const DeskLog& log : logs)
            for (qint64 id : log.deleted)
                deleted.insert(id);
        QCOMPARE(int(deleted.size()), Desks * DeletedPerDesk);

        // The bin holds exactly its capacity, one entry per erased order, and nothing else.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Deleted"_s), BinCapacity);
        QCOMPARE(count(db, u"SELECT COUNT(DISTINCT HardwareId) FROM Deleted"_s), BinCapacity);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM MainTable WHERE Erased = true"_s), BinCapacity);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Deleted d INNER JOIN MainTable m ON m.Id = d.HardwareId "
                           u"WHERE m.Erased = true"_s),
                 BinCapacity);
        // The bin keeps the latest deletions: of each desk's, the last ones.
        const QList<qint64> kept = ids(db, u"SELECT HardwareId FROM Deleted"_s);
        for (qint64 id : kept)
            QVERIFY(deleted.contains(id));
        for (const DeskLog& log : logs) {
            qsizetype keptHere = 0;
            for (qint64 id : log.deleted)
                keptHere += kept.contains(id) ? 1 : 0;
            for (qsizetype i = 0; i < log.deleted.size(); ++i)
                QCOMPARE(kept.contains(log.deleted[i]), i >= log.deleted.size() - keptHere);
        }
        // The purged orders are gone for good, with everything recorded about them.
        const QList<qint64> remaining = ids(db, u"SELECT Id FROM MainTable ORDER BY Id"_s);
        QCOMPARE(int(remaining.size()), int(written.size()) - (int(deleted.size()) - BinCapacity));
        for (qint64 id : deleted)
            QCOMPARE(remaining.contains(id), kept.contains(id));
        for (const QString& table : {u"Repaired"_s, u"Sended"_s, u"Details"_s, u"Deleted"_s})
            QCOMPARE(
                count(db, u"SELECT COUNT(*) FROM %1 WHERE HardwareId NOT IN (SELECT Id FROM MainTable)"_s.arg(
                              table)),
                0);

        // Every order left has its one repair, and one issue when it was issued.
        QSet<qint64> issued;
        for (const DeskLog& log : logs)
            for (qint64 id : log.issued)
                issued.insert(id);
        for (qint64 id : remaining) {
            QCOMPARE(count(db, u"SELECT COUNT(*) FROM Repaired WHERE HardwareId = %1"_s.arg(id)), 1);
            QCOMPARE(count(db, u"SELECT COUNT(*) FROM Sended WHERE HardwareId = %1"_s.arg(id)),
                     issued.contains(id) ? 1 : 0);
            const int status = count(db, u"SELECT Status FROM MainTable WHERE Id = %1"_s.arg(id));
            QVERIFY(issued.contains(id) ? status == 3 || status == 4 : status == 2);
        }
    }
};

KORVEL_TEST_MAIN(TwoDesksTest)
#include "TwoDesksTest.moc"
