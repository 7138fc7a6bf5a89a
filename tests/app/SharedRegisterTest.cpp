// Two programs on one register file: this one runs the upkeep while a second process
// writes intakes through the program's own intake routine, and a desk finds its file
// replaced by another program's restore.

#include "app/MainTableController.h"
#include "app/MainWindow.h"
#include "app/Maintenance.h"
#include "app/ProgramFolder.h"
#include "core/Exception.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "data/RegisterFileCheck.h"
#include "register/MainTableModel.h"
#include "register/SampleRegister.h"
#include "register/gui/MainGrid.h"
#include "register/intake/Intake.h"
#include "settings/Settings.h"
#include "tests/app/TempProgram.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;
using korvel::test::TempProgram;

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

qint64 addOrder(Database& db, int docNum)
{
    return db.append(u"MainTable"_s,
                     OrderRow().model(u"модель"_s).number(u"N-1"_s).docNum(docNum).memo(QString()).values());
}

const QString Replaced =
    u"Файл базы данных %1 заменён другой программой (например, восстановлен из резервной копии на "
    u"другом рабочем месте).\nВ прежний файл программа больше ничего не записывает и открывает новый; "
    u"то, что не удалось сохранить после замены, повторите."_s;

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

    // Another program restores a copy in place of the register a desk has open. The desk's
    // writes never reach the file no longer under the name; it tells the desk and opens the
    // new file, at once, or once the dialog open at the time is closed.
    void deskFindsItsRegisterReplaced_data()
    {
        QTest::addColumn<bool>("dialogOpen");
        QTest::newRow("nothing open") << false;
        QTest::newRow("a dialog open") << true;
    }
    void deskFindsItsRegisterReplaced()
    {
        QFETCH(bool, dialogOpen);
        TempProgram program;
        const QString database = program.folder.defaultDatabasePath();
        const QString copy = program.path(u"copy.kvb"_s);
        ProgramFolder::createDatabase(copy);
        {
            auto db = Database::openSqlite(copy);
            for (int i = 1; i <= 3; ++i)
                addOrder(*db, 100 + i);
        }
        MainWindow w(program.folder);
        QVERIFY(w.start());
        w.show();
        addOrder(w.database(), 1);
        w.refreshMainTable();
        QDialog dialog(&w);
        if (dialogOpen) {
            dialog.setModal(true);
            dialog.show();
            QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
        }

        QProcess other;
        const QTemporaryDir otherFolder;
        other.start(QStringLiteral(MAINTENANCE_CHILD),
                    {u"restore"_s, database, otherFolder.filePath(u"korvel2.ini"_s), copy, u"0"_s});
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitCode(), 0);
        // Before the desk has looked: SQLite writes nothing into the file it still has open.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, addOrder(w.database(), 2));

        QTRY_COMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text, Replaced.arg(QDir::toNativeSeparators(database)));
        QCOMPARE(scripted().messages[0].caption, u"Внимание"_s);
        QVERIFY(scripted().messages[0].warning);
        if (dialogOpen) {
            QTest::qWait(600);
            QCOMPARE(w.database().scalar(u"SELECT COUNT(*) FROM MainTable"_s).toInt(), 1);
            dialog.close();
        }
        QTRY_COMPARE(w.database().scalar(u"SELECT COUNT(*) FROM MainTable"_s).toInt(), 3);
        QTRY_COMPARE(w.mainTable()->grid()->model()->rowCount(), 3);
        QVERIFY(w.isEnabled());

        // The desk's next intake lands in the new file.
        IntakeOrder order;
        order.intakeDate = QDate::currentDate();
        order.model = u"модель"_s;
        order.clientName = u"Петров"_s;
        QCOMPARE(Intake(w.database(), w.settings()).write(order, 501).outcome, IntakeOutcome::Ok);
        QCOMPARE(receiptNumbersIn(database), (QSet<int>{101, 102, 103, 501}));
        QCOMPARE(scripted().messages.size(), 1);
    }

    // A register moved away by another program: the desk is told, and no empty register takes
    // its place.
    void deskFindsItsRegisterGone()
    {
        TempProgram program;
        const QString database = program.folder.defaultDatabasePath();
        MainWindow w(program.folder);
        QVERIFY(w.start());
        w.show();
        addOrder(w.database(), 1);
        QVERIFY(QFile::rename(database, program.path(u"elsewhere.dat"_s)));
        QTRY_COMPARE(scripted().messages.size(), 1);
        QCOMPARE(
            scripted().messages[0].text,
            u"Файл базы данных %1 перемещён или удалён другой программой.\nПока он не вернётся на "
            u"место, записать что-либо в базу данных не удастся."_s.arg(QDir::toNativeSeparators(database)));
        QVERIFY(scripted().messages[0].warning);
        QTest::qWait(600);
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(!QFileInfo::exists(database));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, addOrder(w.database(), 2));
        // Back in its place, the same file: the desk goes on with it.
        QVERIFY(QFile::rename(program.path(u"elsewhere.dat"_s), database));
        QTest::qWait(600);
        addOrder(w.database(), 3);
        QCOMPARE(receiptNumbersIn(database), (QSet<int>{1, 3}));
        QCOMPARE(scripted().messages.size(), 1);
    }
};

KORVEL_TEST_MAIN(SharedRegisterTest)
#include "SharedRegisterTest.moc"
