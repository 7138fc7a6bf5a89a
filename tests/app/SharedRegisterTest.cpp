// Two programs on one register file: this one runs the upkeep while a second process
// writes intakes through the program's own intake routine.

#include "app/Maintenance.h"
#include "app/ProgramFolder.h"
#include "data/Database.h"
#include "data/RegisterFileCheck.h"
#include "register/SampleRegister.h"
#include "settings/Settings.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;

namespace {

// A register with a few hundred orders and as many deleted, so compaction has pages to give back.
void makeRegister(const QString& path)
{
    ProgramFolder::createDatabase(path);
    auto db = Database::openSqlite(path);
    SampleRegister::fill(*db, 600);
    db->exec(u"DELETE FROM Details WHERE HardwareId % 2 = 0"_s);
    db->exec(u"DELETE FROM MainTable WHERE Id % 2 = 0"_s);
}

// What the other program was told of each of its intakes, by receipt number.
struct Told
{
    QList<int> saved;
    QStringList failed;
    QList<int> savedAfter;
    QStringList failedAfter;
};

Told readTold(const QByteArray& output)
{
    Told told;
    for (const QByteArray& raw : output.split('\n')) {
        QString line = QString::fromUtf8(raw);
        const bool after = line.startsWith(u"after "_s);
        if (after)
            line = line.mid(6);
        if (line.startsWith(u"saved "_s))
            (after ? told.savedAfter : told.saved) << line.mid(6).toInt();
        else if (line.startsWith(u"failed "_s))
            (after ? told.failedAfter : told.failed) << line.mid(7);
    }
    return told;
}

QSet<int> receiptNumbersIn(const QString& path)
{
    auto db = Database::openSqlite(path);
    QSet<int> numbers;
    QSqlQuery q = db->query(u"SELECT DocNum FROM MainTable"_s);
    while (q.next())
        numbers.insert(q.value(0).toInt());
    return numbers;
}

} // namespace

class SharedRegisterTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { scripted().clear(); }

    // Every intake the other program was told was saved is in the register afterwards, and
    // its writes after the compactions go through.
    void compactionWhileAnotherProgramWrites()
    {
        QTemporaryDir dir;
        const QString database = dir.filePath(u"korvel2.dat"_s);
        const QString stop = dir.filePath(u"stop"_s);
        makeRegister(database);

        QProcess other;
        QByteArray output;
        connect(&other, &QProcess::readyReadStandardOutput, this,
                [&] { output += other.readAllStandardOutput(); });
        other.start(QStringLiteral(INTAKE_CHILD), {database, stop, u"100000"_s});
        QVERIFY(other.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(readTold(output).saved.size() >= 5, 20000);

        ConnectionParams p;
        p.path = database;
        Database db(p); // closed, as the command and the exit leave it
        Settings settings(dir.filePath(u"korvel2.ini"_s));
        Maintenance m(db, settings);
        const qint64 before = QFileInfo(database).size();
        const int savedBefore = int(readTold(output).saved.size());
        int compacted = 0;
        for (int i = 0; i < 6; ++i) {
            compacted += m.compactDatabaseFile(i % 2 == 0) ? 1 : 0;
            QTest::qWait(40);
        }
        QCoreApplication::processEvents();
        const int savedDuring = int(readTold(output).saved.size()) - savedBefore;
        QVERIFY(compacted > 0);
        QVERIFY2(QFileInfo(database).size() < before, "the first compaction gave pages back");

        QFile(stop).open(QIODevice::WriteOnly);
        QVERIFY(other.waitForFinished(60000));
        output += other.readAllStandardOutput();
        QCOMPARE(other.exitCode(), 0);
        const Told told = readTold(output);
        qInfo("%d of 6 compactions ran; the other program: %d intakes saved, %d failed, %d saved while "
              "the compactions ran",
              compacted, int(told.saved.size()), int(told.failed.size()), savedDuring);
        QVERIFY(savedDuring > 0);

        QVERIFY(RegisterFileCheck::inspect(database).sound());
        const QSet<int> present = receiptNumbersIn(database);
        QStringList lost;
        for (int n : told.saved + told.savedAfter)
            if (!present.contains(n))
                lost << QString::number(n);
        QVERIFY2(lost.isEmpty(), qPrintable(u"saved but missing: "_s + lost.join(u", "_s)));
        QVERIFY2(told.failedAfter.isEmpty(), qPrintable(told.failedAfter.join(u"\n"_s)));
        QCOMPARE(told.savedAfter.size(), 3);
    }
};

KORVEL_TEST_MAIN(SharedRegisterTest)
#include "SharedRegisterTest.moc"
