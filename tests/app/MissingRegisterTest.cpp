/*
 * Checks when MissingRegister::atStart allows an empty register to be written and when it offers a
 * spare copy instead. Each case sets up a temporary program folder, usually with whole, truncated
 * or junk files beside the database path, and then calls atStart. The result is judged by the
 * return value, the recorded questions and messages, and the files left on disk. The scripted()
 * record is shared by all cases, so it is cleared before each one, and an expected question needs
 * its answer queued before the call.
 */
#include "app/MissingRegister.h"
#include "app/Maintenance.h"
#include "app/ProgramFolder.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "data/RegisterFileCheck.h"
#include "settings/Settings.h"
#include "tests/app/TempProgram.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;
using korvel::test::TempProgram;

namespace {

// The order count acts as a marker: tests give spares different counts and read them back with
// ordersIn to tell which file was restored.
void makeRegister(const QString& path, int orders)
{
    ProgramFolder::createDatabase(path);
    auto db = Database::openSqlite(path);
    for (int i = 0; i < orders; ++i)
        db->append(u"MainTable"_s, OrderRow()
                                       .getDate(QDate(2026, 3, 5))
                                       .model(u"модель"_s)
                                       .number(u"N"_s)
                                       .complection(u"пульт"_s)
                                       .diagnose(u"не включается"_s)
                                       .docNum(i + 1)
                                       .memo(QString())
                                       .values());
}

int ordersIn(const QString& path)
{
    auto db = Database::openSqlite(path);
    return db->scalar(u"SELECT COUNT(*) FROM MainTable"_s).toInt();
}

// The first part of a register file, as a copy cut short leaves it.
void makeTruncated(const QString& path)
{
    // The whole register is built under a side name, so the path itself only receives the cut
    // copy.
    const QString whole = path + u".whole"_s;
    makeRegister(whole, 40);
    QFile in(whole);
    // A failed QVERIFY in a helper returns from the helper only; the calling test runs on, already
    // marked as failed.
    QVERIFY(in.open(QIODevice::ReadOnly));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The first half keeps the SQLite header, so the file still begins like a database although
    // its end is gone.
    out.write(in.read(in.size() / 2));
    // Closed before removal because Windows refuses to delete a file that is still open.
    in.close();
    QFile::remove(whole);
}

// Sets the modification time outright, so the age order of spares doesn't depend on how fast the
// test writes them.
void touch(const QString& path, const QDateTime& when)
{
    QFile f(path);
    // ReadWrite keeps the contents; WriteOnly alone would truncate the register being dated.
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

class MissingRegisterTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row, so the counts of questions
    // and messages start from zero.
    void init() { scripted().clear(); }

    void firstStartMayWriteAnEmptyRegister()
    {
        TempProgram p(false);
        QVERIFY(MissingRegister::atStart(p.settings(), p.folder));
        QVERIFY(scripted().messages.isEmpty());
        QVERIFY(scripted().questions.isEmpty());
    }

    void aFolderWithSettingsNeverGetsAnEmptyRegister()
    {
        TempProgram p(false);
        // One stored setting is enough to stop this counting as a first start, even with no spare
        // to offer.
        p.settings().set(keys::AutoFilterApply, true);
        QVERIFY(!MissingRegister::atStart(p.settings(), p.folder));
        QVERIFY(scripted().questions.isEmpty());
    }

    void aPresentRegisterIsLeftAlone()
    {
        TempProgram p;
        // A usable spare lies beside the existing register, so the absence of a question shows
        // that the existing one takes precedence.
        makeRegister(Maintenance::spareFilePath(p.folder.defaultDatabasePath()), 2);
        QVERIFY(!MissingRegister::atStart(p.settings(), p.folder));
        QVERIFY(scripted().questions.isEmpty());
    }

    // Whichever spare a stopped compaction or restore left: the start asks, and on "да" the
    // register comes back with its orders; on "нет" nothing is written.
    void aSpareIsOfferedBack_data()
    {
        QTest::addColumn<QString>("spare"); // "old", "bak" or "new"
        QTest::addColumn<bool>("firstStart");
        QTest::addColumn<bool>("answer");
        // Three spares, two kinds of start and two answers give 12 rows, with names such as "old,
        // first start, yes".
        for (const QString& spare : {u"old"_s, u"bak"_s, u"new"_s})
            for (bool firstStart : {false, true})
                for (bool answer : {true, false})
                    QTest::addRow("%s, %s, %s", qPrintable(spare), firstStart ? "first start" : "settings",
                                  answer ? "yes" : "no")
                        << spare << firstStart << answer;
    }
    void aSpareIsOfferedBack()
    {
        QFETCH(QString, spare);
        QFETCH(bool, firstStart);
        QFETCH(bool, answer);
        TempProgram p(false);
        if (!firstStart)
            p.settings().set(keys::AutoFilterApply, true);
        const QString db = p.folder.defaultDatabasePath();
        const QString sparePath = spare == u"old"   ? Maintenance::previousFilePath(db)
                                  : spare == u"bak" ? Maintenance::spareFilePath(db)
                                                    : Maintenance::stagedFilePath(db);
        makeRegister(sparePath, 5);
        scripted().answers.enqueue(answer);

        // False even after a "yes": the result only says whether an empty register may be written,
        // not whether a restore took place.
        QVERIFY(!MissingRegister::atStart(p.settings(), p.folder));
        QCOMPARE(scripted().questions.size(), 1);
        QCOMPARE(scripted().questions[0].caption, u"Внимание"_s);
        // The two-argument arg() fills both places in one pass, so a percent sign inside the first
        // path can't be taken for a placeholder.
        QVERIFY2(scripted().questions[0].text.startsWith(
                     u"Файл базы данных %1 не найден, но рядом с ним лежит его запасная копия %2"_s.arg(
                         QDir::toNativeSeparators(db), QDir::toNativeSeparators(sparePath))),
                 qPrintable(scripted().questions[0].text));
        QVERIFY(scripted().questions[0].text.endsWith(u"Восстановить базу данных из этой копии?"_s));
        // The file must exist after "yes" and must not exist after "no".
        QCOMPARE(QFileInfo::exists(db), answer);
        if (answer) {
            QCOMPARE(ordersIn(db), 5);
            QVERIFY(RegisterFileCheck::inspect(db).sound());
        }
    }

    // The spares are an hour old with 2 orders, a minute old with 3, and just written but
    // truncated. Choosing by age alone would take the truncated one, and ignoring age could take
    // the one with 2, so a count of 3 proves both rules.
    void theNewestSoundSpareIsOffered()
    {
        TempProgram p(false);
        const QString db = p.folder.defaultDatabasePath();
        const QDateTime now = QDateTime::currentDateTime();
        makeRegister(Maintenance::previousFilePath(db), 2);
        touch(Maintenance::previousFilePath(db), now.addSecs(-3600));
        makeRegister(Maintenance::spareFilePath(db), 3);
        touch(Maintenance::spareFilePath(db), now.addSecs(-60));
        makeTruncated(Maintenance::stagedFilePath(db)); // newest, but cut short
        scripted().answers.enqueue(true);

        QVERIFY(!MissingRegister::atStart(p.settings(), p.folder));
        QCOMPARE(scripted().questions.size(), 1);
        QVERIFY(
            scripted().questions[0].text.contains(QDir::toNativeSeparators(Maintenance::spareFilePath(db))));
        QCOMPARE(ordersIn(db), 3);
        // The spare itself stays where it was.
        QCOMPARE(ordersIn(Maintenance::spareFilePath(db)), 3);
    }

    void aSpareBesideTheConfiguredPathIsOffered()
    {
        TempProgram p(false);
        const QString configured = p.path(u"elsewhere/register.dat"_s);
        // SQLite doesn't create missing directories, so the folder has to exist before the spare
        // is written.
        QDir().mkpath(QFileInfo(configured).absolutePath());
        p.settings().set(keys::BasePath, configured);
        makeRegister(Maintenance::spareFilePath(configured), 4);
        scripted().answers.enqueue(true);
        QVERIFY(!MissingRegister::atStart(p.settings(), p.folder));
        QCOMPARE(ordersIn(configured), 4);
        // The restore goes to the configured path and leaves nothing at the default one.
        QVERIFY(!QFileInfo::exists(p.folder.defaultDatabasePath()));
    }

    void onlyHalfWrittenSparesAreNamedAndNothingIsWritten()
    {
        TempProgram p(false);
        const QString db = p.folder.defaultDatabasePath();
        makeTruncated(Maintenance::stagedFilePath(db));
        QFile junk(Maintenance::previousFilePath(db));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a database");
        // Closing flushes the text to disk before atStart examines the file.
        junk.close();

        // With no settings and no spares this would return true; the damaged files alone turn it
        // to false.
        QVERIFY(!MissingRegister::atStart(p.settings(), p.folder)); // a first start, all the same
        QVERIFY(scripted().questions.isEmpty());
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(scripted().messages[0].warning);
        const QString text = scripted().messages[0].text;
        QVERIFY2(text.startsWith(u"Файл базы данных %1 не найден."_s.arg(QDir::toNativeSeparators(db))),
                 qPrintable(text));
        QVERIFY(text.contains(QDir::toNativeSeparators(Maintenance::stagedFilePath(db))));
        QVERIFY(text.contains(QDir::toNativeSeparators(Maintenance::previousFilePath(db))));
        QVERIFY(text.contains(u"Новая пустая база данных не создана"_s));
        QVERIFY(!QFileInfo::exists(db));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output is included below it to supply
// its meta-object code.
KORVEL_TEST_MAIN(MissingRegisterTest)
#include "MissingRegisterTest.moc"
