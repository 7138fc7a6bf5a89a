#include "app/Maintenance.h"
#include "app/ProgramFolder.h"
#include "core/Exception.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "data/RegisterFileCheck.h"
#include "settings/Settings.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;

namespace {

// A register file holding the given number of orders, each with a part, and as many again
// deleted, so that compaction has pages to give back.
void makeRegister(const QString& path, int orders)
{
    ProgramFolder::createDatabase(path);
    auto db = Database::openSqlite(path);
    db->transaction([&] {
        for (int i = 0; i < orders * 2; ++i) {
            const qint64 id = db->append(u"MainTable"_s, OrderRow()
                                                             .getDate(QDate(2026, 3, 5))
                                                             .model(u"модель"_s)
                                                             .number(u"N-%1"_s.arg(i))
                                                             .complection(u"пульт"_s)
                                                             .diagnose(QString(300, u'ж'))
                                                             .docNum(i + 1)
                                                             .memo(QString())
                                                             .values());
            db->append(u"Details"_s, {id, QString(500, u'д'), 10.0});
        }
    });
    db->exec(u"DELETE FROM MainTable WHERE Id > %1"_s.arg(orders));
}

int ordersIn(const QString& path)
{
    ConnectionParams p;
    p.path = path;
    // Read-only, so that counting cannot change the file whose state after the kill is being
    // judged.
    p.readOnly = true;
    Database db(p);
    db.open();
    return db.scalar(u"SELECT COUNT(*) FROM MainTable"_s).toInt();
}

struct Scene
{
    // Declared first because the paths below are built from it in declaration order; backups must
    // likewise precede todays. The folder and its files go when the scene is destroyed.
    QTemporaryDir dir;
    QString database = dir.filePath(u"korvel2.dat"_s);
    QString settings = dir.filePath(u"korvel2.ini"_s);
    QString copy = dir.filePath(u"copy.kvb"_s);
    QString backups = dir.filePath(u"copies"_s);
    // The date must match the one fixed in the child program and in the repeated backup, or the
    // checks would look at a file that no backup touches.
    QString todays = Maintenance::backupFilePath(backups, QDate(2026, 2, 1));
};

// The counts must stay different from one another: they are the only sign of which register stands
// under a name. After a restore, 7 means the old data and 3 the copy's.
enum : int
{
    RegisterOrders = 7,
    CopyOrders = 3,
    EarlierBackupOrders = 1,
};

void prepare(const Scene& s)
{
    makeRegister(s.database, RegisterOrders);
    Settings(s.settings).set(keys::BackupDir, s.backups);
    makeRegister(s.copy, CopyOrders);
    QDir().mkpath(s.backups);
    makeRegister(s.todays, EarlierBackupOrders);
}

// What the next start does first: open the register for writing, which rolls back what a
// compaction stopped halfway wrote, from the journal beside the file.
void openAsTheNextStart(const QString& path)
{
    Database::openSqlite(path)->scalar(u"SELECT COUNT(*) FROM SchemaInfo"_s);
}

// The line "steps=N" the child prints when the operation ends.
QString stepsLine(const QByteArray& output)
{
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("steps="))
            return QString::fromLatin1(line);
    return {};
}

// Whether SQLite's journal beside the register holds pages to roll back: it begins with the
// journal's magic number (a journal left empty or zeroed is ignored by SQLite).
bool journalToRollBack(const QString& database)
{
    QFile journal(database + u"-journal"_s);
    return journal.open(QIODevice::ReadOnly) && journal.read(8) == QByteArray::fromHex("d9d505f920a163d7");
}

// After a kill: a complete register under its name, holding the old data or the new, and
// the day's backup the earlier one or the new one, never gone or half made.
void checkAfterKill(const Scene& s, const QString& op, const QString& at)
{
    openAsTheNextStart(s.database);
    const RegisterFileCheck::Result check = RegisterFileCheck::inspect(s.database);
    QVERIFY2(check.sound(), qPrintable(at + u": "_s + RegisterFileCheck::describe(check)));
    const int orders = ordersIn(s.database);
    if (op == u"restore")
        QVERIFY2(orders == RegisterOrders || orders == CopyOrders, qPrintable(at));
    else
        QVERIFY2(orders == RegisterOrders, qPrintable(at));
    QVERIFY2(RegisterFileCheck::inspect(s.todays).sound(), qPrintable(at));
    const int backedUp = ordersIn(s.todays);
    if (op == u"backup")
        QVERIFY2(backedUp == EarlierBackupOrders || backedUp == RegisterOrders, qPrintable(at));
    else
        QVERIFY2(backedUp == EarlierBackupOrders, qPrintable(at));
}

// Compacts a copy of original in a child, killed killAfterMs after it began rewriting the file
// (never when negative); took: how long it ran from there.
void compactAndKill(const QString& original, const Scene& s, int killAfterMs, qint64& took)
{
    QFile::remove(s.database);
    QVERIFY(QFile::copy(original, s.database));
    QProcess child;
    QByteArray output;
    child.start(QStringLiteral(MAINTENANCE_CHILD), {u"compact"_s, s.database, s.settings, s.copy, u"0"_s});
    QVERIFY(child.waitForStarted());
    while (!output.contains("at compact-opened") && child.waitForReadyRead(20000))
        output += child.readAllStandardOutput();
    QVERIFY(output.contains("at compact-opened"));
    QElapsedTimer clock;
    clock.start();
    if (killAfterMs >= 0 && !child.waitForFinished(killAfterMs))
        child.kill();
    // A child that ended before its kill has finished already.
    QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(60000));
    took = clock.elapsed();
}

} // namespace

class MaintenanceKillTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { scripted().clear(); }

    // The child is killed at step 1, 2, ... of the operation until a run goes through; after
    // every kill a complete register stands under its name, and the operation runs again.
    void killAtEveryStep_data()
    {
        QTest::addColumn<QString>("op");
        QTest::newRow("backup") << u"backup"_s;
        QTest::newRow("restore") << u"restore"_s;
        QTest::newRow("compact") << u"compact"_s;
    }
    void killAtEveryStep()
    {
        QFETCH(QString, op);
        int kills = 0;
        for (int killAt = 1;; ++killAt) {
            QVERIFY2(killAt < 100, "the operation never ends");
            Scene s;
            prepare(s);

            QProcess child;
            child.start(QStringLiteral(MAINTENANCE_CHILD),
                        {op, s.database, s.settings, s.copy, QString::number(killAt)});
            QVERIFY(child.waitForFinished(60000));
            const bool killed = child.exitStatus() == QProcess::CrashExit;
            if (!killed) {
                QCOMPARE(child.exitCode(), 0);
                QCOMPARE(stepsLine(child.readAllStandardOutput()), u"steps=%1"_s.arg(killAt - 1));
            } else {
                ++kills;
            }
            checkAfterKill(s, op, u"%1, killed at step %2"_s.arg(op).arg(killAt));
            if (QTest::currentTestFailed())
                return;
            const int orders = ordersIn(s.database);
            const int backedUp = ordersIn(s.todays);
            if (!killed) {
                if (op == u"backup")
                    QCOMPARE(backedUp, int(RegisterOrders));
                if (op == u"restore")
                    QCOMPARE(orders, int(CopyOrders));
                qInfo("%s: %d kills, each left a complete register", qPrintable(op), kills);
                // Compaction is one step of SQLite's own (see killedWhileCompacting).
                QVERIFY(kills >= (op == u"compact" ? 2 : 3));
                return;
            }

            // What the killed run left behind does not keep the operation from running again.
            ConnectionParams params;
            params.path = s.database;
            Database db(params);
            Settings settings(s.settings);
            Maintenance m(db, settings);
            if (op == u"backup") {
                db.open();
                QVERIFY(m.makeBackup(false, QDate(2026, 2, 1)));
                QCOMPARE(ordersIn(s.todays), int(RegisterOrders));
            } else if (op == u"restore") {
                db.open();
                QCOMPARE(m.restoreFrom(s.copy), Maintenance::RestoreResult::Restored);
                QCOMPARE(ordersIn(s.database), int(CopyOrders));
            } else {
                QVERIFY(m.compactDatabaseFile(false));
                QCOMPARE(ordersIn(s.database), int(RegisterOrders));
            }
            QVERIFY(RegisterFileCheck::inspect(s.database).sound());
            scripted().clear();
        }
    }

    // Killed at moments spread over the in-place rewrite of a register large enough for it to
    // take a while, until a few kills have come while the file itself was being rewritten:
    // every time the next start finds the register whole, as before.
    void killedWhileCompacting()
    {
        enum : int
        {
            Orders = 6000,
            Spread = 24, // kills per pass over the run
            MostKills = 96,
            HalfwayWanted = 3,
        };
        const QTemporaryDir source;
        const QString original = source.filePath(u"korvel2.dat"_s);
        makeRegister(original, Orders);
        Scene whole;
        qint64 takes = 0;
        compactAndKill(original, whole, -1, takes);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ordersIn(whole.database), int(Orders));
        int kills = 0;
        int halfway = 0;
        while (halfway < HalfwayWanted && kills < MostKills) {
            // Over the run in a scattered order: 0, 7, 14, 21, 4, ... of Spread parts.
            const int delay = int(takes * ((kills * 7) % Spread) / Spread);
            Scene s;
            qint64 ran = 0;
            compactAndKill(original, s, delay, ran);
            if (QTest::currentTestFailed())
                return;
            ++kills;
            if (journalToRollBack(s.database))
                ++halfway;
            openAsTheNextStart(s.database);
            const QString at = u"killed %1 of %2 ms into the compaction"_s.arg(delay).arg(takes);
            const RegisterFileCheck::Result check = RegisterFileCheck::inspect(s.database);
            QVERIFY2(check.sound(), qPrintable(at + u": "_s + RegisterFileCheck::describe(check)));
            QVERIFY2(ordersIn(s.database) == Orders, qPrintable(at));
            QVERIFY2(!journalToRollBack(s.database), qPrintable(at));
        }
        qInfo("compaction took %lld ms; of %d kills, %d came while the file was rewritten (a journal to roll "
              "back), each left the register whole",
              takes, kills, halfway);
        QCOMPARE(int(halfway), int(HalfwayWanted));
    }

    // Killed at moments spread over the run, inside SQLite's own writing too.
    void killAtChosenMoments_data() { killAtEveryStep_data(); }
    void killAtChosenMoments()
    {
        QFETCH(QString, op);
        int kills = 0;
        for (int delay = 0; delay <= 200; delay += 8) {
            Scene s;
            prepare(s);
            QProcess child;
            // KILL_AT 0 never equals the step count, which starts at 1, so only the timer below
            // can stop the child.
            child.start(QStringLiteral(MAINTENANCE_CHILD), {op, s.database, s.settings, s.copy, u"0"_s});
            QVERIFY(child.waitForStarted());
            if (!child.waitForFinished(delay)) {
                child.kill();
                QVERIFY(child.waitForFinished(60000));
            }
            // Judged by how the child ended, not by whether kill() was called, since it may finish
            // by itself just before the signal arrives.
            if (child.exitStatus() == QProcess::CrashExit)
                ++kills;
            else
                QCOMPARE(child.exitCode(), 0);
            checkAfterKill(s, op, u"%1, killed after %2 ms"_s.arg(op).arg(delay));
            if (QTest::currentTestFailed())
                return;
        }
        // The number of kills depends on the machine's speed, so it is reported and not checked.
        qInfo("%s: %d timed kills, each left a complete register", qPrintable(op), kills);
    }
};

KORVEL_TEST_MAIN(MaintenanceKillTest)
#include "MaintenanceKillTest.moc"
