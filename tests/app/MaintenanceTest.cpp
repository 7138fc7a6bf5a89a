/*
 * Runs Maintenance against throwaway registers and checks its backups, scheduled backups,
 * restores, compaction and purging of the bin, on SQLite and, where a server is configured, on
 * PostgreSQL. Helpers build orders with a known number of rows, so that a later count tells which
 * state of the register survived. The tests share a work folder, a settings object and the
 * scripted interaction, which supplies file names to dialogs and records each message; init()
 * renews these before every test and data row. A test therefore queues its answers first, runs one
 * operation, then reads the return value, the message, the files and the rows.
 */
#include "app/Maintenance.h"
#include "app/ProgramFolder.h"
#include "core/Exception.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "data/Schema.h"
#include "settings/Settings.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;
using korvel::test::TestDatabase;

namespace {

// The erased flag only marks the row in MainTable; it puts nothing in the Deleted queue, which is
// why addFullOrder adds that row itself. Receipt numbers are held unique by an index, so callers
// pass a different docNum for each order in one register. The id of the new row is returned, as
// the other tables refer to the order by it.
qint64 addOrder(Database& db, int docNum, bool erased)
{
    return db.append(u"MainTable"_s, OrderRow()
                                         .status(2)
                                         .getDate(QDate(2026, 3, 5))
                                         .model(u"модель"_s)
                                         .number(u"N-1"_s)
                                         .complection(u"пульт"_s)
                                         .diagnose(u"не включается"_s)
                                         .erased(erased)
                                         .docNum(docNum)
                                         .memo(QString())
                                         .values());
}

// An order with a repair, an issue and two parts, as a real one would have.
qint64 addFullOrder(Database& db, int docNum, bool inBin)
{
    // The order goes in first because its new id is the HardwareId of the rows that follow. Tests
    // rely on the exact yield: one row in MainTable, one in Repaired, one in Sended and two in
    // Details, so two full orders are expected to show as 4 parts.
    const qint64 id = addOrder(db, docNum, inBin);
    db.append(u"Repaired"_s, {id, QDate(2026, 3, 6), 500.0, u"замена конденсатора"_s});
    db.append(u"Sended"_s, {id, QDate(2026, 3, 7), QDate(2026, 9, 7)});
    db.append(u"Details"_s, {id, u"конденсатор"_s, 20.0});
    db.append(u"Details"_s, {id, u"предохранитель"_s, 5.0});
    // An order in the bin needs both the Erased flag, set above, and a row here: purging works
    // through Deleted, not through the flag.
    if (inBin)
        db.append(u"Deleted"_s, {id});
    return id;
}

// Counts on the connection it is given, so after a restore or a failed one the call also shows
// that the register's own connection still works and reads the file now in place.
int count(const Database& db, const QString& sql)
{
    return db.scalar(sql).toInt();
}

// Opens a separate connection to the file, so it sees committed rows only and can look into a
// backup copy without touching the connection of the register under test.
int ordersIn(const QString& path)
{
    auto db = Database::openSqlite(path);
    return count(*db, u"SELECT COUNT(*) FROM MainTable"_s);
}

// Turns a new register back into what an older schema version left behind: without the
// tables and grid columns later versions brought, its indexes in place of the ones that
// replaced them, and the version number.
void makeVersion(Database& db, int version)
{
    // A table is dropped when it came after the wanted version: for version 1, one with since 2
    // goes and one with since 1 stays. Tables go before the indexes are compared, since dropping a
    // table takes its indexes along.
    for (const TableDef& t : Schema::tables())
        if (t.since > version)
            db.exec(u"DROP TABLE "_s + t.name);
    for (const CaptionDef& c : Schema::captions())
        if (c.since > version)
            db.exec(u"DELETE FROM Captions WHERE FieldName = ?"_s, {c.fieldName});
    // Index names the wanted version has, in lower case because SQL ignores the case of plain
    // names while QStringList::contains does not. The same is done for today's names below, and
    // the two lists are compared by name alone.
    QStringList then;
    for (const SchemaObject& o : Schema::objects(db.dialect(), version))
        if (o.type == u"index")
            then << o.name.toLower();
    QStringList now;
    for (const SchemaObject& o : Schema::objects(db.dialect()))
        if (o.type == u"index")
            now << o.name.toLower();
    for (const QString& name : std::as_const(now))
        if (!then.contains(name))
            db.exec(u"DROP INDEX IF EXISTS "_s + name); // gone with its table, perhaps
    // Only indexes that today's schema no longer has are created; one found in both lists is
    // already there, and creating it again would fail.
    for (const SchemaObject& o : Schema::objects(db.dialect(), version))
        if (o.type == u"index" && !now.contains(o.name.toLower()))
            db.exec(o.sql);
    // The version number goes last, once tables, captions and indexes have the shape it stands
    // for; an upgrade decides by this number what still has to be added.
    db.exec(u"UPDATE SchemaInfo SET Version = %1"_s.arg(version));
}

// One order, and the pages that many parts of another took before they were deleted: a
// register that compaction makes smaller.
void leaveEmptyPages(Database& db, int parts)
{
    // The parts are hung on keep + 1, an id no order has, so they can be deleted together without
    // touching the two parts of the kept order. Each description is 200 Cyrillic letters, 400
    // bytes in UTF-8, so 3000 parts fill more than a megabyte that the delete then leaves empty.
    const qint64 keep = addFullOrder(db, 1, false);
    // One transaction for the whole loop: without it each row would be committed by itself, which
    // with thousands of rows makes the test very slow.
    db.transaction([&] {
        for (int i = 0; i < parts; ++i)
            db.append(u"Details"_s, {keep + 1, QString(200, u'ж'), 1.0});
    });
    // Deleting rows does not shrink a SQLite file; the pages only become free inside it. After
    // this, Details holds exactly 2 rows, the number the compaction tests look for.
    db.exec(u"DELETE FROM Details WHERE HardwareId="_s + QString::number(keep + 1));
}

// Reads the whole file for a byte by byte comparison before and after an operation. A file that
// cannot be opened reads as empty.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Overwrites a page of a SQLite file (numbered from 1), as a failing disk leaves it.
void damagePage(const QString& path, int page)
{
    // 4096 bytes is SQLite's default page size. Pages count from 1 and offsets from 0, so page 3
    // starts at (3 - 1) * 4096 = 8192.
    const qint64 size = 4096;
    QFile f(path);
    // ReadWrite keeps the rest of the file; WriteOnly alone would empty it. A failing QVERIFY
    // returns from this helper only and marks the test as failed, while the caller carries on.
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek((page - 1) * size));
    f.write(QByteArray(int(size), '\x5a'));
}

// Lists the visible files of the folder whatever their suffix, so a temporary file left beside a
// backup would show up in the comparison too. A folder that does not exist gives an empty list.
QStringList kvbFiles(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files);
}

} // namespace

class MaintenanceTest : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole run and is removed with the test object. Files made in it
    // outlive a single test, so a test that uses QFile::copy to a fixed name removes the old
    // target first: copy refuses to overwrite.
    QTemporaryDir m_work;
    // Held by pointer so that init() can replace it with an object that has read a fresh, missing
    // settings file.
    std::unique_ptr<Settings> m_settings;
    // Only a path: init() makes sure the folder is gone, and the tests do not create it, so a
    // successful backup also shows that a missing folder is no obstacle.
    QString m_backups;

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the messages, settings or copies of the one before.
    void init()
    {
        scripted().clear();
        // The file has to go before Settings is constructed, or the new object would start from
        // the values the last test stored instead of the defaults.
        QFile::remove(m_work.filePath(u"korvel2.ini"_s));
        m_settings = std::make_unique<Settings>(m_work.filePath(u"korvel2.ini"_s));
        // The path is made of the function name and the data tag run together: the row "at exit
        // only" of scheduledBackupAtStart gets "copies-scheduledBackupAtStartat exit only". A test
        // without data has a null tag, which adds nothing.
        m_backups = m_work.filePath(u"copies-%1"_s.arg(QString::fromLatin1(QTest::currentTestFunction())) +
                                    QString::fromLatin1(QTest::currentDataTag()));
        QDir(m_backups).removeRecursively();
    }

    void backupFileName_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("name");
        // Month and day are written as plain numbers: 5 March 2007 becomes 2007_3_5, not
        // 2007_03_05. The name is how a day's copy is found again, so a changed format would no
        // longer match the copies already in a folder.
        QTest::newRow("no leading zeros") << QDate(2007, 3, 5) << u"2007_3_5.kvb"_s;
        QTest::newRow("two-digit month and day") << QDate(2026, 12, 15) << u"2026_12_15.kvb"_s;
    }
    void backupFileName()
    {
        QFETCH(QDate, day);
        QFETCH(QString, name);
        QCOMPARE(Maintenance::backupFilePath(u"/srv/copies"_s, day), u"/srv/copies/"_s + name);
        // A folder given with a trailing slash leads to the same path, without a doubled
        // separator.
        QCOMPARE(Maintenance::backupFilePath(u"/srv/copies/"_s, day), u"/srv/copies/"_s + name);
    }

    void spareFile()
    {
        QCOMPARE(Maintenance::spareFilePath(u"/data/korvel2.dat"_s), u"/data/korvel2.bak"_s);
        // Only the last suffix is exchanged for "bak"; the earlier dot belongs to the name, so
        // "my.register.dat" does not become "my.bak".
        QCOMPARE(Maintenance::spareFilePath(u"/data/my.register.dat"_s), u"/data/my.register.bak"_s);
    }

    // The fresh settings name no backup folder. The operation has to return false and say so once,
    // as a warning, rather than write the copy to some place of its own choosing.
    void backupRefusedWithoutFolder()
    {
        TestDatabase t;
        Maintenance m(t.db(), *m_settings);
        QVERIFY(!m.makeBackup(true));
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text, u"Не задан каталог для резервных копий базы данных программы.\n"
                                              u"Создание резервной копии не возможно."_s);
        QCOMPARE(scripted().messages[0].caption, u"Внимание"_s);
        QVERIFY(scripted().messages[0].warning);
    }

    // The file name depends on the day alone, so the second backup replaces the first. The copy
    // holds 1 order after the first call and 2 after the second, and the folder listing shows that
    // no second or temporary file remains.
    void twoBackupsOnOneDayLeaveTheLaterCopy()
    {
        TestDatabase t;
        m_settings->set(keys::BackupDir, m_backups);
        Maintenance m(t.db(), *m_settings);
        const QDate day(2026, 12, 15);
        addOrder(t.db(), 1, false);
        QVERIFY(m.makeBackup(true, day));
        const QString copy = Maintenance::backupFilePath(m_backups, day);
        QCOMPARE(ordersIn(copy), 1);
        addOrder(t.db(), 2, false);
        // The first argument asks for a confirmation on success; with false the second backup adds
        // no message, and the count below stays at 1.
        QVERIFY(m.makeBackup(false, day));
        QCOMPARE(kvbFiles(m_backups), QStringList{u"2026_12_15.kvb"_s});
        QCOMPARE(ordersIn(copy), 2);
        // Confirmed the first time only.
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text,
                 u"Резервная копия базы данных программы успешно создана как\n"_s +
                     QDir::toNativeSeparators(copy));
        QVERIFY(!scripted().messages[0].warning);
        // A backup of a file register is a register file itself, which is what a later restore
        // checks for.
        QVERIFY(Maintenance::isRegisterDatabase(copy));
    }

    void backupWhileAnotherDeskWrites()
    {
        TestDatabase t;
        addOrder(t.db(), 1, false);
        m_settings->set(keys::BackupDir, m_backups);
        // Another connection holds a write transaction open: its row must not reach the copy.
        Database other(t.db().params());
        other.open();
        // Begun on the raw handle because Database::transaction runs a callback from start to end,
        // while this transaction has to stay open during the whole backup.
        QVERIFY(other.handle().transaction());
        addOrder(other, 2, false);
        Maintenance m(t.db(), *m_settings);
        // The backup must neither fail on the other connection's write lock nor pick up its
        // pending row: the register then holds 1 committed order and 1 uncommitted, and the copy
        // is expected to have 1.
        QVERIFY(m.makeBackup(false, QDate(2026, 1, 2)));
        other.handle().rollback();
        QCOMPARE(ordersIn(Maintenance::backupFilePath(m_backups, QDate(2026, 1, 2))), 1);
    }

    void backupWithClosedConnection()
    {
        // At exit the connection is closed already; the copy opens one of its own.
        TestDatabase t;
        addOrder(t.db(), 1, false);
        t.db().close();
        m_settings->set(keys::BackupDir, m_backups);
        Maintenance m(t.db(), *m_settings);
        QVERIFY(m.makeBackup(false, QDate(2026, 1, 2)));
        QCOMPARE(ordersIn(Maintenance::backupFilePath(m_backups, QDate(2026, 1, 2))), 1);
        // The backup must not leave the register's connection open behind it: at exit nobody would
        // close it again.
        QVERIFY(!t.db().isOpen());
    }

    void failedBackupIsReportedNotConfirmed()
    {
        TestDatabase t;
        // A folder that cannot exist: its parent is a file.
        QFile blocker(m_work.filePath(u"blocker"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // With "blocker" being a plain file, "blocker/copies" cannot be created on any platform,
        // and this needs no change of permissions, which an administrator account would ignore.
        m_settings->set(keys::BackupDir, blocker.fileName() + u"/copies"_s);
        Maintenance m(t.db(), *m_settings);
        QVERIFY(!m.makeBackup(true));
        QCOMPARE(scripted().messages.size(), 1);
        // Only the fixed first line is compared, since the reason that follows it depends on the
        // system.
        QVERIFY(
            scripted().messages[0].text.startsWith(u"Резервная копия базы данных программы не создана.\n"_s));
        QVERIFY(scripted().messages[0].warning);
    }

    // Each row gives the settings at program start and what must come of them: whether a copy is
    // made and which next date is stored. Schedules 1, 2 and 3 mean a day, a week and a month, 4
    // means at exit, and 0 leaves the interval to AutomateDate.
    void scheduledBackupAtStart_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("schedule");
        QTest::addColumn<int>("step"); // AutomateDate, acted on only without a schedule
        QTest::addColumn<int>("nextDateOffset");
        QTest::addColumn<bool>("backedUp");
        QTest::addColumn<QDate>("nextDate");
        const QDate jan31(2026, 1, 31);
        QTest::newRow("daily, a day on") << jan31 << true << 1 << 2 << 0 << true << QDate(2026, 2, 1);
        QTest::newRow("weekly, a week on") << jan31 << true << 2 << 2 << 0 << true << QDate(2026, 2, 7);
        // A month on from the 31st is cut to the last day the next month has: 28 February in 2026,
        // 29 February in the leap year 2028, 30 April after 31 March. The date never spills over
        // into the month after.
        QTest::newRow("monthly from the 31st") << jan31 << true << 3 << 2 << 0 << true << QDate(2026, 2, 28);
        QTest::newRow("monthly, leap year")
            << QDate(2028, 1, 31) << true << 3 << 1 << 0 << true << QDate(2028, 2, 29);
        QTest::newRow("monthly, a long month")
            << QDate(2026, 3, 31) << true << 3 << 2 << 0 << true << QDate(2026, 4, 30);
        // Without a schedule the step decides, and step 3 is a year: 31 January 2026 leads to 31
        // January 2027. The rows with a schedule carry a step as well, to show that it is ignored
        // there.
        QTest::newRow("no schedule, a year on") << jan31 << true << 0 << 3 << 0 << true << QDate(2027, 1, 31);
        // A step outside the known ones still makes the backup but moves the date by nothing, so
        // the stored date stays at today.
        QTest::newRow("no schedule, unknown step") << jan31 << true << 0 << 7 << 0 << true << jan31;
        // The next date lies three days back, on 28 January. One copy is made for today, and the
        // new date counts from today, giving 1 February; counted from the missed day it would be
        // 29 January, which is already past.
        QTest::newRow("missed day, backed up at the next start")
            << jan31 << true << 1 << 2 << -3 << true << QDate(2026, 2, 1);
        // A date still ahead means no copy, and the stored date must stay as it is; moving it here
        // would put off the backup at every start.
        QTest::newRow("next date tomorrow") << jan31 << true << 1 << 2 << 1 << false << jan31.addDays(1);
        QTest::newRow("at exit only") << jan31 << true << 4 << 2 << 0 << false << jan31;
        QTest::newRow("automatic backups off") << jan31 << false << 1 << 2 << 0 << false << jan31;
    }
    void scheduledBackupAtStart()
    {
        QFETCH(QDate, today);
        QFETCH(bool, automatic);
        QFETCH(int, schedule);
        QFETCH(int, step);
        QFETCH(int, nextDateOffset);
        QFETCH(bool, backedUp);
        QFETCH(QDate, nextDate);
        TestDatabase t;
        // Every setting that takes part in the decision is written out, so the rows do not depend
        // on the defaults; those have a test of their own.
        m_settings->set(keys::BackupDir, m_backups);
        m_settings->set(keys::BackupAuto, automatic);
        m_settings->set(keys::AutomateType, schedule);
        m_settings->set(keys::NextDate, today.addDays(nextDateOffset));
        m_settings->set(keys::AutomateDate, step);
        m_settings->set(keys::InSilent, true);
        Maintenance m(t.db(), *m_settings);
        QCOMPARE(m.scheduledBackupAtStart(today), backedUp);
        // The return value alone is not enough: the copy must exist under the name for the day
        // exactly when the call says that it made one.
        QCOMPARE(QFileInfo::exists(Maintenance::backupFilePath(m_backups, today)), backedUp);
        QCOMPARE(m_settings->get(keys::NextDate), nextDate);
        // "Резервировать молча": no message at all.
        QVERIFY(scripted().messages.isEmpty());
    }

    void scheduledBackupDefaults()
    {
        // A fresh settings file with backups on: daily, silent, due today.
        TestDatabase t;
        m_settings->set(keys::BackupDir, m_backups);
        m_settings->set(keys::BackupAuto, true);
        Maintenance m(t.db(), *m_settings);
        // No NextDate is stored here, so the real calendar day is used: the default counts as due
        // on it, and a fixed date would not match.
        const QDate today = QDate::currentDate();
        QVERIFY(m.scheduledBackupAtStart(today));
        QVERIFY(QFileInfo::exists(Maintenance::backupFilePath(m_backups, today)));
        // One day on shows that the default schedule is the daily one, and that the next date is
        // written even when the settings held none.
        QCOMPARE(m_settings->get(keys::NextDate), today.addDays(1));
        QVERIFY(scripted().messages.isEmpty());
    }

    void scheduledBackupNotSilentConfirms()
    {
        TestDatabase t;
        m_settings->set(keys::BackupDir, m_backups);
        m_settings->set(keys::BackupAuto, true);
        // The only difference from the defaults tested above is InSilent, so the message that
        // appears comes from this setting.
        m_settings->set(keys::InSilent, false);
        Maintenance m(t.db(), *m_settings);
        QVERIFY(m.scheduledBackupAtStart(QDate(2026, 5, 9)));
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(scripted().messages[0].text.startsWith(
            u"Резервная копия базы данных программы успешно создана как"_s));
    }

    // A copy at exit needs both automatic backups and schedule 4. A daily schedule has had its
    // turn at the start and must not make a second copy here; InSilent changes only whether the
    // copy is confirmed.
    void backupAtExit_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("schedule");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("backedUp");
        QTest::addColumn<int>("messages");
        QTest::newRow("at exit, silent") << true << 4 << true << true << 0;
        QTest::newRow("at exit, confirmed") << true << 4 << false << true << 1;
        QTest::newRow("daily schedule") << true << 1 << true << false << 0;
        QTest::newRow("automatic off") << false << 4 << true << false << 0;
    }
    void backupAtExit()
    {
        QFETCH(bool, automatic);
        QFETCH(int, schedule);
        QFETCH(bool, silent);
        QFETCH(bool, backedUp);
        QFETCH(int, messages);
        TestDatabase t;
        // Closed first, as the program does at exit; the backup has to manage without the
        // register's connection.
        t.db().close();
        m_settings->set(keys::BackupDir, m_backups);
        m_settings->set(keys::BackupAuto, automatic);
        m_settings->set(keys::AutomateType, schedule);
        m_settings->set(keys::InSilent, silent);
        Maintenance m(t.db(), *m_settings);
        QCOMPARE(m.backupAtExit(QDate(2026, 5, 9)), backedUp);
        QCOMPARE(QFileInfo::exists(Maintenance::backupFilePath(m_backups, QDate(2026, 5, 9))), backedUp);
        QCOMPARE(scripted().messages.size(), messages);
    }

    void restoreRefusesAFileThatIsNoRegister_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("это не база данных\r\n");
        // SQLite opens a file of zero bytes without complaint as an empty database, so this row is
        // refused only if the contents are looked at, not just whether the file opens.
        QTest::newRow("empty") << QByteArray();
    }
    void restoreRefusesAFileThatIsNoRegister()
    {
        QFETCH(QByteArray, content);
        TestDatabase t;
        addOrder(t.db(), 1, false);
        const QString bogus = m_work.filePath(u"bogus.kvb"_s);
        QFile f(bogus);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        Maintenance m(t.db(), *m_settings);
        bool released = false;
        // The callback is the caller's cue to let go of its queries before the register is
        // replaced. A refused file replaces nothing, so the callback must not run, and the
        // connection stays open with its row.
        QCOMPARE(m.restoreFrom(bogus, [&] { released = true; }), Maintenance::RestoreResult::Refused);
        QVERIFY(!released);
        QVERIFY(t.db().isOpen());
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 1);
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(scripted().messages[0].warning);
        QVERIFY(scripted().messages[0].text.startsWith(
            u"Выбранный файл не является резервной копией базы данных программы."_s));
        // The spare is the old register set aside while a new one takes its place; finding one
        // after a refusal would mean that the exchange had begun.
        QVERIFY(!QFileInfo::exists(Maintenance::spareFilePath(t.path())));
    }

    // The whole path a user takes: backup, more work, choice of the copy in the dialog, restore.
    // The register has 3 orders and the copy 1, so the count of 1 afterwards can only come from
    // the copy.
    void restoreOfAGoodCopy()
    {
        TestDatabase t;
        addOrder(t.db(), 1, false);
        m_settings->set(keys::BackupDir, m_backups);
        Maintenance m(t.db(), *m_settings);
        QVERIFY(m.makeBackup(false, QDate(2026, 2, 1)));
        addOrder(t.db(), 2, false);
        addOrder(t.db(), 3, false);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 3);

        // The scripted interaction answers the next file dialog with this name; restoreBackup asks
        // for the file and restores what it is given.
        scripted().fileNames.enqueue(Maintenance::backupFilePath(m_backups, QDate(2026, 2, 1)));
        bool released = false;
        QCOMPARE(m.restoreBackup([&] {
            released = true;
            QVERIFY(t.db().isOpen()); // still open when the caller lets go of its queries
        }),
                 Maintenance::RestoreResult::Restored);
        QVERIFY(released);
        QCOMPARE(scripted().fileDialogTitles,
                 QStringList{u"Восстановление базы данных из резервной копии"_s});
        QVERIFY(t.db().isOpen());
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 1);
        // After a success the old register is no longer needed, and its spare must not remain
        // beside the new one.
        QVERIFY(!QFileInfo::exists(Maintenance::spareFilePath(t.path())));
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text,
                 u"Операция восстановления из резервной копии базы данных завершена успешно"_s);
        QCOMPARE(scripted().messages[0].caption, u"Внимание"_s);
        QVERIFY(!scripted().messages[0].warning);
        // The copy is untouched and the restored file is writable.
        QCOMPARE(ordersIn(Maintenance::backupFilePath(m_backups, QDate(2026, 2, 1))), 1);
        addOrder(t.db(), 4, false);
    }

    // A copy an older program made is a sound copy: it is restored and brought up to date,
    // with every order it held.
    void aCopyOfAnOlderVersionIsRestoredAndUpgraded_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("version");
        // Every engine is paired with every schema version a fixture exists for, so a new fixture
        // is covered without a change here.
        for (const QString& engine : TestDatabase::engines())
            for (const int version : TestDatabase::fixtureVersions())
                QTest::newRow(qPrintable(u"%1 v%2"_s.arg(engine).arg(version))) << engine << version;
    }
    void aCopyOfAnOlderVersionIsRestoredAndUpgraded()
    {
        QFETCH(QString, engine);
        QFETCH(int, version);
        const QString copy = m_work.filePath(u"old-%1-%2.kvb"_s.arg(engine).arg(version));
        QFile::remove(copy);
        QVERIFY(QFile::copy(TestDatabase::fixturePath(version, engine), copy));
        // The expected number of orders is read from the fixture itself, through a TestDatabase of
        // the same engine and version. The braces end that database before the restore begins.
        int orders = 0;
        {
            TestDatabase old(engine, version);
            orders = count(old.db(), u"SELECT COUNT(*) FROM MainTable"_s);
        }
        // A fixture without orders would let the comparison below pass with 0 on both sides.
        QVERIFY(orders > 0);
        TestDatabase t(engine);
        addOrder(t.db(), 1, false);
        scripted().clear();
        QCOMPARE(Maintenance(t.db(), *m_settings).restoreFrom(copy), Maintenance::RestoreResult::Restored);
        // Accepts a connection that the restore left closed as well as an open one; what matters
        // here is the register's contents.
        if (!t.db().isOpen())
            t.db().open();
        // The copy came in with an older version number, so finding the present one shows that the
        // upgrade ran as part of the restore. The order count shows that it lost no rows.
        QCOMPARE(Schema::storedVersion(t.db()), Schema::Version);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), orders);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text,
                 u"Операция восстановления из резервной копии базы данных завершена успешно"_s);
    }

    void failedRestorePutsTheOldDatabaseBack()
    {
        TestDatabase t;
        addOrder(t.db(), 1, false);
        m_settings->set(keys::BackupDir, m_backups);
        Maintenance m(t.db(), *m_settings);
        QVERIFY(m.makeBackup(false, QDate(2026, 2, 1)));
        addOrder(t.db(), 2, false);
        const QString copy = Maintenance::backupFilePath(m_backups, QDate(2026, 2, 1));
        // The checked copy vanishes before it is put in place, as on a full or failing disk.
        QCOMPARE(m.restoreFrom(copy, [&] { QFile::remove(Maintenance::stagedFilePath(t.path())); }),
                 Maintenance::RestoreResult::Failed);
        QVERIFY(t.db().isOpen());
        // The copy holds 1 order and the register 2; still finding 2 shows that the old register
        // is in place, on a connection that works.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 2);
        QVERIFY(!QFileInfo::exists(Maintenance::spareFilePath(t.path())));
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY2(scripted().messages[0].text.startsWith(u"Операция восстановления завершилась неудачей\n"
                                                        u"Прежняя база данных оставлена на месте.\n"_s),
                 qPrintable(scripted().messages[0].text));
        QCOMPARE(scripted().messages[0].caption, u"Внимание"_s);
        QVERIFY(scripted().messages[0].warning);
    }

    // A restore does not replace the file under another program in the middle of writing it:
    // it waits, and when the other does not finish, it keeps the register and says why.
    void restoreWaitsForAnotherProgramsWrite()
    {
        TestDatabase t;
        addOrder(t.db(), 1, false);
        m_settings->set(keys::BackupDir, m_backups);
        Maintenance m(t.db(), *m_settings);
        QVERIFY(m.makeBackup(false, QDate(2026, 2, 1)));
        const QString copy = Maintenance::backupFilePath(m_backups, QDate(2026, 2, 1));
        Database other(t.db().params());
        other.open();
        // The transaction stays open across the restore below, and the row added next gives it
        // SQLite's write lock, which no other connection can get past until it ends.
        QVERIFY(other.handle().transaction());
        addOrder(other, 2, false);

        // Failed, because nothing is wrong with the copy: the register is busy. The message asks
        // the user to try again later, which would make no sense for a refused file.
        QCOMPARE(m.restoreFrom(copy), Maintenance::RestoreResult::Failed);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text,
                 u"Операция восстановления завершилась неудачей\n"
                 u"Прежняя база данных оставлена на месте.\n"
                 u"Файл базы данных сейчас занят другой программой (другим рабочим местом), которая "
                 u"читает или записывает его. Повторите восстановление позже."_s);
        QVERIFY(scripted().messages[0].warning);
        QVERIFY(t.db().isOpen());
        // The copy had been staged already when the wait gave up, so it has to be cleared away,
        // and no spare may exist since the register was never moved.
        QVERIFY(!QFileInfo::exists(Maintenance::stagedFilePath(t.path())));
        QVERIFY(!QFileInfo::exists(Maintenance::spareFilePath(t.path())));
        // The commit going through shows that the attempt left the other program's file and lock
        // alone: its order arrives and the count becomes 2.
        QVERIFY(other.handle().commit());
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 2);

#ifdef Q_OS_WIN
        // Windows replaces no file a program holds open: while the other keeps it open, the
        // restore fails and keeps the register; once it has closed it, the restore goes through.
        scripted().clear();
        QCOMPARE(m.restoreFrom(copy), Maintenance::RestoreResult::Failed);
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(scripted().messages[0].text.startsWith(u"Операция восстановления завершилась неудачей\n"
                                                       u"Прежняя база данных оставлена на месте.\n"_s));
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 2);
        QVERIFY(!QFileInfo::exists(Maintenance::spareFilePath(t.path())));
        other.close();
        scripted().clear();
        QCOMPARE(m.restoreFrom(copy), Maintenance::RestoreResult::Restored);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 1);
#else
        // Done writing, the other program no longer holds the restore back; its connection
        // then finds the file replaced, and SQLite writes nothing into the old one.
        scripted().clear();
        // The other connection is idle but still open. The restored file holds the 1 order of the
        // backup, made before the other program wrote its own.
        QCOMPARE(m.restoreFrom(copy), Maintenance::RestoreResult::Restored);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 1);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, addOrder(other, 3, false));
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 1);
#endif
    }

    // The desk reads in Russian what is wrong with a damaged copy; the engine's own words
    // ("database disk image is malformed") go to errors.log. The dialog opens among the copies.
    void restoreOfADamagedCopyIsToldInRussian()
    {
        TestDatabase t;
        addFullOrder(t.db(), 1, false);
        m_settings->set(keys::BackupDir, m_backups);
        Maintenance m(t.db(), *m_settings);
        const QString log = m_work.filePath(u"errors-damaged.log"_s);
        QFile::remove(log);
        // The log path has to be set before the restore, as the engine's own words about the
        // damage are read back from this file below.
        m.setErrorLogPath(log);
        // Enough orders to give the file well over 20 pages, so that its middle page lies far from
        // the header and the schema at the start. With the order above they make the 401 expected
        // at the end.
        t.db().transaction([&] {
            for (int i = 0; i < 400; ++i)
                addFullOrder(t.db(), 100 + i, false);
        });
        QVERIFY(m.makeBackup(false, QDate(2026, 2, 1)));
        const QString copy = Maintenance::backupFilePath(m_backups, QDate(2026, 2, 1));
        {
            QFile f(copy);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 page = 4096;
            QVERIFY(f.size() > 20 * page);
            // The integer divisions bring the offset to the start of a page: a file of 101 pages
            // gives 101 / 2 = 50, offset 204800, which is page 51. One page is overwritten whole
            // and its neighbours stay intact.
            QVERIFY(f.seek((f.size() / page / 2) * page));
            f.write(QByteArray(int(page), '\x5a'));
        }
        scripted().fileNames.enqueue(copy);
        QCOMPARE(m.restoreBackup(), Maintenance::RestoreResult::Refused);
        // The dialog must open in the backup folder from the settings, where the copies are.
        QCOMPARE(scripted().fileDialogStarts, QStringList{m_backups});
        QCOMPARE(scripted().messages.size(), 1);
        const QString text = scripted().messages[0].text;
        QVERIFY2(text.startsWith(u"Выбранная копия базы данных повреждена"_s), qPrintable(text));
        // No English past the log's own name.
        QVERIFY2(!QString(text).remove(u"errors.log"_s).contains(QRegularExpression(u"[A-Za-z]{3,}"_s)),
                 qPrintable(text));
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(f.readAll());
        // The integrity check's findings, or the engine's "malformed", in its own words.
        QVERIFY2(logged.contains(u"RegisterFileCheck"_s) &&
                     logged.contains(QRegularExpression(u"malformed|[Pp]age \\d+"_s)),
                 qPrintable(logged));
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 401);
    }

    // A copy that is damaged, of another program, incomplete or carrying objects of its own
    // is refused before anything is replaced; a sound one is taken.
    void restoreChecksTheCopy_data()
    {
        // Two values are keywords and not SQL: "damage" overwrites a page and "version only"
        // builds a file with nothing but SchemaInfo. Any other text is run on a complete register,
        // statement by statement.
        QTest::addColumn<QString>("change"); // how the copy differs from a register ("&&" between statements)
        QTest::addColumn<QString>("refusal"); // the message's first words; empty: restored
        QTest::newRow("sound") << QString() << QString();
        // ANALYZE makes SQLite add a statistics table of its own. It is not in the program's
        // schema, yet it must not count as foreign.
        QTest::newRow("sound, with the planner's statistics") << u"ANALYZE"_s << QString();
        QTest::newRow("damaged page") << u"damage"_s << u"Выбранная копия базы данных повреждена"_s;
        QTest::newRow("only the version table")
            << u"version only"_s
            << u"В выбранной копии базы данных недостает таблиц или полей программы: "
               u"MainTable, Repaired"_s;
        // Had this copy been restored, the next order taken in would empty Clients; the end of the
        // test adds a client and an order to see that this does not happen.
        QTest::newRow("trigger")
            << u"CREATE TRIGGER Wipe AFTER INSERT ON MainTable BEGIN DELETE FROM Clients; END"_s
            << u"Выбранная копия базы данных содержит то, чего программа не создает: "
               u"триггер Wipe."_s;
        QTest::newRow("view") << u"CREATE VIEW Logins AS SELECT Login, Pass FROM Passwords"_s
                              << u"Выбранная копия базы данных содержит то, чего программа не создает: "
                                 u"представление Logins."_s;
        // The name belongs to the program but the definition does not, so a check by names alone
        // would let it through.
        QTest::newRow("own view changed")
            << u"DROP VIEW VisibleToolBar && CREATE VIEW VisibleToolBar AS SELECT * FROM ToolBar"_s
            << u"Выбранная копия базы данных содержит то, чего программа не создает: "
               u"представление VisibleToolBar."_s;
        QTest::newRow("table") << u"CREATE TABLE Notes (Id INTEGER, Text TEXT)"_s
                               << u"Выбранная копия базы данных содержит то, чего программа не создает: "
                                  u"таблица Notes."_s;
        QTest::newRow("column added")
            << u"ALTER TABLE Clients ADD COLUMN Secret TEXT"_s
            << u"Выбранная копия базы данных содержит то, чего программа не создает: "
               u"таблица Clients."_s;
        // The index goes first because SQLite will not drop a column that is indexed. The refusal
        // then lists both the column and the index as missing.
        QTest::newRow("column missing")
            << u"DROP INDEX ClientsName && ALTER TABLE Clients DROP COLUMN Name"_s
            << u"В выбранной копии базы данных недостает таблиц или полей программы: Clients.Name, ClientsName."_s;
        // Captions.SQL holds sort expressions, text that ends up inside queries. This one counts
        // upwards without a limit and would never return, so it has to be found by comparing the
        // text and not by running it.
        QTest::newRow("a sort expression of its own")
            << u"UPDATE Captions SET SQL = '(WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
               u"SELECT max(n) FROM r)' WHERE FieldName = 'ClientName'"_s
            << u"Выбранная копия базы данных содержит то, чего программа не создает: "
               u"выражение сортировки столбца «Клиент»."_s;
        // The row would show the Pass field as a column of the main table, although no table or
        // view of the schema has changed: the contents of Captions have to be checked as well.
        QTest::newRow("a grid column of its own")
            << u"INSERT INTO Captions (FieldName, FieldCaption, Width, Visible, FieldAlign, ColumnAlign, "
               u"SQL, "
               u"VisibleName, Position) VALUES ('Pass', 'Пароль', 50, 1, 1, 1, 'Pass', 'Пароль', 18)"_s
            << u"Выбранная копия базы данных содержит то, чего программа не создает: "
               u"столбец главной таблицы «Pass»."_s;
        // The version is one above the program's own, and the message names that number. A newer
        // schema cannot be brought down to this one, unlike an older one, which is upgraded.
        QTest::newRow("newer version")
            << u"UPDATE SchemaInfo SET Version = Version + 1"_s
            << u"Выбранная копия базы данных создана более новой версией программы (версия схемы %1)."_s.arg(
                   Schema::Version + 1);
        QTest::newRow("no version")
            << u"DELETE FROM SchemaInfo"_s
            << u"Выбранный файл не является резервной копией базы данных программы."_s;
    }
    void restoreChecksTheCopy()
    {
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        TestDatabase t;
        addFullOrder(t.db(), 1, false);
        addFullOrder(t.db(), 2, false);
        // Each row has its own file, named after its tag, and a leftover of that name is removed
        // because the register is built anew under it.
        const QString copy =
            m_work.filePath(u"copy-%1.kvb"_s.arg(QString::fromLatin1(QTest::currentDataTag())));
        QFile::remove(copy);
        if (change == u"version only") {
            auto db = Database::openSqlite(copy);
            db->exec(u"CREATE TABLE SchemaInfo (Id INTEGER PRIMARY KEY AUTOINCREMENT, Version INTEGER)"_s);
            db->exec(u"INSERT INTO SchemaInfo (Version) VALUES (1)"_s);
        } else {
            ProgramFolder::createDatabase(copy);
            auto db = Database::openSqlite(copy);
            db->transaction([&] {
                // Receipt numbers run from 100 to 499, all different. The 400 orders make the file
                // large enough for the damaged page and differ clearly from the 2 in the register
                // that is to be replaced.
                for (int i = 0; i < 400; ++i)
                    addFullOrder(*db, 100 + i, false);
            });
            if (change != u"damage") {
                // The sound row has an empty change; with SkipEmptyParts it splits into no
                // statements at all rather than one empty one.
                for (const QString& statement : change.split(u" && "_s, Qt::SkipEmptyParts))
                    db->exec(statement);
            }
        }
        // Done after the block above, whose end closes the connection: SQLite must have written
        // everything and let go of the file before its bytes are changed from outside.
        if (change == u"damage") {
            // A page in the middle of the file overwritten, as a failing disk leaves it.
            QFile f(copy);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 page = 4096;
            QVERIFY(f.size() > 20 * page);
            QVERIFY(f.seek((f.size() / page / 2) * page));
            f.write(QByteArray(int(page), '\x5a'));
        }

        Maintenance m(t.db(), *m_settings);
        bool released = false;
        const auto result = m.restoreFrom(copy, [&] { released = true; });
        QCOMPARE(scripted().messages.size(), 1);
        const QString text = scripted().messages[0].text;
        // An empty refusal marks the copies that must be taken: the 2 orders give way to the
        // copy's 400, and the checks for an untouched register below do not apply.
        if (refusal.isEmpty()) {
            QCOMPARE(result, Maintenance::RestoreResult::Restored);
            QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 400);
            return;
        }
        QCOMPARE(result, Maintenance::RestoreResult::Refused);
        QVERIFY2(text.startsWith(refusal), qPrintable(text));
        // Whatever the reason, the message closes by saying that no restore took place, so the
        // user knows the register is as it was.
        QVERIFY2(text.endsWith(u"\nВосстановление не выполнено."_s), qPrintable(text));
        QVERIFY(scripted().messages[0].warning);
        QCOMPARE(scripted().messages[0].caption, u"Внимание"_s);
        // Nothing was replaced, and nothing of the copy stays behind.
        QVERIFY(!released);
        QVERIFY(t.db().isOpen());
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 2);
        // Two full orders have two parts each, so 4 rows mean that the register's own data is
        // still there.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Details"_s), 4);
        QVERIFY(!QFileInfo::exists(Maintenance::spareFilePath(t.path())));
        QVERIFY(!QFileInfo::exists(Maintenance::stagedFilePath(t.path())));
        // The intake the trigger lay in wait for touches no client.
        t->append(u"Clients"_s, {u"Иванов"_s, QString(), QString(), QString(), false, false});
        addOrder(t.db(), 3, false);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Clients"_s), 1);
    }

    // The register, its spare, the backup copies and the settings are their owner's alone.
    void filesAreTheOwnersAlone()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows keeps no owner-only mode bits: a file's rights come from its folder");
#endif
        // Qt reports the current user's rights beside the owner's, so those two bits are masked
        // out first. What is left must be exactly read and write for the owner; a single group,
        // other or execute bit makes the comparison fail.
        const auto ownerOnly = [](const QString& path) {
            return (QFile(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser)) ==
                   (QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        };
        const QString path = m_work.filePath(u"private/korvel2.dat"_s);
        QDir(m_work.filePath(u"private"_s)).removeRecursively();
        ProgramFolder::createDatabase(path);
        QVERIFY(ownerOnly(path));
        // The settings file may not exist before the first value is stored, so it is tested here
        // only if it does, and without condition after the write below.
        QVERIFY(ownerOnly(m_settings->path()) || !QFileInfo::exists(m_settings->path()));
        m_settings->set(keys::BackupDir, m_backups);
        QVERIFY(ownerOnly(m_settings->path()));
        m_settings->set(keys::ServerUser, u"desk"_s); // rewritten whole, as every write does
        QVERIFY(ownerOnly(m_settings->path()));

        ConnectionParams p;
        p.path = path;
        Database db(p);
        db.open();
        Maintenance m(db, *m_settings);
        QVERIFY(m.makeBackup(false, QDate(2026, 2, 1)));
        const QString copy = Maintenance::backupFilePath(m_backups, QDate(2026, 2, 1));
        QVERIFY(ownerOnly(copy));
        // The copy is opened to other users on purpose: the restored register must get the owner's
        // rights alone and not inherit those of the file it came from.
        QFile(copy).setPermissions(QFile(copy).permissions() | QFileDevice::ReadOther);
        QCOMPARE(m.restoreFrom(copy), Maintenance::RestoreResult::Restored);
        QVERIFY(ownerOnly(path));
        // Compaction is run on a closed register, as in the other tests, and must leave the
        // rewritten file with the same narrow rights.
        db.close();
        m.compactDatabaseFile(false);
        QVERIFY(ownerOnly(path));
    }

    void restoreCancelled()
    {
        TestDatabase t;
        Maintenance m(t.db(), *m_settings);
        // No file name was queued, so the scripted dialog answers as if it had been cancelled.
        // That is an outcome of its own, neither a refusal nor a failure, and shows no message.
        QCOMPARE(m.restoreBackup(), Maintenance::RestoreResult::Cancelled);
        QVERIFY(t.db().isOpen());
        QVERIFY(scripted().messages.isEmpty());
    }

    void restoreOverALeftoverSpareFile()
    {
        TestDatabase t;
        addOrder(t.db(), 1, false);
        m_settings->set(keys::BackupDir, m_backups);
        Maintenance m(t.db(), *m_settings);
        QVERIFY(m.makeBackup(false, QDate(2026, 2, 1)));
        addOrder(t.db(), 2, false);
        // A file under the spare's name, as an interrupted run may leave it. It must neither stop
        // the restore nor be taken for the old register; the 1 order counted at the end comes from
        // the backup.
        QFile spare(Maintenance::spareFilePath(t.path()));
        QVERIFY(spare.open(QIODevice::WriteOnly));
        spare.write("left over");
        spare.close();
        QCOMPARE(m.restoreFrom(Maintenance::backupFilePath(m_backups, QDate(2026, 2, 1))),
                 Maintenance::RestoreResult::Restored);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 1);
    }

    void compactionReport_data()
    {
        QTest::addColumn<qint64>("before");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<QString>("text");
        // Sizes are given in bytes and shown in units of 1024: 1024 * 1024 bytes read as 1024kb
        // and 800 * 1024 as 800kb.
        QTest::newRow("shrunk") << qint64(1024 * 1024) << qint64(800 * 1024)
                                << u"База данных была успешно сжата с 1024kb до 800kb"_s;
        // Integer division drops the remainder: 5000 / 1024 gives 4 and 3000 / 1024 gives 2.
        QTest::newRow("kilobytes rounded down")
            << qint64(5000) << qint64(3000) << u"База данных была успешно сжата с 4kb до 2kb"_s;
        // Equal sizes get a sentence of their own in place of one that reports success from 4kb to
        // 4kb.
        QTest::newRow("same size") << qint64(4096) << qint64(4096)
                                   << u"Сжатие базы данных не привело к уменьшению размера файла базы"_s;
    }
    void compactionReport()
    {
        QFETCH(qint64, before);
        QFETCH(qint64, after);
        QFETCH(QString, text);
        QCOMPARE(Maintenance::compactionReport(before, after), text);
    }

    void compaction()
    {
        TestDatabase t;
        leaveEmptyPages(t.db(), 3000);
        // Closed before the size is taken, so that the file is complete on disk and compaction
        // finds no connection of ours holding it.
        t.db().close();
        const qint64 before = QFileInfo(t.path()).size();

        Maintenance m(t.db(), *m_settings);
        m.compactDatabaseFile(true);
        const qint64 after = QFileInfo(t.path()).size();
        QVERIFY2(after < before, qPrintable(u"%1 -> %2"_s.arg(before).arg(after)));
        // Compaction works on a connection it opens for itself and must leave the register's own
        // as it found it, closed.
        QVERIFY(!t.db().isOpen());
        QVERIFY(!QFileInfo::exists(Maintenance::spareFilePath(t.path())));
        QCOMPARE(scripted().messages.size(), 1);
        // The expected text is built from sizes measured here, so the message must tell the real
        // size of the file before and after.
        QCOMPARE(scripted().messages[0].text, Maintenance::compactionReport(before, after));
        QVERIFY(scripted().messages[0].text.startsWith(u"База данных была успешно сжата с "_s));
        QCOMPARE(scripted().messages[0].caption, u"Сжатие базы данных"_s);
        QVERIFY(!scripted().messages[0].warning);

        // The data survived, and a compact file does not shrink again.
        t.db().open();
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Details"_s), 2);
        QCOMPARE(Schema::storedVersion(t.db()), Schema::Version);
        t.db().close();
        scripted().clear();
        // Nothing is left to give back on the second run, so the sizes are equal and the report
        // takes its other wording.
        m.compactDatabaseFile(true);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text,
                 u"Сжатие базы данных не привело к уменьшению размера файла базы"_s);

        scripted().clear();
        // Without a report the same result must stay silent, as compaction at exit would have
        // nobody to tell.
        m.compactDatabaseFile(false);
        QVERIFY(scripted().messages.isEmpty());
    }

    void compactionLeavesASpareFileAlone()
    {
        // The spare of an earlier version's compaction is no business of an in-place one.
        TestDatabase t;
        addOrder(t.db(), 1, false);
        t.db().close();
        QFile spare(Maintenance::spareFilePath(t.path()));
        QVERIFY(spare.open(QIODevice::WriteOnly));
        spare.write("left over");
        spare.close();
        Maintenance m(t.db(), *m_settings);
        QVERIFY(m.compactDatabaseFile(true));
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].caption, u"Сжатие базы данных"_s);
        QCOMPARE(ordersIn(t.path()), 1);
        // The same file object is opened again, this time for reading: its bytes must be those
        // written above, neither overwritten nor removed.
        QVERIFY(spare.open(QIODevice::ReadOnly));
        QCOMPARE(spare.readAll(), QByteArray("left over"));
    }

    // Another program reading the file keeps SQLite's exclusive lock from compaction: it is
    // refused, told when reporting and silent otherwise, and the file stays as it was.
    void compactionRefusedWhileAnotherProgramReads_data()
    {
        QTest::addColumn<bool>("report");
        QTest::newRow("command") << true;
        QTest::newRow("at exit") << false;
    }
    void compactionRefusedWhileAnotherProgramReads()
    {
        QFETCH(bool, report);
        TestDatabase t;
        leaveEmptyPages(t.db(), 500);
        t.db().close();
        // Taken before the other connection opens the file, so the comparison below covers
        // everything that happens from then on.
        const QByteArray before = [&] {
            QFile f(t.path());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        Database other(t.db().params());
        other.open();
        QVERIFY(other.handle().transaction()); // deferred: the read below takes the shared lock
        // This read is what takes the shared lock, and the open transaction keeps it until the
        // commit. Compaction needs the file for itself and so cannot begin.
        QCOMPARE(count(other, u"SELECT COUNT(*) FROM Details"_s), 2);
        Maintenance m(t.db(), *m_settings);
        QVERIFY(!m.compactDatabaseFile(report));
        QVERIFY(!t.db().isOpen());
        if (report) {
            QCOMPARE(scripted().messages.size(), 1);
            QCOMPARE(scripted().messages[0].text,
                     u"Сжатие базы данных не выполнено: файл базы данных сейчас занят другой программой "
                     u"(другим рабочим местом), которая читает или записывает его.\n"
                     u"Повторите сжатие позже."_s);
            QCOMPARE(scripted().messages[0].caption, u"Сжатие базы данных"_s);
            QVERIFY(scripted().messages[0].warning);
        } else {
            QVERIFY(scripted().messages.isEmpty());
        }
        QFile f(t.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Being refused must not leave half a rewrite: the file is the same byte for byte.
        QCOMPARE(f.readAll(), before);
        f.close();
        // Once the other program lets go, compaction runs.
        QVERIFY(other.handle().commit());
        scripted().clear();
        QVERIFY(m.compactDatabaseFile(true));
        QVERIFY(scripted().messages[0].text.startsWith(u"База данных была успешно сжата с "_s));
        // Compaction rewrites the file in place, so a connection that was open all the while still
        // has the right file and reads the 2 parts from it.
        QCOMPARE(count(other, u"SELECT COUNT(*) FROM Details"_s), 2);
    }

    void compactionOfADamagedRegisterFails()
    {
        TestDatabase t;
        addFullOrder(t.db(), 1, false);
        // SQLite keeps the first page of each table in sqlite_master.rootpage. Damaging that very
        // page, and not just any, makes sure that the rewrite meets it when it copies Details. The
        // number has to be read while the connection is still open.
        const int page =
            t.db().scalar(u"SELECT rootpage FROM sqlite_master WHERE name = 'Details'"_s).toInt();
        t.db().close();
        damagePage(t.path(), page);
        const QByteArray before = fileBytes(t.path());
        Maintenance m(t.db(), *m_settings);
        // Damage is not a matter of waiting and trying again, so it comes out as an exception for
        // the caller and not as false with a message.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m.compactDatabaseFile(true));
        QVERIFY(scripted().messages.isEmpty());
        // The failed rewrite must have been undone completely: the bytes are the same as before,
        // and no journal is left that a later opening would have to roll back.
        QCOMPARE(fileBytes(t.path()), before);
        QVERIFY(!QFileInfo::exists(t.path() + u"-journal"_s));
    }

    void emptyingTheBin_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString& e : TestDatabase::engines())
            QTest::newRow(qPrintable(e)) << e;
    }
    void emptyingTheBin()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        Database& db = t.db();
        // One full order stays outside the bin and three go in, so every count below can tell rows
        // removed by mistake from rows forgotten.
        const qint64 kept = addFullOrder(db, 1, false);
        for (int i = 0; i < 3; ++i)
            addFullOrder(db, 10 + i, true);
        Maintenance m(db, *m_settings);
        m.emptyBin();
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Deleted"_s), 0);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM MainTable"_s), 1);
        QCOMPARE(db.scalar(u"SELECT Id FROM MainTable"_s).toLongLong(), kept);
        // The tables that hang on an order are searched for any HardwareId but the kept one, which
        // finds rows left behind without their order.
        for (const QString& table : {u"Repaired"_s, u"Sended"_s})
            QCOMPARE(count(db, u"SELECT COUNT(*) FROM %1 WHERE HardwareId<>%2"_s.arg(table).arg(kept)), 0);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Details WHERE HardwareId<>"_s + QString::number(kept)), 0);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Details"_s), 2);
        // With the bin empty there is nothing to purge, and the call says so with false instead of
        // failing.
        QVERIFY(!m.purgeOldestBinEntry());
    }

    void purgeTakesTheOldestEntryOnly_data()
    {
        emptyingTheBin_data();
    }
    void purgeTakesTheOldestEntryOnly()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        Database& db = t.db();
        // Deleted in the order 3, 1, 2: the queue, not the order number, decides.
        const qint64 a = addFullOrder(db, 1, false);
        const qint64 b = addFullOrder(db, 2, false);
        const qint64 c = addFullOrder(db, 3, false);
        for (qint64 id : {c, a, b}) {
            // Flag and queue row are set by hand here, not through addFullOrder, so that the
            // orders can enter the bin in another sequence than they were created in.
            db.setField(u"MainTable"_s, id, u"Erased"_s, true);
            db.append(u"Deleted"_s, {id});
        }
        Maintenance m(db, *m_settings);
        QVERIFY(m.purgeOldestBinEntry());
        // The third order entered the queue first, so it is the one to go. The other two stay with
        // their places in the queue and their 2 * 2 = 4 parts.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM MainTable WHERE Id="_s + QString::number(c)), 0);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM MainTable"_s), 2);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Deleted"_s), 2);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Details"_s), 4);
    }

    void purgeIsAllOrNothing()
    {
        TestDatabase t;
        Database& db = t.db();
        const qint64 id = addFullOrder(db, 1, true);
        // Without this table the purge breaks off partway through its deletes, which shows whether
        // they all run in one transaction.
        db.exec(u"DROP TABLE Details"_s);
        Maintenance m(db, *m_settings);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m.purgeOldestBinEntry());
        // Sended and Repaired went before Details failed; they are back.
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Sended WHERE HardwareId="_s + QString::number(id)), 1);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM Repaired WHERE HardwareId="_s + QString::number(id)), 1);
        QCOMPARE(count(db, u"SELECT COUNT(*) FROM MainTable"_s), 1);
    }

    void serverBackupAndRestore()
    {
        // PostgreSQL is among the engines only when a server was named for the test run; otherwise
        // the test is skipped and does not count as failed.
        if (!TestDatabase::engines().contains(u"postgresql"_s))
            QSKIP("KORVEL_TEST_PG names no server");
        TestDatabase t(u"postgresql"_s);
        const qint64 first = addFullOrder(t.db(), 1, false);
        m_settings->set(keys::BackupDir, m_backups);
        Maintenance m(t.db(), *m_settings);
        const QDate day(2026, 2, 1);
        QVERIFY(m.makeBackup(true, day));
        const QString copy = Maintenance::backupFilePath(m_backups, day);
        QCOMPARE(kvbFiles(m_backups), QStringList{u"2026_2_1.kvb"_s});
        QFile archive(copy);
        QVERIFY(archive.open(QIODevice::ReadOnly));
        QCOMPARE(archive.read(5), QByteArray("PGDMP")); // pg_dump's custom format
        archive.close();
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text,
                 u"Резервная копия базы данных программы успешно создана как\n"_s +
                     QDir::toNativeSeparators(copy));
        QVERIFY(!scripted().messages[0].warning);
        // At exit the connection is closed already; pg_dump needs none of ours.
        t.db().close();
        // Made for the following day, so it gets a file of its own and the copy that is restored
        // below stays as it was.
        QVERIFY(m.makeBackup(false, day.addDays(1)));
        t.db().open();

        addOrder(t.db(), 2, false);
        // An order in the bin, added after the backup: Deleted must be empty again afterwards,
        // which shows that the restore replaces that table too and does not merge the rows.
        addFullOrder(t.db(), 3, true);
        scripted().clear();
        scripted().fileNames.enqueue(copy);
        bool released = false;
        QCOMPARE(m.restoreBackup([&] {
            released = true;
            QVERIFY(t.db().isOpen());
        }),
                 Maintenance::RestoreResult::Restored);
        QVERIFY(released);
        QVERIFY(t.db().isOpen());
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 1);
        QCOMPARE(t.db().scalar(u"SELECT Id FROM MainTable"_s).toLongLong(), first);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Details"_s), 2);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Deleted"_s), 0);
        // The rows the schema itself provides must be there exactly once. If the restore loaded
        // them on top of those already present, the captions and the visible buttons would come
        // out doubled.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Captions"_s), int(Schema::captions().size()));
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM VisibleToolBar"_s),
                 int(std::count_if(Schema::toolButtons().cbegin(), Schema::toolButtons().cend(),
                                   [](const ToolButtonDef& b) { return b.visible; })));
        QCOMPARE(Schema::storedVersion(t.db()), Schema::Version);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text,
                 u"Операция восстановления из резервной копии базы данных завершена успешно"_s);
        QVERIFY(!scripted().messages[0].warning);
        // New keys follow the restored rows rather than clash with them.
        QVERIFY(addOrder(t.db(), 4, false) > first);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 2);
    }

    // What a restore takes from a server archive is the program's register of a known
    // version, every object as the program's schema makes it (as the server prints it) and
    // nothing else, its grid columns sorted by the program's own expressions: a copy that
    // changes the register's rules is refused, whatever else it holds.
    void serverRestoreRefusesWhatIsNoCopyOfTheRegister_data()
    {
        // Two kinds of refusal: a file that is no backup of this program at all, and a real one
        // that holds something the program does not create. The second lists what was found, with
        // names in lower case because PostgreSQL folds unquoted names.
        const QString notACopy = u"Выбранный файл не является резервной копией базы данных программы."_s;
        const QString foreign = u"Выбранная копия базы данных содержит то, чего программа не создает: "_s;
        QTest::addColumn<QString>("kind");    // "file", "text", or "archive" of a register changed so
        QTest::addColumn<QString>("change");  // statements, "&&" between them
        QTest::addColumn<QString>("refusal"); // empty: restored
        QTest::newRow("a copy of a register file") << u"file"_s << QString() << notACopy;
        QTest::newRow("text") << u"text"_s << QString() << notACopy;
        QTest::newRow("an archive of another database")
            << u"archive"_s << u"DROP VIEW VisibleToolBar && DROP TABLE Captions"_s << notACopy;
        // A trigger here needs a function, and both are reported: either of them would run or stay
        // behind in the register.
        QTest::newRow("a register with a trigger")
            << u"archive"_s
            << u"CREATE FUNCTION wipe() RETURNS trigger LANGUAGE plpgsql AS "
               u"$$ BEGIN DELETE FROM Clients; RETURN NEW; END $$ && "
               u"CREATE TRIGGER wipe AFTER INSERT ON MainTable FOR EACH ROW EXECUTE FUNCTION wipe()"_s
            << foreign + u"FUNCTION public wipe(), TRIGGER public maintable wipe."_s;
        QTest::newRow("a function") << u"archive"_s
                                    << u"CREATE FUNCTION helper() RETURNS int LANGUAGE sql AS 'SELECT 1'"_s
                                    << foreign + u"FUNCTION public helper()."_s;
        QTest::newRow("a rule") << u"archive"_s
                                << u"CREATE RULE keep AS ON DELETE TO Clients DO INSTEAD NOTHING"_s
                                << foreign + u"RULE public clients keep."_s;
        // The policy and the switch that turns row security on are two separate things in an
        // archive, so both are named.
        QTest::newRow("a policy") << u"archive"_s
                                  << u"ALTER TABLE Passwords ENABLE ROW LEVEL SECURITY && "
                                     u"CREATE POLICY open ON Passwords USING (true)"_s
                                  << foreign +
                                         u"POLICY public passwords open, ROW SECURITY public passwords."_s;
        QTest::newRow("a register without a column")
            << u"archive"_s << u"ALTER TABLE Clients DROP COLUMN PhoneW"_s
            << u"В выбранной копии базы данных недостает таблиц или полей программы: clients.phonew."_s;
        QTest::newRow("a register with a column of its own")
            << u"archive"_s << u"ALTER TABLE Clients ADD COLUMN Secret TEXT"_s
            << foreign + u"поле clients.secret."_s;
        // Name, table and column of the index stay the same and only its uniqueness is gone, which
        // would quietly allow two orders with one receipt number.
        QTest::newRow("receipt numbers no longer unique")
            << u"archive"_s
            << u"DROP INDEX MainTableDocNumUnique && CREATE INDEX MainTableDocNumUnique ON MainTable (DocNum)"_s
            << foreign + u"индекс maintabledocnumunique."_s;
        QTest::newRow("an index over other columns")
            << u"archive"_s << u"DROP INDEX ClientsName && CREATE INDEX ClientsName ON Clients (Address)"_s
            << foreign + u"индекс clientsname."_s;
        QTest::newRow("receipt number as text")
            << u"archive"_s << u"ALTER TABLE MainTable ALTER COLUMN DocNum TYPE text"_s
            << foreign + u"поле maintable.docnum."_s;
        QTest::newRow("a default") << u"archive"_s
                                   << u"ALTER TABLE MainTable ALTER COLUMN Status SET DEFAULT 5"_s
                                   << foreign + u"поле maintable.status."_s;
        QTest::newRow("a column that must be filled")
            << u"archive"_s << u"ALTER TABLE Clients ALTER COLUMN Address SET NOT NULL"_s
            << foreign + u"поле clients.address."_s;
        // The constraint keeps the name of the primary key but only checks that Id is positive, so
        // the comparison has to look at what it does and not at what it is called.
        QTest::newRow("a check in place of the key")
            << u"archive"_s
            << u"ALTER TABLE Types DROP CONSTRAINT types_pkey && "
               u"ALTER TABLE Types ADD CONSTRAINT types_pkey CHECK (Id > 0)"_s
            << foreign + u"таблица types."_s;
        // PostgreSQL empties an unlogged table after a crash. The setting reaches the table's
        // indexes and its sequence as well, hence four entries for one statement.
        QTest::newRow("a table lost in a crash")
            << u"archive"_s << u"ALTER TABLE Details SET UNLOGGED"_s
            << foreign +
                   u"индекс details_pkey, индекс detailshardware, последовательность details_id_seq, таблица details."_s;
        QTest::newRow("a table clustered on an index")
            << u"archive"_s << u"CLUSTER MainTable USING MainTableMode"_s
            << foreign + u"индекс maintablemode."_s;
        QTest::newRow("storage options of a table")
            << u"archive"_s << u"ALTER TABLE Clients SET (fillfactor = 70)"_s
            << foreign + u"таблица clients."_s;
        // The columns and their order match the program's view, but a query on it would wait for
        // 30 seconds. The view has to be judged by its definition, without being read from.
        QTest::newRow("a toolbar that sleeps")
            << u"archive"_s
            << u"CREATE OR REPLACE VIEW VisibleToolBar AS SELECT Id, Name, Image, ButtonName, Visible, "
               u"Position "
               u"FROM ToolBar WHERE Visible = true AND (SELECT true FROM pg_sleep(30)) ORDER BY Position"_s
            << foreign + u"представление visibletoolbar."_s;
        // The text ends the sort expression and smuggles in a statement of its own. If it were
        // ever executed, the table "planted" would appear, which the test looks for at the end.
        QTest::newRow("a planted sort expression")
            << u"archive"_s
            << u"UPDATE Captions SET SQL = 'MainTable.Id; CREATE TABLE planted (x int); SELECT 1' "
               u"WHERE FieldName = 'ClientName'"_s
            << foreign + u"выражение сортировки столбца «Клиент»."_s;
        QTest::newRow("a register of a newer version")
            << u"archive"_s << u"UPDATE SchemaInfo SET Version = Version + 1"_s
            << u"Выбранная копия базы данных создана более новой версией программы (версия схемы %1)."_s.arg(
                   Schema::Version + 1);
        QTest::newRow("a sound register") << u"archive"_s << QString() << QString();
        // "version 1" is a keyword and not SQL: makeVersion turns the register back to that
        // version, and the restore must accept and upgrade it.
        QTest::newRow("a sound register of version 1") << u"archive"_s << u"version 1"_s << QString();
    }
    void serverRestoreRefusesWhatIsNoCopyOfTheRegister()
    {
        QFETCH(QString, kind);
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        if (!TestDatabase::engines().contains(u"postgresql"_s))
            QSKIP("KORVEL_TEST_PG names no server");
        TestDatabase t(u"postgresql"_s);
        addOrder(t.db(), 1, false);
        m_settings->set(keys::BackupDir, m_backups);
        const QString bogus =
            m_work.filePath(u"bogus-%1.kvb"_s.arg(QString::fromLatin1(QTest::currentDataTag())));
        QFile::remove(bogus);
        if (kind == u"file") {
            TestDatabase file;
            Maintenance(file.db(), *m_settings).makeBackup(false, QDate(2026, 1, 1));
            QVERIFY(QFile::copy(Maintenance::backupFilePath(m_backups, QDate(2026, 1, 1)), bogus));
        } else if (kind == u"text") {
            QFile f(bogus);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Starts with the letters that mark a pg_dump archive, so looking at the first bytes
            // is not enough to tell that this is not one.
            f.write("PGDMP, но не архив\r\n");
        } else {
            // The altered register lives in a database of its own, whose 2 orders and 4 parts tell
            // it apart from the 1 order without parts in the register to be replaced.
            TestDatabase other(u"postgresql"_s);
            addFullOrder(other.db(), 7, false);
            addFullOrder(other.db(), 8, false);
            if (change == u"version 1")
                makeVersion(other.db(), 1);
            else
                for (const QString& statement : change.split(u" && "_s, Qt::SkipEmptyParts))
                    other->exec(statement);
            Maintenance(other.db(), *m_settings).makeBackup(false, QDate(2026, 1, 1));
            QVERIFY(QFile::copy(Maintenance::backupFilePath(m_backups, QDate(2026, 1, 1)), bogus));
        }
        // The backups made above may have shown messages of their own; only those of the restore
        // are to be counted.
        scripted().clear();
        Maintenance m(t.db(), *m_settings);
        bool released = false;
        const Maintenance::RestoreResult result = m.restoreFrom(bogus, [&] { released = true; });
        QCOMPARE(scripted().messages.size(), 1);
        // The check leaves nothing of its own on the server.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM pg_namespace WHERE nspname LIKE 'korvel%'"_s), 0);
        if (refusal.isEmpty()) {
            QCOMPARE(result, Maintenance::RestoreResult::Restored);
            QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 2);
            QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Details"_s), 4);
            QCOMPARE(Schema::storedVersion(t.db()), Schema::Version);
            return;
        }
        QCOMPARE(result, Maintenance::RestoreResult::Refused);
        QVERIFY(!released);
        QVERIFY(t.db().isOpen());
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 1);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Details"_s), 0);
        // to_regclass gives NULL for a table that does not exist, so true means that the planted
        // statement was never run.
        QVERIFY(t.db().scalar(u"SELECT to_regclass('public.planted') IS NULL"_s).toBool());
        // Compared as a whole and not by its beginning, so an object listed too many or too few
        // fails the row.
        QCOMPARE(scripted().messages[0].text, refusal + u"\nВосстановление не выполнено."_s);
        QVERIFY(scripted().messages[0].warning);
    }

    // What a restore loads is the archive it checked: the file changed once the check has
    // passed (another desk writing the same name in a shared folder) changes nothing.
    void serverRestoreLoadsTheArchiveItChecked()
    {
        if (!TestDatabase::engines().contains(u"postgresql"_s))
            QSKIP("KORVEL_TEST_PG names no server");
        TestDatabase t(u"postgresql"_s);
        addOrder(t.db(), 1, false);
        m_settings->set(keys::BackupDir, m_backups);
        const QDate soundDay(2026, 1, 1);
        const QDate hostileDay(2026, 1, 2);
        {
            TestDatabase sound(u"postgresql"_s);
            addFullOrder(sound.db(), 7, false);
            addFullOrder(sound.db(), 8, false);
            QVERIFY(Maintenance(sound.db(), *m_settings).makeBackup(false, soundDay));
            TestDatabase hostile(u"postgresql"_s);
            // Five orders against two in the sound register, so the count after the restore says
            // by itself which of the archives was loaded.
            for (int i = 0; i < 5; ++i)
                addOrder(hostile.db(), 20 + i, false);
            hostile->exec(u"CREATE FUNCTION wipe() RETURNS trigger LANGUAGE plpgsql AS "
                          u"$$ BEGIN DELETE FROM Clients; RETURN NEW; END $$"_s);
            hostile->exec(
                u"CREATE TRIGGER wipe AFTER INSERT ON MainTable FOR EACH ROW EXECUTE FUNCTION wipe()"_s);
            QVERIFY(Maintenance(hostile.db(), *m_settings).makeBackup(false, hostileDay));
        }
        const QString copy = Maintenance::backupFilePath(m_backups, soundDay);
        Maintenance m(t.db(), *m_settings);
        // The callback runs between the check and the loading, which makes it the moment for the
        // exchange. The first file has to be removed, since QFile::copy does not overwrite.
        const auto result = m.restoreFrom(copy, [&] {
            QFile::remove(copy);
            QFile::copy(Maintenance::backupFilePath(m_backups, hostileDay), copy);
        });
        QCOMPARE(result, Maintenance::RestoreResult::Restored);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 2);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Details"_s), 4);
        // Besides the rows, the server's catalogs are searched: neither the trigger nor its
        // function may have come in with the exchanged file.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM pg_trigger WHERE tgname = 'wipe'"_s), 0);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM pg_proc WHERE proname = 'wipe'"_s), 0);
    }

    // The desks' own account, as the README sets it up, owns the register's database and
    // nothing more (no superuser, no new databases or roles): the check needs no more than that.
    void serverRestoreByTheRegistersOwnAccount()
    {
        if (!TestDatabase::engines().contains(u"postgresql"_s))
            QSKIP("KORVEL_TEST_PG names no server");
        // Roles belong to the whole server, not to one database, so 12 hex digits of a new UUID
        // keep runs on a shared server from meeting each other's names.
        const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(12);
        const QString role = u"korvel_desk_"_s + tag;
        const QString database = u"korvel_test_owned_"_s + tag;
        Database server(TestDatabase::serverParams());
        server.open();
        server.exec(u"CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE"_s.arg(role));
        server.exec(u"CREATE DATABASE %1 OWNER %2"_s.arg(database, role));
        // Cleans up even when a check returns from the test early. The database goes first, since
        // a role that still owns one cannot be dropped, and FORCE ends connections that are still
        // open to it.
        auto dropBoth = qScopeGuard([&] {
            server.exec(u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(database));
            server.exec(u"DROP ROLE IF EXISTS "_s + role);
        });
        ConnectionParams desk = TestDatabase::serverParams();
        desk.user = role;
        desk.database = database;
        {
            Database db(desk);
            db.open();
            Schema::create(db);
            addFullOrder(db, 1, false);
            m_settings->set(keys::BackupDir, m_backups);
            Maintenance m(db, *m_settings);
            QVERIFY(m.makeBackup(false, QDate(2026, 1, 1)));
            // The second backup is taken from a register whose receipt index has lost its
            // uniqueness. It gives the account one copy to refuse and, from the day before, one to
            // restore.
            db.exec(u"DROP INDEX MainTableDocNumUnique"_s);
            db.exec(u"CREATE INDEX MainTableDocNumUnique ON MainTable (DocNum)"_s);
            QVERIFY(m.makeBackup(false, QDate(2026, 1, 2)));
            // The same receipt number a second time is possible only because the index above is no
            // longer unique. The register now has 2 orders, the sound copy 1.
            addFullOrder(db, 1, false);
            scripted().clear();
            QCOMPARE(m.restoreFrom(Maintenance::backupFilePath(m_backups, QDate(2026, 1, 2))),
                     Maintenance::RestoreResult::Refused);
            QCOMPARE(count(db, u"SELECT COUNT(*) FROM MainTable"_s), 2);
            QCOMPARE(m.restoreFrom(Maintenance::backupFilePath(m_backups, QDate(2026, 1, 1))),
                     Maintenance::RestoreResult::Restored);
            QCOMPARE(count(db, u"SELECT COUNT(*) FROM MainTable"_s), 1);
            QCOMPARE(scripted().messages.size(), 2);
            QCOMPARE(scripted().messages[1].text,
                     u"Операция восстановления из резервной копии базы данных завершена успешно"_s);
            // The receipt number is unique again: the register's rules are the program's.
            QVERIFY_THROWS_EXCEPTION(DatabaseError, addOrder(db, 1, false));
        }
    }

    void failedServerRestoreKeepsTheRegister()
    {
        if (!TestDatabase::engines().contains(u"postgresql"_s))
            QSKIP("KORVEL_TEST_PG names no server");
        TestDatabase t(u"postgresql"_s);
        addFullOrder(t.db(), 1, false);
        m_settings->set(keys::BackupDir, m_backups);
        Maintenance m(t.db(), *m_settings);
        QVERIFY(m.makeBackup(false, QDate(2026, 2, 1)));
        addFullOrder(t.db(), 2, false);
        // Someone's own report view over the orders keeps the table from being dropped, so the
        // restore fails halfway, after it has dropped and reloaded other tables.
        t->exec(u"CREATE VIEW OwnReport AS SELECT Id, DocNum FROM MainTable"_s);
        QCOMPARE(m.restoreFrom(Maintenance::backupFilePath(m_backups, QDate(2026, 2, 1))),
                 Maintenance::RestoreResult::Failed);
        QVERIFY(t.db().isOpen());
        // Everything loaded before the failure must be undone: 2 orders, 4 parts and a single set
        // of captions are the state before the attempt, not that of the copy, and the user's own
        // view still works.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM MainTable"_s), 2);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Details"_s), 4);
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Captions"_s), int(Schema::captions().size()));
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM OwnReport"_s), 2);
        QCOMPARE(scripted().messages.size(), 1);
        // After the program's fixed lines comes what pg_restore itself reported, so the cause
        // reaches the user.
        QVERIFY2(
            scripted().messages[0].text.startsWith(u"Операция восстановления завершилась неудачей\n"
                                                   u"Прежняя база данных оставлена на месте.\npg_restore"_s),
            qPrintable(scripted().messages[0].text));
        QCOMPARE(scripted().messages[0].caption, u"Внимание"_s);
        QVERIFY(scripted().messages[0].warning);
    }

    void serverBackupKeepsThePasswordOffTheCommandLine()
    {
#ifdef Q_OS_WIN
        QSKIP("the stand-in pg_dump is a shell script");
#endif
        // A stand-in pg_dump that notes what it was given and fails, as on a refused login.
        const QString bin = m_work.filePath(u"fake-bin"_s);
        QDir().mkpath(bin);
        const QString seen = m_work.filePath(u"pg_dump-seen.txt"_s);
        QFile script(QDir(bin).filePath(u"pg_dump"_s));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script writes its arguments as the first line and the PGPASSWORD variable as the
        // second, then prints an error and exits with 1. The checks below pick the two lines apart
        // by their position.
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "echo \"args: $*\" > '%1'\n"
                                    "echo \"password: $PGPASSWORD\" >> '%1'\n"
                                    "echo 'pg_dump: error: password authentication failed' >&2\n"
                                    "exit 1\n")
                         .arg(seen)
                         .toUtf8());
        script.close();
        // A newly written file is not executable, and without this bit the script could not be
        // started as pg_dump.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // The script's folder goes to the front of PATH, so it is found before a real pg_dump,
        // while the rest of PATH stays for the shell.
        qputenv("PATH", bin.toLocal8Bit() + ':' + path);

        ConnectionParams p;
        p.engine = u"postgresql"_s;
        p.host = u"db.workshop"_s;
        p.port = 6543;
        p.database = u"register"_s;
        p.user = u"desk"_s;
        p.password = u"Секрет-42"_s;
        Database server(p); // never opened: the copy needs no connection of ours
        m_settings->set(keys::BackupDir, m_backups);
        Maintenance m(server, *m_settings);
        // Kept in a variable and checked only after PATH is put back: a failing QVERIFY at this
        // point would return at once and leave the changed PATH to the tests that follow.
        const bool made = m.makeBackup(true, QDate(2026, 3, 5));
        qputenv("PATH", path);

        QVERIFY(!made);
        QFile f(seen);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString noted = QString::fromUtf8(f.readAll());
        QVERIFY2(noted.contains(u"--host db.workshop --port 6543 --username desk"_s), qPrintable(noted));
        QVERIFY(noted.contains(u"--format=custom"_s));
        QVERIFY(noted.contains(u"--dbname register"_s));
        // Command lines can be seen by other users of a machine, so the password may appear only
        // in the environment, which is the second line.
        QVERIFY(!noted.section(u'\n', 0, 0).contains(u"Секрет-42"_s));
        QCOMPARE(noted.section(u'\n', 1, 1), u"password: Секрет-42"_s);
        // The failure is reported, never confirmed, and no copy is left behind.
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(scripted().messages[0].warning);
        QVERIFY(
            scripted().messages[0].text.startsWith(u"Резервная копия базы данных программы не создана.\n"_s));
        QVERIFY(scripted().messages[0].text.contains(u"password authentication failed"_s));
        // The message carries the tool's own error text, and that text must not bring the password
        // to the screen.
        QVERIFY(!scripted().messages[0].text.contains(u"Секрет-42"_s));
        QVERIFY(kvbFiles(m_backups).isEmpty());
    }

    void serverCompaction()
    {
        if (!TestDatabase::engines().contains(u"postgresql"_s))
            QSKIP("KORVEL_TEST_PG names no server");
        TestDatabase t(u"postgresql"_s);
        // The 3000 parts are written last and then deleted, so the empty pages lie at the end of
        // the table.
        leaveEmptyPages(t.db(), 3000);
        t.db().close();
        Maintenance m(t.db(), *m_settings);
        m.compactDatabaseFile(true);
        QVERIFY(!t.db().isOpen());
        QCOMPARE(scripted().messages.size(), 1);
        // VACUUM hands the emptied pages at the end of the table back.
        QVERIFY2(scripted().messages[0].text.startsWith(u"База данных была успешно сжата с "_s),
                 qPrintable(scripted().messages[0].text));
        QCOMPARE(scripted().messages[0].caption, u"Сжатие базы данных"_s);
        QVERIFY(!scripted().messages[0].warning);
        t.db().open();
        // The parts of the kept order must have survived. The connection was closed for the
        // compaction and is opened again only for this count.
        QCOMPARE(count(t.db(), u"SELECT COUNT(*) FROM Details"_s), 2);
    }
};

// The class with Q_OBJECT is declared in this source and not in a header, so the code moc
// generates for it has to be included after the class.
KORVEL_TEST_MAIN(MaintenanceTest)
#include "MaintenanceTest.moc"
