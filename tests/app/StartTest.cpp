/*
 * Checks how the program comes up: the command line is parsed, a program folder is chosen and
 * seeded, a register is found or created, and the main window then starts or tells the desk why it
 * cannot. Some tests call the classes directly; others run the built program as a child process
 * and judge it by its exit code, its output and the files it leaves. Folders are temporary, and
 * what a desk would have been shown is read from scripted(). Environment variables belong to the
 * whole process, so a test that sets one also removes it before later tests run. The tests on a
 * server are skipped unless TestDatabase lists postgresql.
 */
#include "app/DatabaseLocation.h"
#include "app/ErrorLog.h"
#include "app/MainWindow.h"
#include "app/Maintenance.h"
#include "app/PrivateFiles.h"
#include "app/ProgramFolder.h"
#include "app/Splash.h"
#include "app/StartOptions.h"
#include "app/StatusPanel.h"
#include "core/Exception.h"
#include "data/Addition.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "data/Schema.h"
#include "settings/Settings.h"
#include "tests/app/TempProgram.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;
using korvel::test::TempProgram;

namespace {

// Passed as the fallback when a key is read, so a key that was never written can be told from one
// holding an empty or a default path.
const QString Absent = u"<absent>"_s;

// Where the user's folder is told, and the program's folder in it.
#ifdef Q_OS_WIN
const char* const UserDataVariable = "APPDATA";
const QString UserDataName = u"Korvel2"_s;
#else
const char* const UserDataVariable = "XDG_DATA_HOME";
// Lower case here, capitalised on Windows. The tests compare whole paths, so the spelling must
// match what resolve() appends to the folder the variable names.
const QString UserDataName = u"korvel2"_s;
#endif

// Reads the key by its section and name with a fallback of the test's own: a missing key gives
// Absent instead of some default path. The settings are asked for again at each call, so a value
// stored by a window's start is seen.
QString storedBasePath(const TempProgram& p)
{
    return p.settings().readString(u"Main"_s, u"BasePath"_s, Absent);
}

// Compared word for word in two tests, one where the first copy is a window in this process and
// one where it is a separate program.
const QString SecondCopy = u"Извините, но второй раз программу запускать совсем незачем!\n"
                           u"Возможно, Вы свернули программу в system tray?"_s;

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data. The two names must change together, or QFETCH finds no column to read.
class StartTest : public QObject
{
    Q_OBJECT

private slots:
    // Called before every test and every row of one. Many tests compare the number of messages
    // exactly, so one left over from the row before would make them fail.
    void init() { scripted().clear(); }

    // There are two columns for one option because --create-database may come without a file:
    // create is then true and createDatabase empty, meaning the register the settings name. Values
    // are streamed by position, so a new column needs a value at the same place in every row.
    void startOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("createDatabase");
        QTest::addColumn<QString>("home");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("error");
        QTest::newRow("nothing") << QStringList{} << false << QString() << QString() << false << false
                                 << false;
        QTest::newRow("create a file") << QStringList{u"--create-database"_s, u"/tmp/a.dat"_s} << true
                                       << u"/tmp/a.dat"_s << QString() << false << false << false;
        QTest::newRow("create a file=") << QStringList{u"--create-database=/tmp/a.dat"_s} << true
                                        << u"/tmp/a.dat"_s << QString() << false << false << false;
        QTest::newRow("create what the settings name")
            << QStringList{u"--home"_s, u"/srv/k"_s, u"--create-database"_s} << true << QString()
            << u"/srv/k"_s << false << false << false;
        // The word after --create-database is itself an option here and must not be taken for the
        // file's name: createDatabase stays empty and home becomes /srv/k, just as when the two
        // options come in the other order.
        QTest::newRow("create, then the folder")
            << QStringList{u"--create-database"_s, u"--home"_s, u"/srv/k"_s} << true << QString()
            << u"/srv/k"_s << false << false << false;
        // With neither a file nor a --home folder, the command has not been told where to create
        // anything, and this is expected to be an error rather than a silent choice of place.
        QTest::newRow("create without a place") << QStringList{u"--create-database"_s} << true << QString()
                                                << QString() << false << false << true;
        QTest::newRow("home and demo") << QStringList{u"--home"_s, u"/srv/k"_s, u"--demo"_s} << false
                                       << QString() << u"/srv/k"_s << true << false << false;
        QTest::newRow("home=") << QStringList{u"--home=/srv/k"_s} << false << QString() << u"/srv/k"_s
                               << false << false << false;
        QTest::newRow("home without a folder")
            << QStringList{u"--home"_s} << false << QString() << QString() << false << false << true;
        QTest::newRow("help") << QStringList{u"--help"_s} << false << QString() << QString() << false << true
                              << false;
        QTest::newRow("unknown") << QStringList{u"--frobnicate"_s} << false << QString() << QString() << false
                                 << false << true;
    }
    void startOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, create);
        QFETCH(QString, createDatabase);
        QFETCH(QString, home);
        QFETCH(bool, demo);
        QFETCH(bool, help);
        QFETCH(bool, error);
        // The list given to parse() starts with the program's name, as a real command line does.
        // The rows leave it out, so it is put in front here.
        arguments.prepend(u"korvel2"_s);
        const StartOptions o = StartOptions::parse(arguments);
        QCOMPARE(!o.error.isEmpty(), error);
        // A row that expects an error is done at this point. Its other columns are never compared,
        // so the true for create in the row "create without a place" has no effect.
        if (error)
            return;
        QCOMPARE(o.create, create);
        QCOMPARE(o.createDatabase, createDatabase);
        QCOMPARE(o.home, home);
        QCOMPARE(o.demo, demo);
        QCOMPARE(o.help, help);
    }

    // The first folder holds the data and the second the executable. Settings, register, log and
    // documents go with the first, the manual with the second. demo() changes only the data
    // folder, to /srv/korvel/demo, and keeps /opt/korvel/bin. None of these folders has to exist
    // for the paths to be worked out.
    void programFolderPaths()
    {
        const ProgramFolder f(u"/srv/korvel"_s, u"/opt/korvel/bin"_s);
        QCOMPARE(f.settingsPath(), u"/srv/korvel/korvel2.ini"_s);
        QCOMPARE(f.defaultDatabasePath(), u"/srv/korvel/korvel2.dat"_s);
        QCOMPARE(f.errorLogPath(), u"/srv/korvel/errors.log"_s);
        QCOMPARE(f.documentsDir(), u"/srv/korvel/Documents"_s);
        QCOMPARE(f.helpFile(), u"/opt/korvel/bin/help/index.html"_s);
        QCOMPARE(f.demo().path(), u"/srv/korvel/demo"_s);
        QCOMPARE(f.demo().executableDir(), u"/opt/korvel/bin"_s);
    }

    // The folder asked for by the user comes first and is taken as it stands, even though
    // "elsewhere" is never made. With an empty request, the executable's own folder is used if it
    // can be written to, and the user's folder if not.
    void programFolderChoice()
    {
        QTemporaryDir exe;
        QCOMPARE(ProgramFolder::resolve(QString(), exe.path()).path(), QDir(exe.path()).absolutePath());
        QCOMPARE(ProgramFolder::resolve(exe.filePath(u"elsewhere"_s), exe.path()).path(),
                 exe.filePath(u"elsewhere"_s));
        // An executable's folder that cannot be written to sends the data to the user's folder.
        QTemporaryDir xdg;
        qputenv(UserDataVariable, xdg.path().toLocal8Bit());
        // A folder that does not exist cannot be written to by any user, root included, so this
        // case holds whoever runs the tests. Taking write permission away from a real folder would
        // not stop root.
        const QString missing = exe.filePath(u"no-such-folder"_s);
        QCOMPARE(ProgramFolder::resolve(QString(), missing).path(), xdg.filePath(UserDataName));
        qunsetenv(UserDataVariable);
    }

#ifdef Q_OS_WIN
    // The installer's layout: the program, its templates and manual in one folder with the
    // uninstaller; however writable that folder is, the data goes to %APPDATA%\Korvel2.
    void installedProgram()
    {
        QTemporaryDir programFiles;
        const QDir root(programFiles.path());
        QVERIFY(root.mkpath(u"Documents"_s));
        QFile t(root.filePath(u"Documents/Getting.xltx"_s));
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("template");
        t.close();
        QTemporaryDir appData;
        qputenv(UserDataVariable, appData.path().toLocal8Bit());
        // The same folder is resolved twice. Before the uninstaller is there it holds the data
        // itself, like a copy unpacked by hand; once the file exists, the answer below moves to
        // the user's folder. An empty file is enough, since nothing is written into it.
        QCOMPARE(ProgramFolder::resolve(QString(), root.path()).path(), root.path());
        QFile uninstaller(root.filePath(QString::fromUtf16(ProgramFolder::UninstallerName)));
        QVERIFY(uninstaller.open(QIODevice::WriteOnly));
        uninstaller.close();
        const ProgramFolder f = ProgramFolder::resolve(QString(), root.path());
        // The variable is needed only while resolve() runs. The folder it chose is kept in f, so
        // everything checked below still points to it.
        qunsetenv(UserDataVariable);
        QCOMPARE(f.path(), appData.filePath(u"Korvel2"_s));
        QCOMPARE(f.helpFile(), root.filePath(u"help/index.html"_s));
        QVERIFY(f.seed());
        QVERIFY(QFileInfo::exists(QDir(f.documentsDir()).filePath(u"Getting.xltx"_s)));
        QVERIFY(QFileInfo::exists(f.defaultDatabasePath()));
        QVERIFY(!QFileInfo::exists(root.filePath(u"korvel2.dat"_s)));
        QVERIFY(!QFileInfo::exists(root.filePath(u"korvel2.ini"_s)));
    }
#else

    void installedProgram()
    {
        // The layout of the Debian package: prefix/bin/korvel2, prefix/share/korvel2/{Documents,help}.
        QTemporaryDir prefix;
        // resolve() is given prefix/bin, yet the templates and the manual have to be found in
        // prefix/share/korvel2. Three places are therefore in play: the executable's folder, the
        // shipped files and the user's data.
        const QDir root(prefix.path());
        QVERIFY(root.mkpath(u"bin"_s));
        QVERIFY(root.mkpath(u"share/korvel2/Documents"_s));
        QFile t(root.filePath(u"share/korvel2/Documents/Getting.xltx"_s));
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("template");
        t.close();
        QTemporaryDir xdg;
        qputenv("XDG_DATA_HOME", xdg.path().toLocal8Bit());

        // bin/ is writable here, as /usr/bin is for root: the data still goes to the user's folder.
        const ProgramFolder f = ProgramFolder::resolve(QString(), root.filePath(u"bin"_s));
        // Removed as soon as the folder is chosen: f keeps its path, and later tests must not see
        // a variable that leads to a temporary folder.
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(f.path(), xdg.filePath(u"korvel2"_s));
        QCOMPARE(f.helpFile(), root.filePath(u"share/korvel2/help/index.html"_s));
        QVERIFY(f.seed());
        QVERIFY(QFileInfo::exists(QDir(f.documentsDir()).filePath(u"Getting.xltx"_s)));
        QVERIFY(QFileInfo::exists(f.defaultDatabasePath()));
        // Seeding also writes the register's full path into the settings, so a start that reads
        // only the settings opens the file just made.
        QCOMPARE(Settings(f.settingsPath()).get(keys::BasePath), f.defaultDatabasePath());
        QVERIFY(!QFileInfo::exists(root.filePath(u"bin/korvel2.dat"_s)));
        QVERIFY(!QFileInfo::exists(root.filePath(u"bin/korvel2.ini"_s)));

        // A share/korvel2 beside a folder not called bin is no installation.
        QVERIFY(root.mkpath(u"other"_s));
        QCOMPARE(ProgramFolder::shippedDir(root.filePath(u"other"_s)), root.filePath(u"other"_s));
    }
#endif

    // The data folder does not exist beforehand. Seeding has to make it, copy the templates from
    // beside the executable, create the register and store its path in the settings.
    void seedingAFolder()
    {
        QTemporaryDir dir;
        const ProgramFolder f(dir.filePath(u"data"_s), dir.filePath(u"bin"_s));
        QDir().mkpath(dir.filePath(u"bin/Documents"_s));
        QFile t(dir.filePath(u"bin/Documents/Getting.xltx"_s));
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("template");
        t.close();

        // True is the answer of the start that makes the register. The second start below finds
        // one and answers false, and so does seed(false), which makes none.
        QVERIFY(f.seed());
        QVERIFY(QFileInfo::exists(QDir(f.documentsDir()).filePath(u"Getting.xltx"_s)));
        QCOMPARE(Settings(f.settingsPath()).get(keys::BasePath), f.defaultDatabasePath());
        {
            // The inner block closes the register again before the folder is seeded a second time.
            auto db = Database::openSqlite(f.defaultDatabasePath());
            QCOMPARE(Schema::storedVersion(*db), Schema::Version);
        }
        // A second start keeps what is there, edited templates included.
        QFile edited(QDir(f.documentsDir()).filePath(u"Getting.xltx"_s));
        QVERIFY(edited.open(QIODevice::WriteOnly));
        edited.write("edited");
        edited.close();
        QVERIFY(!f.seed());
        QVERIFY(edited.open(QIODevice::ReadOnly));
        QCOMPARE(edited.readAll(), QByteArray("edited"));

        // Passing false keeps seed() from creating a register, which a caller needs when the
        // register is elsewhere or must not be replaced by an empty one.
        const ProgramFolder bare(dir.filePath(u"bare"_s), dir.filePath(u"bin"_s));
        QVERIFY(!bare.seed(false));
        QVERIFY(!QFileInfo::exists(bare.defaultDatabasePath()));
    }

    // An upgraded package brings a changed template: a copy the desk never edited is updated,
    // an edited one is kept and the desk is told once where the new one lies.
    void shippedTemplatesReachTheDesk_data()
    {
        QTest::addColumn<QByteArray>("desk");  // the desk's copy before the upgrade; empty: none
        QTest::addColumn<bool>("recorded");    // the earlier version's hash is on record
        QTest::addColumn<QByteArray>("after"); // the desk's copy after the upgrade
        QTest::addColumn<bool>("told");
        // A desk's copy counts as unedited when it matches the hash recorded for the earlier
        // shipped file. Here the copy and the record both stand for v1, so v2 replaces it and
        // nothing is said. In the next row the record is still v1 but the bytes are "edited", so
        // the copy stays and one notice is given.
        QTest::newRow("never edited, on record")
            << QByteArray("shipped v1") << true << QByteArray("shipped v2") << false;
        QTest::newRow("edited, on record") << QByteArray("edited") << true << QByteArray("edited") << true;
        QTest::newRow("edited, no record") << QByteArray("edited") << false << QByteArray("edited") << true;
        // With no record, nothing tells whether the desk edited the file, but its bytes already
        // equal the new template. There is nothing to replace and nothing to tell.
        QTest::newRow("already the new one")
            << QByteArray("shipped v2") << false << QByteArray("shipped v2") << false;
        // A template the desk has deleted comes back as the new version, and without a notice, as
        // no work of the desk's is lost by it.
        QTest::newRow("missing") << QByteArray() << true << QByteArray("shipped v2") << false;
    }
    // Plays three versions of the package on one data folder: v1 is installed and seeded, the
    // row's state is set up, then v2 and v3 are shipped, each followed by a start. Seeding is done
    // with false throughout, as only the templates matter here and no register is needed.
    void shippedTemplatesReachTheDesk()
    {
        QFETCH(QByteArray, desk);
        QFETCH(bool, recorded);
        QFETCH(QByteArray, after);
        QFETCH(bool, told);
        QTemporaryDir dir;
        const ProgramFolder f(dir.filePath(u"data"_s), dir.filePath(u"bin"_s));
        const QString shipped = dir.filePath(u"bin/Documents/Getting.xltx"_s);
        const QString own = QDir(f.documentsDir()).filePath(u"Getting.xltx"_s);
        // The file is closed when the lambda ends, so the bytes are on the disk before the next
        // seed() reads them.
        const auto write = [](const QString& path, const QByteArray& bytes) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile t(path);
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write(bytes);
        };
        // A file that cannot be opened reads as empty, so a copy that should be there and is not
        // fails the comparison instead of stopping the test here.
        const auto read = [](const QString& path) {
            QFile t(path);
            return t.open(QIODevice::ReadOnly) ? t.readAll() : QByteArray();
        };
        // The earlier package, started once.
        write(shipped, "shipped v1");
        QStringList notices;
        f.seed(false, &notices);
        QVERIFY(notices.isEmpty());
        QCOMPARE(read(own), QByteArray("shipped v1"));
        // The seed above has recorded the hash of v1. Deleting the record puts the folder in the
        // state left by a version that kept none.
        if (!recorded)
            QVERIFY(QFile::remove(f.templateRecordPath()));
        if (desk.isEmpty())
            QVERIFY(QFile::remove(own));
        else
            write(own, desk);

        write(shipped, "shipped v2");
        f.seed(false, &notices);
        QCOMPARE(read(own), after);
        QCOMPARE(notices.size(), told ? 1 : 0);
        if (told) {
            QVERIFY2(notices[0].contains(QDir::toNativeSeparators(shipped)), qPrintable(notices[0]));
            QVERIFY(notices[0].contains(QDir::toNativeSeparators(own)));
        }
        // Told once: the next start is quiet and keeps the copy.
        notices.clear();
        f.seed(false, &notices);
        QVERIFY(notices.isEmpty());
        QCOMPARE(read(own), after);
        // A later fix reaches a copy that was updated, and is told again to an edited one.
        write(shipped, "shipped v3");
        f.seed(false, &notices);
        // An expected v2 marks the rows whose copy follows the package; these go on to v3 quietly.
        // The edited rows keep their bytes and get one more notice, as v3 is a template they have
        // not been told of. The row "already the new one" started with no record, so it reaches v3
        // only if the starts with v2 put that version on record.
        QCOMPARE(read(own), after == "shipped v2" ? QByteArray("shipped v3") : after);
        QCOMPARE(notices.size(), after == "shipped v2" ? 0 : 1);
    }

    // The templates of earlier packages are known by their hashes, so a desk that ran a version
    // keeping no record still gets the new one in place of an unedited copy.
    void anEarlierShippedTemplateIsReplaced()
    {
        QTemporaryDir dir;
        const ProgramFolder f(dir.filePath(u"data"_s), dir.filePath(u"bin"_s));
        QVERIFY(QDir().mkpath(dir.filePath(u"bin/Documents"_s)));
        QVERIFY(QDir().mkpath(f.documentsDir()));
        // The desk's copy is in place before the first seed(), so there is no record for it. Only
        // the hashes built into the program can show that it was shipped and not edited.
        const QString own = QDir(f.documentsDir()).filePath(u"Getting.xltx"_s);
        QVERIFY(QFile::copy(QStringLiteral(KORVEL_SOURCE_DIR "/Documents/Getting.xltx"),
                            dir.filePath(u"bin/Documents/Getting.xltx"_s)));
        // The receipt as shipped before it carried the barcode (commit 8b10349 of the project).
        QVERIFY(QFile::copy(
            QStringLiteral(KORVEL_SOURCE_DIR "/tests/app/fixtures/Getting-without-barcode.xltx"), own));
        // QFile::copy gives the copy the permissions of its source, and a source tree may be
        // read-only. The owner's write permission is set so that the state is that of a desk's
        // ordinary file.
        QVERIFY(QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QStringList notices;
        f.seed(false, &notices);
        QVERIFY(notices.isEmpty());
        QFile a(own);
        QFile b(QStringLiteral(KORVEL_SOURCE_DIR "/Documents/Getting.xltx"));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // Both files are compared whole, so the desk's copy must be exactly the template shipped
        // now and not merely a changed one.
        QVERIFY(a.readAll() == b.readAll());
    }

    void createDatabaseCommand()
    {
        QTemporaryDir dir;
        // The folder "new" does not exist, so the command has to make it as well as the file.
        const QString path = dir.filePath(u"new/korvel2.dat"_s);
        QProcess first;
        first.start(QStringLiteral(KORVEL2_PROGRAM), {u"--create-database"_s, path});
        QVERIFY(first.waitForFinished());
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(first.readAllStandardOutput()),
                 u"Создана новая база данных: %1\n"_s.arg(QFileInfo(path).absoluteFilePath()));
        {
            // Opening the file from this process shows that it is a complete register: it has the
            // current schema version and the rows that fill the toolbar, not only empty tables.
            // The block closes it before its bytes are read.
            auto db = Database::openSqlite(path);
            QCOMPARE(Schema::storedVersion(*db), Schema::Version);
            QVERIFY(db->scalar(u"SELECT COUNT(*) FROM ToolBar"_s).toInt() > 0);
        }
        // An existing register is never overwritten.
        const QByteArray before = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QProcess second;
        second.start(QStringLiteral(KORVEL2_PROGRAM), {u"--create-database"_s, path});
        QVERIFY(second.waitForFinished());
        // The exit code tells a script what happened: 0 when the register was made, 1 when it
        // could not be, and 2, checked last, when the arguments do not say where to make it.
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(!second.readAllStandardError().isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The comparison is byte for byte, so even opening the register and writing to it without
        // changing its orders would be noticed.
        QCOMPARE(f.readAll(), before);
        QCOMPARE(QProcess::execute(QStringLiteral(KORVEL2_PROGRAM), {u"--create-database"_s}), 2);
    }

    void helpCommand()
    {
        QProcess help;
        help.start(QStringLiteral(KORVEL2_PROGRAM), {u"--help"_s});
        QVERIFY(help.waitForFinished());
        QCOMPARE(help.exitCode(), 0);
        const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
        // Both forms of the command and the variable for the password must be named in the help,
        // as these are what an administrator needs before any window can be opened.
        QVERIFY(text.contains(u"korvel2 --create-database ФАЙЛ"_s));
        QVERIFY(text.contains(u"korvel2 --home ПАПКА --create-database"_s));
        QVERIFY(text.contains(u"KORVEL_DB_PASSWORD"_s));
    }

    void createDatabaseTheSettingsName()
    {
        // A file register: Main/BasePath when set, the program folder's korvel2.dat otherwise.
        TempProgram p(false);
        QCOMPARE(QProcess::execute(QStringLiteral(KORVEL2_PROGRAM),
                                   {u"--home"_s, p.folder.path(), u"--create-database"_s}),
                 0);
        QVERIFY(Maintenance::isRegisterDatabase(p.folder.defaultDatabasePath()));
        // The path is outside the program's folder, in a folder that does not exist yet. Once
        // BasePath names it, the command must create the register there and not at the default
        // place.
        const QString elsewhere = p.path(u"shared/register.dat"_s);
        p.settings().set(keys::BasePath, elsewhere);
        QCOMPARE(QProcess::execute(QStringLiteral(KORVEL2_PROGRAM),
                                   {u"--create-database"_s, u"--home"_s, p.folder.path()}),
                 0);
        QVERIFY(Maintenance::isRegisterDatabase(elsewhere));
        // Neither is made twice.
        QCOMPARE(QProcess::execute(QStringLiteral(KORVEL2_PROGRAM),
                                   {u"--home"_s, p.folder.path(), u"--create-database"_s}),
                 1);
    }

    void createDatabaseOnAServer()
    {
        if (!korvel::test::TestDatabase::engines().contains(u"postgresql"_s))
            QSKIP("KORVEL_TEST_PG names no server");
        // An empty database and a role for the desks, as the server's administrator makes
        // them with createdb and createuser.
        struct EmptyDatabase
        {
            // These start as the parameters of the administrator's database. At the end of the
            // constructor the database is changed to the new one, so whoever uses server.params
            // afterwards connects to the empty database.
            ConnectionParams params = korvel::test::TestDatabase::serverParams();
            // The process number keeps two test runs on one server from using the same database
            // and role.
            QString name = u"korvel_create_"_s + QString::number(QCoreApplication::applicationPid());
            QString desk = u"korvel_desk_"_s + QString::number(QCoreApplication::applicationPid());
            EmptyDatabase()
            {
                Database admin(params);
                admin.open();
                // A run that was stopped may have left these names behind. The database goes
                // first, because PostgreSQL refuses to drop a role that still has rights on
                // something in it.
                admin.exec(u"DROP DATABASE IF EXISTS "_s + name);
                admin.exec(u"DROP ROLE IF EXISTS "_s + desk);
                admin.exec(u"CREATE DATABASE "_s + name);
                admin.exec(u"CREATE ROLE "_s + desk + u" LOGIN"_s);
                params.database = name;
            }
            // PostgreSQL drops neither the database one is connected to nor one with other
            // sessions, so this connects with fresh parameters. As the object is declared before
            // everything else that connects, it is destroyed last, when those connections are
            // closed.
            ~EmptyDatabase()
            {
                ConnectionParams a = korvel::test::TestDatabase::serverParams();
                Database admin(a);
                admin.open();
                admin.exec(u"DROP DATABASE IF EXISTS "_s + name);
                admin.exec(u"DROP ROLE IF EXISTS "_s + desk);
            }
        } server;
        TempProgram p(false);
        // Written by hand, readable by everyone, as an administrator would.
        QFile ini(p.folder.settingsPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The adjacent literals form one string before arg() is applied. Host and port fill %1 and
        // %2, then the call with three strings fills %3 to %5 at once, so a percent sign in one
        // name cannot be taken for the place of another. No password is written; it comes from the
        // environment below.
        ini.write(u"[Main]\r\nEngine=postgresql\r\n[Server]\r\nHost=%1\r\nPort=%2\r\nDatabase=%3\r\n"
                  u"User=%4\r\nDeskRole=%5\r\n"_s.arg(server.params.host)
                      .arg(server.params.port)
                      .arg(server.name, server.params.user, server.desk)
                      .toUtf8());
        ini.close();
        QVERIFY(ini.setPermissions(ini.permissions() | QFileDevice::ReadOther | QFileDevice::ReadGroup));
        QProcess create;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"KORVEL_DB_PASSWORD"_s, server.params.password);
        create.setProcessEnvironment(env);
        create.start(QStringLiteral(KORVEL2_PROGRAM), {u"--home"_s, p.folder.path(), u"--create-database"_s});
        QVERIFY(create.waitForFinished(60000));
        QVERIFY2(create.exitCode() == 0, create.readAllStandardError().constData());
        QCOMPARE(QString::fromLocal8Bit(create.readAllStandardOutput()),
                 u"Таблицы реестра созданы в базе данных %1 на сервере %2; роль %3 может читать и записывать "
                 u"их строки.\n"_s.arg(server.name, server.params.host, server.desk));
        {
            Database db(server.params);
            db.open();
            QCOMPARE(Schema::storedVersion(db), Schema::Version);
            QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM Captions"_s).toInt(), int(Schema::captions().size()));
            QVERIFY(db.scalar(u"SELECT COUNT(*) FROM VisibleToolBar"_s).toInt() > 0);
        }
        // Only the rights of the group and of others are in the mask. None of them may be left:
        // the command itself must close a settings file that was made readable just above, without
        // waiting for a window to start.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFileInfo(p.folder.settingsPath()).permissions() & others, QFileDevice::Permissions());
        {
            // The desks' role reads and writes rows, and changes nothing of the register's make.
            ConnectionParams asDesk = server.params;
            // The role was created with LOGIN and no password, so the password is cleared and this
            // connection depends on the server letting the role in without one.
            asDesk.user = server.desk;
            asDesk.password.clear();
            Database desk(asDesk);
            desk.open();
            // append() returns the new row's Id, which the update and the deletion use. Insert,
            // update, select and delete are thus all tried with the desk's rights, and the table
            // ends up empty again.
            const qint64 order = desk.append(
                u"MainTable"_s, OrderRow().getDate(QDate(2027, 1, 1)).model(u"KV"_s).docNum(17).values());
            desk.exec(u"UPDATE MainTable SET Model = ? WHERE Id = ?"_s, {u"KV-2"_s, order});
            QCOMPARE(desk.scalar(u"SELECT Model FROM MainTable WHERE DocNum = 17"_s).toString(), u"KV-2"_s);
            desk.exec(u"DELETE FROM MainTable WHERE Id = ?"_s, {order});
            // Each statement changes the make of the register rather than its rows: a new table, a
            // column, an index, a whole table, a view. Every one has to be refused with
            // DatabaseError; one that went through would fail the test.
            for (const QString& change : {u"CREATE TABLE Planted (x INTEGER)"_s,
                                          u"ALTER TABLE MainTable ADD COLUMN Planted INTEGER"_s,
                                          u"DROP INDEX MainTableDocNumUnique"_s, u"DROP TABLE Deleted"_s,
                                          u"CREATE OR REPLACE VIEW VisibleToolBar AS SELECT 1 AS x"_s})
                QVERIFY_THROWS_EXCEPTION(DatabaseError, desk.exec(change));

            // What changes the tables is the owner's: a desk is told so instead of the server
            // skipping the work with a warning nobody reads.
            QCOMPARE(Schema::ownerIfNotUs(desk), server.params.user);
            Database owner(server.params);
            owner.open();
            QCOMPARE(Schema::ownerIfNotUs(owner), QString());
            TempProgram deskProgram(false);
            deskProgram.useServer(asDesk);
            Settings deskSettings = deskProgram.settings();
            Maintenance upkeep(desk, deskSettings);
            scripted().clear();
            QVERIFY(!upkeep.compactDatabaseFile(true));
            QCOMPARE(scripted().messages.size(), 1);
            QCOMPARE(
                scripted().messages[0].text,
                u"Сжатие базы данных не выполнено: сжать базу данных на сервере может только владелец ее "
                u"таблиц (роль %1). Запустите сжатие в программе, запущенной под этой ролью."_s.arg(
                    server.params.user));
            // Makes the register look older than the program. Starting now calls for an upgrade of
            // the tables, which the desk's role may not do, so start() has to fail with a message
            // naming the owner's role.
            owner.exec(u"UPDATE SchemaInfo SET Version = 2"_s);
            scripted().clear();
            {
                MainWindow w(deskProgram.folder);
                QVERIFY(!w.start());
            }
            QCOMPARE(scripted().messages.size(), 1);
            QVERIFY2(scripted().messages[0].text.contains(u"(роль %1)"_s.arg(server.params.user)),
                     qPrintable(scripted().messages[0].text));
            // The refused start must leave the version alone. It is then set back by hand, so that
            // the second run of the command meets an up-to-date register.
            QCOMPARE(Schema::storedVersion(owner), 2);
            owner.exec(u"UPDATE SchemaInfo SET Version = %1"_s.arg(Schema::Version));
        }
        // No file was made, and a register already on the server is left alone.
        QVERIFY(!QFileInfo::exists(p.folder.defaultDatabasePath()));
        // The same QProcess is used again and keeps its environment, password included. The
        // refusal is therefore about the register already there and not about a failed login.
        create.start(QStringLiteral(KORVEL2_PROGRAM), {u"--home"_s, p.folder.path(), u"--create-database"_s});
        QVERIFY(create.waitForFinished(60000));
        QCOMPARE(create.exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(create.readAllStandardError()).contains(server.name));
        Database db(server.params);
        db.open();
        // Filling the register a second time would have added another row to SchemaInfo.
        QCOMPARE(db.scalar(u"SELECT COUNT(*) FROM SchemaInfo"_s).toInt(), 1);
    }

    void unreachableServerNeverShowsThePassword()
    {
        TempProgram p(false);
        Settings s = p.settings();
        s.set(keys::Engine, u"postgresql"_s);
        // libpq takes a host given as an absolute path for a folder of Unix sockets, so the
        // connection fails at once and without any network.
        s.set(keys::ServerHost, p.path(u"no-server-here"_s)); // a socket folder with no server
        s.set(keys::DatabasePassword, u"из-настроек-77"_s);
        // The first round leaves only the password from the settings, the second adds one from the
        // environment. Each round looks for both texts, in standard output and standard error
        // together.
        for (const QString& password : {QString(), u"из-окружения-13"_s}) {
            QProcess create;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The shell that runs the tests may have the variable set for the server tests. It is
            // removed first, so that the first round really falls back on the settings.
            env.remove(u"KORVEL_DB_PASSWORD"_s);
            if (!password.isEmpty())
                env.insert(u"KORVEL_DB_PASSWORD"_s, password);
            create.setProcessEnvironment(env);
            create.start(QStringLiteral(KORVEL2_PROGRAM),
                         {u"--home"_s, p.folder.path(), u"--create-database"_s});
            QVERIFY(create.waitForFinished(60000));
            QCOMPARE(create.exitCode(), 1);
            const QString said =
                QString::fromLocal8Bit(create.readAllStandardOutput() + create.readAllStandardError());
            QVERIFY2(said.contains(u"Не удалось открыть базу данных"_s), qPrintable(said));
            QVERIFY(!said.contains(u"из-настроек-77"_s));
            QVERIFY(!said.contains(u"из-окружения-13"_s));
        }
        // A server that cannot be reached must not make the command create a register file in its
        // place.
        QVERIFY(!QFileInfo::exists(p.folder.defaultDatabasePath()));
    }

    void basePathFallback_data()
    {
        QTest::addColumn<QString>("configured"); // "", "missing" or "other"
        QTest::addColumn<QString>("opened");     // "default" or "other"
        QTest::addColumn<QString>("stored");     // the key afterwards
        // Opening the default register when nothing was configured does not write its path: the
        // key is still absent afterwards. In the next row a configured file is missing, and the
        // key is changed to the default register that was opened instead.
        QTest::newRow("no settings file") << QString() << u"default"_s << Absent;
        QTest::newRow("configured file missing") << u"missing"_s << u"default"_s << u"default"_s;
        QTest::newRow("configured file present") << u"other"_s << u"other"_s << u"other"_s;
    }
    void basePathFallback()
    {
        QFETCH(QString, configured);
        QFETCH(QString, opened);
        QFETCH(QString, stored);
        TempProgram p;
        QString other = p.path(u"elsewhere/register.dat"_s);
        ProgramFolder::createDatabase(other);
        // The temporary folder is known only while the test runs, so the rows use words and this
        // turns them into paths. Any other word comes back unchanged, which lets Absent pass
        // through and be compared as it is.
        auto resolve = [&](const QString& which) {
            if (which == u"default")
                return p.folder.defaultDatabasePath();
            if (which == u"other")
                return other;
            if (which == u"missing")
                return p.path(u"gone/korvel2.dat"_s);
            return which;
        };
        // Without a configured path no key is written at all, so the row "no settings file" starts
        // from a folder whose settings were never touched.
        if (!configured.isEmpty())
            p.settings().set(keys::BasePath, resolve(configured));

        MainWindow w(p.folder);
        QVERIFY(w.start());
        QVERIFY(w.database().isOpen());
        QCOMPARE(w.database().params().path, resolve(opened));
        QCOMPARE(storedBasePath(p), resolve(stored));
        // Falling back from a missing file to the default register happens without a message. Only
        // when there is no default either is the desk told, as missingDatabaseEndsTheProgram()
        // checks.
        QVERIFY(scripted().messages.isEmpty());
    }

    void privateFilesAreTightenedAtStart()
    {
        TempProgram p;
        // Storing any key makes the settings file exist, so that there are two files whose
        // permissions can be opened up.
        p.settings().set(keys::ServerUser, u"desk"_s);
        const QString db = p.folder.defaultDatabasePath();
        const QString ini = p.folder.settingsPath();
        const QFileDevice::Permissions everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther;
        for (const QString& path : {db, ini})
            QVERIFY(QFile(path).setPermissions(everyone));
        const ErrorLog log(p.folder.errorLogPath());

        // The answer lists what was changed, with the settings before the register. The order is
        // part of the comparison.
        QCOMPARE(PrivateFiles::restrict(p.folder, p.settings(), log), (QStringList{ini, db}));
        for (const QString& path : {db, ini})
            QCOMPARE(QFile(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile written(log.path());
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(written.readAll());
        written.close();
        for (const QString& path : {db, ini})
            QVERIFY2(text.contains(u"Доступ к файлу %1 закрыт для всех, кроме его владельца."_s.arg(
                         QDir::toNativeSeparators(path))),
                     qPrintable(text));
        // Already private: nothing to do, nothing logged.
        QVERIFY(PrivateFiles::restrict(p.folder, p.settings(), log).isEmpty());
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The log is compared whole with what it held before, so a second pass that wrote even one
        // line would be found.
        QCOMPARE(QString::fromUtf8(written.readAll()), text);
    }

    // An errors.log and documents written by an earlier version, readable by everyone, are
    // tightened at start too: the folder of documents and each document in it.
    void olderLogAndDocumentsAreTightenedAtStart()
    {
        TempProgram p;
        const QString errors = p.folder.errorLogPath();
        const QString output = p.path(u"Output"_s);
        const QString receipt = output + u"/Getting 2026-03-05 10-00-00.xlsx"_s;
        QVERIFY(QDir().mkpath(output));
        for (const QString& path : {errors, receipt}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Иванов, ул. Ленина 5");
        }
        // Gives the permission bits in octal, as chmod takes them: a file set to 0644 gives "644".
        // The mask removes the file's type, and a path that cannot be examined gives an empty
        // string, which equals none of the expected modes.
        const auto mode = [](const QString& path) {
            struct stat st = {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0
                       ? QString::number(st.st_mode & 07777, 8)
                       : QString();
        };
        // The modes are set after the files are written, so the umask of whoever runs the tests
        // has no effect on the starting state.
        QVERIFY(::chmod(QFile::encodeName(errors).constData(), 0644) == 0);
        QVERIFY(::chmod(QFile::encodeName(receipt).constData(), 0644) == 0);
        QVERIFY(::chmod(QFile::encodeName(output).constData(), 0755) == 0);
        const ErrorLog log(errors);

        // The log comes first, then the folder, then the document in it. The register that came
        // with the temporary folder is not listed, as only what had to be changed is.
        QCOMPARE(PrivateFiles::restrict(p.folder, p.settings(), log), (QStringList{errors, output, receipt}));
        QCOMPARE(mode(errors), u"600"_s);
        // The folder keeps the owner's execute right, without which its documents could not be
        // reached; the files are left with read and write only.
        QCOMPARE(mode(output), u"700"_s);
        QCOMPARE(mode(receipt), u"600"_s);
        QFile written(errors);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(written.readAll());
        // errors.log is both a file that is tightened and the place where this is noted, so its
        // own line is looked for in it. The folder and its documents are covered by one line.
        QVERIFY2(text.contains(u"Доступ к файлу %1 закрыт для всех, кроме его владельца."_s.arg(
                     QDir::toNativeSeparators(errors))),
                 qPrintable(text));
        QVERIFY2(text.contains(u"Доступ к папке документов %1 и к файлам в ней закрыт для всех, кроме её "
                               u"владельца."_s.arg(QDir::toNativeSeparators(output))),
                 qPrintable(text));
        QVERIFY(PrivateFiles::restrict(p.folder, p.settings(), log).isEmpty());
    }

    void missingDatabaseEndsTheProgram()
    {
        // The folder has no default register, and this is what separates the case from the row
        // "configured file missing" of basePathFallback(), where there is one to fall back to.
        TempProgram p(false);
        p.settings().set(keys::BasePath, p.path(u"gone.dat"_s));
        MainWindow w(p.folder);
        QVERIFY(!w.start());
        QVERIFY(!w.isStarted());
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text,
                 u"Файл базы данных не обнаружен. Проверьте наличие такового.\n"
                 u"При возникновении проблем обращайтесь к разработчику программы..."_s);
        QCOMPARE(scripted().messages[0].caption, u"Внимание"_s);
        QVERIFY(scripted().messages[0].warning);
        // Nothing was made in place of the missing file, and the path stays as configured.
        QVERIFY(!QFileInfo::exists(p.folder.defaultDatabasePath()));
        QVERIFY(!QFileInfo::exists(p.path(u"gone.dat"_s)));
        QCOMPARE(storedBasePath(p), p.path(u"gone.dat"_s));
        // Closing a window that never started asks nothing.
        w.close();
        QVERIFY(scripted().questions.isEmpty());
    }

    void secondCopyInTheSameFolder()
    {
        TempProgram p;
        // Held by a pointer so that the first copy can be ended in the middle of the test, while
        // the other windows live to its end.
        auto first = std::make_unique<MainWindow>(p.folder);
        QVERIFY(first->start());
        first->show();
        first->hide(); // as when minimised to the tray

        MainWindow second(p.folder);
        QVERIFY(!second.start());
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text, SecondCopy);
        QCOMPARE(scripted().messages[0].caption, u"Второй запуск программы"_s);
        QVERIFY(!scripted().messages[0].warning);
        // The first copy is untouched and comes forward.
        QVERIFY(first->database().isOpen());
        // The request to come forward reaches the first window through the event loop, so its
        // appearance is waited for rather than checked at once.
        QTRY_VERIFY(first->isVisible());

        // Once the first copy has ended, a new one starts.
        scripted().answers.enqueue(true);
        QVERIFY(first->close());
        first.reset();
        // The refusal of the second copy is still among the messages and would be mistaken for one
        // from the third.
        scripted().clear();
        MainWindow third(p.folder);
        QVERIFY(third.start());
        QVERIFY(scripted().messages.isEmpty());
    }

    void secondCopyBesideARunningProgram()
    {
        TempProgram p;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child gets a platform plugin that needs no display.
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(KORVEL2_PROGRAM), {u"--home"_s, p.folder.path()});
        QVERIFY(program.waitForStarted());
        // The lock file shows that the program has come far enough to hold the folder. Opening the
        // window here any earlier could make this process the first copy.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(p.folder.lockFilePath()), 20000);

        MainWindow w(p.folder);
        QVERIFY(!w.start());
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text, SecondCopy);
        QCOMPARE(program.state(), QProcess::Running);
        // kill() gives the program no chance to tidy up, so its lock and its socket stay in the
        // folder. The rest of the test depends on both being left there.
        program.kill();
        QVERIFY(program.waitForFinished());

        // A lock left by a copy that died does not keep the program out.
        scripted().clear();
        MainWindow after(p.folder);
        QVERIFY(after.start());
        // Nor does the socket it left: the new copy is the one asked to come forward.
        after.show();
        after.hide();
        // The hidden window comes forward only if it took over the socket when it started. Had the
        // dead program's socket stayed in its way, the request from this copy would reach nobody.
        MainWindow next(p.folder);
        QVERIFY(!next.start());
        QTRY_VERIFY(after.isVisible());
    }

    // A demo is for looking through its orders: it opens on every month and year, while its
    // own settings may still say otherwise. The program itself makes the demo, then the window
    // is opened on it again here.
    void demoOpensOnEveryMonthAndYear()
    {
        TempProgram p(false);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(KORVEL2_PROGRAM), {u"--home"_s, p.folder.path(), u"--demo"_s});
        QVERIFY(program.waitForStarted());
        const ProgramFolder demo = p.folder.demo();
        // The lock is looked for in the demo's own folder, below the one given with --home. Once
        // it is there the program is killed, which frees the folder for the windows opened in this
        // process.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(demo.lockFilePath()), 30000);
        program.kill();
        QVERIFY(program.waitForFinished());

        const QDate today = QDate::currentDate();
        // The first round takes the demo's settings as the program made them and expects 0 for
        // month and year, meaning no filter. The second switches the automatic filter on in the
        // same file, and today's month and year must then apply, so the demo does not override a
        // choice that was made.
        for (const bool toldToFilter : {false, true}) {
            if (toldToFilter)
                Settings(demo.settingsPath()).set(keys::AutoFilterApply, true);
            MainWindow w(demo);
            QVERIFY(w.start());
            QCOMPARE(w.state().monthFilter, toldToFilter ? today.month() : 0);
            QCOMPARE(w.state().yearFilter, toldToFilter ? today.year() : 0);
            QCOMPARE(w.statusPanel()->monthLabel()->text(),
                     toldToFilter ? MonthName(today.month()) : u"все месяца"_s);
            QCOMPARE(w.statusPanel()->yearLabel()->text(),
                     toldToFilter ? QString::number(today.year()) + u" год"_s : u"все года"_s);
        }
    }

    void startStateAndSplash_data()
    {
        QTest::addColumn<bool>("autoFilter");
        QTest::addColumn<bool>("longColor");
        QTest::newRow("defaults") << true << false;
        QTest::newRow("no automatic filter, long waits coloured") << false << true;
    }
    void startStateAndSplash()
    {
        QFETCH(bool, autoFilter);
        QFETCH(bool, longColor);
        TempProgram p;
        // Only values that differ from the defaults are written. The row "defaults" therefore
        // checks what the program does when the keys are missing, not when they are set to the
        // same values.
        if (!autoFilter)
            p.settings().set(keys::AutoFilterApply, false);
        if (longColor)
            p.settings().set(keys::LongColor, true);
        // Declared before the window, which is given its address, so that it is still there when
        // the window is destroyed. Its text before and after start() shows the first and the last
        // step reported.
        Splash splash;
        QCOMPARE(splash.status(), u"..::  настройка подключения к базе данных  ::.."_s);
        MainWindow w(p.folder, &splash);
        QVERIFY(w.start());
        QCOMPARE(splash.status(), u"..::  заполнение данных для фильтрации и сортировка  ::.."_s);
        QCOMPARE(w.windowTitle(), u"Корвель v2.06"_s);

        const QDate today = QDate::currentDate();
        const MainState& s = w.state();
        QCOMPARE(s.selectionMode, 1);
        QCOMPARE(s.sortColumn, 0);
        QCOMPARE(s.sortDirection, 1);
        QVERIFY(s.filterClause.isEmpty());
        QCOMPARE(s.accountType, 1);
        QCOMPARE(s.longWaitHighlight, longColor);
        // Zero stands for every month or every year, and the labels must say the same in words.
        // The state and the status panel are compared separately, as one could be right without
        // the other.
        QCOMPARE(s.monthFilter, autoFilter ? today.month() : 0);
        QCOMPARE(s.yearFilter, autoFilter ? today.year() : 0);
        QCOMPARE(w.statusPanel()->monthLabel()->text(),
                 autoFilter ? MonthName(today.month()) : u"все месяца"_s);
        QCOMPARE(w.statusPanel()->yearLabel()->text(),
                 autoFilter ? QString::number(today.year()) + u" год"_s : u"все года"_s);
    }

    void scheduledBackupAtStart()
    {
        TempProgram p;
        const QString copies = p.path(u"copies"_s);
        Settings s = p.settings();
        s.set(keys::BackupDir, copies);
        s.set(keys::BackupAuto, true);
        s.set(keys::AutomateType, 2); // "еженедельно"
        // A next date of today makes the backup due at this start. The folder for the copies is
        // not made here, so the backup has to make it.
        s.set(keys::NextDate, QDate::currentDate());
        s.set(keys::InSilent, true); // "Резервировать молча"
        MainWindow w(p.folder);
        QVERIFY(w.start());
        QVERIFY(Maintenance::isRegisterDatabase(Maintenance::backupFilePath(copies, QDate::currentDate())));
        // The date moves on by seven days, the weekly step, and is read from freshly loaded
        // settings, so it must have been stored and not only kept by the window.
        QCOMPARE(p.settings().get(keys::NextDate), QDate::currentDate().addDays(7));
        QVERIFY(scripted().messages.isEmpty());
    }

    void serverConnectionParameters()
    {
        TempProgram p;
        Settings s = p.settings();
        QVERIFY(!DatabaseLocation::usesServer(s));
        QCOMPARE(DatabaseLocation::connectionParams(s, u"/x/k.dat"_s).path, u"/x/k.dat"_s);
        // With the key missing, the cache size is the key's own fallback; once 96 is stored, the
        // second call has to give 96. The parameters are worked out anew from the settings each
        // time.
        QCOMPARE(DatabaseLocation::connectionParams(s, u"/x/k.dat"_s).pageCacheMiB, keys::PageCache.fallback);
        s.set(keys::PageCache, 96);
        QCOMPARE(DatabaseLocation::connectionParams(s, u"/x/k.dat"_s).pageCacheMiB, 96);
        // Written with capitals on purpose: usesServer() must still recognise it, and the
        // parameters below carry the lower-case form that the rest of the code compares with.
        s.set(keys::Engine, u"PostgreSQL"_s);
        s.set(keys::ServerHost, u"db.workshop"_s);
        s.set(keys::ServerPort, 6543);
        s.set(keys::ServerDatabase, u"register"_s);
        s.set(keys::ServerUser, u"desk"_s);
        QVERIFY(DatabaseLocation::usesServer(s));
        // The variable may be set where the tests are run and would win over the settings, hiding
        // both of the checks that follow.
        qunsetenv("KORVEL_DB_PASSWORD");
        // The old file password that Main/DatabasePassword defaults to is no server password.
        QCOMPARE(DatabaseLocation::connectionParams(s, QString()).password, QString());
        s.set(keys::DatabasePassword, u"from-settings"_s);
        ConnectionParams c = DatabaseLocation::connectionParams(s, u"/x/k.dat"_s);
        QCOMPARE(c.engine, u"postgresql"_s);
        QCOMPARE(c.host, u"db.workshop"_s);
        QCOMPARE(c.port, 6543);
        QCOMPARE(c.database, u"register"_s);
        QCOMPARE(c.user, u"desk"_s);
        QCOMPARE(c.password, u"from-settings"_s);
        // The settings still hold a password at this point, so the comparison shows that the
        // environment comes first.
        qputenv("KORVEL_DB_PASSWORD", "from-environment");
        QCOMPARE(DatabaseLocation::connectionParams(s, QString()).password, u"from-environment"_s);
        // Left in place, the variable would override the password that startOnAServer() puts into
        // its settings.
        qunsetenv("KORVEL_DB_PASSWORD");
    }

    void startOnAServer()
    {
        if (!korvel::test::TestDatabase::engines().contains(u"postgresql"_s))
            QSKIP("KORVEL_TEST_PG names no server");
        korvel::test::TestDatabase server(u"postgresql"_s);
        TempProgram p(false);
        Settings s = p.settings();
        // The window is sent to the test database purely through stored settings, the way a desk's
        // program finds its server; no parameters are handed to it directly.
        const ConnectionParams& c = server->params();
        s.set(keys::Engine, u"postgresql"_s);
        s.set(keys::ServerHost, c.host);
        s.set(keys::ServerPort, c.port);
        s.set(keys::ServerDatabase, c.database);
        s.set(keys::ServerUser, c.user);
        s.set(keys::DatabasePassword, c.password);
        MainWindow w(p.folder);
        QVERIFY(w.start());
        QCOMPARE(w.database().params().engine, u"postgresql"_s);
        // BasePath must stay unwritten and no message may appear, even though the folder has no
        // register file. With a file register the same folder would end the start with a warning.
        QVERIFY(w.database().isOpen());
        // No file is looked for or written when the register is on a server.
        QCOMPARE(storedBasePath(p), Absent);
        QVERIFY(scripted().messages.isEmpty());
    }
};

// A class with Q_OBJECT declared in a .cpp file needs its moc output included in that same file,
// after the class.
KORVEL_TEST_MAIN(StartTest)
#include "StartTest.moc"
