/*
 * Exercises error logging at two levels. Some tests call append and describe on an ErrorLog
 * directly; the others let an exception escape from an event handler or a window command and then
 * compare the log with the message shown to the desk. Messages, questions and prepared answers
 * pass through scripted(), which the tests share and which is emptied before each one. The
 * application's own log is shared as well, so a test that makes the program log something first
 * points it at a temporary folder with setPath.
 */
#include "app/ErrorLog.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "core/Exception.h"
#include "data/Database.h"
#include "settings/Settings.h"
#include "tests/app/TempProgram.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <stdexcept>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;
using korvel::test::TempProgram;

namespace {

// The rule above and below each entry. Lines are compared whole, so its length of 61 is part of
// the checked layout.
const QString Dashes = QString(61, u'-');

// Opened without text mode, so the \r\n line ends arrive unchanged. A file that cannot be opened
// reads as an empty text, so a check that something is absent proves nothing until another check
// has found an entry.
QString readLog(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// An object whose event handler fails, as a command's slot might.
class Failing : public QObject
{
public:
    // Must be set before a User event is sent: event() calls it unchecked, and an empty
    // std::function would throw an error of its own.
    std::function<void()> fail;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            fail();
        return QObject::event(e);
    }
};

// Dereferences the instance unchecked, so it is usable only while the Application built in main
// exists.
Application& app()
{
    return *Application::instance();
}

} // namespace

class ErrorLogTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so message and question
    // counts start from zero.
    void init() { scripted().clear(); }

    void layoutOfFirstAndLaterEntries()
    {
        QTemporaryDir dir;
        const ErrorLog log(dir.filePath(u"errors.log"_s));
        // Fixed moments make the entry predictable: the day is spelled out below, while the time
        // goes through the same locale call as in the log.
        const QDateTime first(QDate(2026, 12, 14), QTime(16, 7, 35));
        const QDateTime second(QDate(2026, 12, 15), QTime(9, 0, 1));
        QVERIFY(log.append({u"Exception"_s, u"DatabaseError"_s},
                           u"Ошибка выполнения запроса: нет таблицы\nSELECT 1"_s, first));
        const QString longTime1 = QLocale().toString(first.time(), QLocale::LongFormat);
        // The first entry opens with one line end. The \n inside the message comes out as \r\n, so
        // the message and its SQL stand on lines of their own.
        const QString entry1 =
            u"\r\n14.12.2026 "_s + longTime1 + u"\r\n"_s + Dashes +
            u"\r\nException => DatabaseError:\r\nОшибка выполнения запроса: нет таблицы\r\n"
            u"SELECT 1\r\n"_s +
            Dashes + u"\r\n"_s;
        QCOMPARE(readLog(log.path()), entry1);

        QVERIFY(
            log.append({u"Exception"_s, u"FileError"_s, u"DocumentError"_s}, u"шаблон не найден"_s, second));
        const QString longTime2 = QLocale().toString(second.time(), QLocale::LongFormat);
        // A later entry opens with two line ends, which leaves two empty lines after the closing
        // dashes. The earlier entry must still stand unchanged in front of it.
        QCOMPARE(readLog(log.path()),
                 entry1 + u"\r\n\r\n15.12.2026 "_s + longTime2 + u"\r\n"_s + Dashes +
                     u"\r\nException => FileError => DocumentError:\r\nшаблон не найден\r\n"_s + Dashes +
                     u"\r\n"_s);
        // The file is UTF-8.
        QFile raw(log.path());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(raw.readAll().contains("шаблон не найден"));
    }

    // The log may quote clients' names and addresses from a failed statement: it is its
    // owner's alone from its first entry, whatever the umask, and stays so as it grows.
    void theLogIsTheOwnersAlone_data()
    {
        QTest::addColumn<int>("umask");
        QTest::newRow("022") << 022;
        QTest::newRow("000") << 0;
        // This mask takes away the owner's write permission: 0600 & ~0277 gives 0400. The expected
        // 600 therefore cannot come from the creation mode alone; the permissions have to be set
        // explicitly.
        QTest::newRow("277") << 0277;
    }
    void theLogIsTheOwnersAlone()
    {
        QFETCH(int, umask);
        QTemporaryDir dir;
        const ErrorLog log(dir.filePath(u"errors.log"_s));
        // The umask belongs to the whole process. It changes only after the temporary folder is
        // made, so the folder keeps its write permission, and the guard restores it even when a
        // failed check returns early.
        const mode_t before = ::umask(mode_t(umask));
        const auto restored = qScopeGuard([before] { ::umask(before); });
        const auto mode = [&] {
            struct stat st = {};
            // Drops the file type and keeps the permission bits. A missing file gives -1, which
            // can never match the expected text.
            return ::stat(QFile::encodeName(log.path()).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };
        QVERIFY(log.append({u"Exception"_s}, u"Иванов, ул. Ленина 5"_s));
        QCOMPARE(QString::number(mode(), 8), u"600"_s);
        // The second entry meets an existing file, so this covers opening for growth as well as
        // creation.
        QVERIFY(log.append({u"Exception"_s}, u"второе"_s));
        QCOMPARE(QString::number(mode(), 8), u"600"_s);
        QVERIFY(readLog(log.path()).contains(u"второе"_s));
    }

    void classChains_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("chain");
        QTest::addColumn<QString>("message");
        QTest::newRow("database error") << 0 << u"Exception => DatabaseError"_s << u"нет связи"_s;
        QTest::newRow("document error")
            << 1 << u"Exception => FileError => DocumentError"_s << u"нет связи"_s;
        QTest::newRow("standard library") << 2 << u"std::exception => std::runtime_error"_s << u"нет связи"_s;
        QTest::newRow("anything else") << 3 << u"unknown"_s << u"Неизвестная ошибка"_s;
    }
    void classChains()
    {
        QFETCH(int, kind);
        QFETCH(QString, chain);
        QFETCH(QString, message);
        std::exception_ptr error;
        try {
            switch (kind) {
            case 0:
                throw DatabaseError(u"нет связи"_s);
            case 1:
                throw DocumentError(u"нет связи"_s);
            case 2:
                // The narrow text is UTF-8 and has to come back from describe as the same
                // Cyrillic.
                throw std::runtime_error("нет связи");
            default:
                // An int carries no class name or message, so describe must fall back to "unknown"
                // and a fixed text.
                throw 42;
            }
        } catch (...) {
            // Keeps the exception alive after the handler ends, whatever its type, so that
            // describe can examine it outside the catch block.
            error = std::current_exception();
        }
        QStringList classes;
        QString text;
        ErrorLog::describe(error, classes, text);
        // The chain runs from the base class to the thrown one.
        QCOMPARE(classes.join(u" => "_s), chain);
        QCOMPARE(text, message);
    }

    void whateverEscapesIsLoggedAndReported_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("chainLine");
        QTest::newRow("own error") << 0 << u"Exception => FileError:"_s;
        QTest::newRow("standard library") << 1 << u"std::exception => std::logic_error:"_s;
        QTest::newRow("anything else") << 2 << u"unknown:"_s;
    }
    void whateverEscapesIsLoggedAndReported()
    {
        QFETCH(int, kind);
        QFETCH(QString, chainLine);
        QTemporaryDir dir;
        app().errorLog().setPath(dir.filePath(u"errors.log"_s));
        Failing f;
        f.fail = [kind] {
            if (kind == 0)
                throw FileError(u"диск полон"_s);
            if (kind == 1)
                throw std::logic_error("сбой");
            throw 7;
        };
        QEvent e(QEvent::User);
        // Delivery is synchronous: when this returns, the exception has been caught, logged and
        // reported. One that got through would surface here, in the test.
        QCoreApplication::sendEvent(&f, &e);
        // The program goes on: the next event is handled as usual.
        QEvent again(QEvent::User);
        f.fail = [] {};
        QCoreApplication::sendEvent(&f, &again);
        const QStringList lines = readLog(app().errorLog().path()).split(u"\r\n"_s);
        // The shortest entry splits into seven parts: an empty one, date and time, dashes, chain,
        // message, dashes, and the empty part after the last line end. The size is checked first
        // because at() needs a valid index.
        QVERIFY(lines.size() >= 7);
        QCOMPARE(lines.at(0), QString());
        QCOMPARE(lines.at(2), Dashes);
        QCOMPARE(lines.at(3), chainLine);
        // Still one message after two events, so the harmless second event reported nothing.
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text,
                 u"Во время работы программы возникла ошибка. Данные об ошибке сохранены в файл errors.log. "
                 u"По возможности передайте файл разработчикам."_s);
        QCOMPARE(scripted().messages[0].caption, u"Ошибка в программе"_s);
        QVERIFY(scripted().messages[0].warning);
    }

    // With errors.log out of reach the box cannot send the desk to it: it shows the error.
    void anErrorThatCannotBeLoggedIsShown()
    {
        QTemporaryDir dir;
        // The parent folder is never created, so the file cannot be opened. The last check below
        // shows that logging does not create it either.
        app().errorLog().setPath(dir.filePath(u"no-such-folder/errors.log"_s));
        Failing f;
        f.fail = [] { throw FileError(u"диск полон"_s); };
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&f, &e);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(
            scripted().messages[0].text,
            u"Во время работы программы возникла ошибка, а записать ее в файл errors.log не удалось. "
            u"По возможности передайте разработчикам этот текст:\n\nException => FileError:\nдиск полон"_s);
        QCOMPARE(scripted().messages[0].caption, u"Ошибка в программе"_s);
        QVERIFY(!QFileInfo::exists(dir.filePath(u"no-such-folder/errors.log"_s)));
    }

    // A broken template is the workshop's to mend: the desk reads what is wrong, the log keeps
    // the reader's own account as well.
    void aBrokenTemplateIsToldAsItIs()
    {
        QTemporaryDir dir;
        app().errorLog().setPath(dir.filePath(u"errors.log"_s));
        Failing f;
        f.fail = [] {
            // The first text is for the desk and the log; the second, the reader's account,
            // appears only in the log, on the line after it.
            throw TemplateError(u"Шаблон документа \"Documents/Getting.xltx\" не открывается: файл пуст."_s,
                                u"Книга повреждена (Not a zip archive)."_s);
        };
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&f, &e);
        QCOMPARE(scripted().messages.size(), 1);
        // The template's text stands alone, without the general sentence about an error in the
        // program, and under a caption of its own.
        QCOMPARE(scripted().messages[0].text,
                 u"Шаблон документа \"Documents/Getting.xltx\" не открывается: файл пуст."_s);
        QCOMPARE(scripted().messages[0].caption, u"Шаблон документа"_s);
        QVERIFY(scripted().messages[0].warning);
        const QStringList lines = readLog(app().errorLog().path()).split(u"\r\n"_s);
        QVERIFY(lines.size() >= 7);
        QCOMPARE(lines.at(3), u"Exception => FileError => DocumentError => TemplateError:"_s);
        QCOMPARE(lines.at(4), u"Шаблон документа \"Documents/Getting.xltx\" не открывается: файл пуст."_s);
        QCOMPARE(lines.at(5), u"Книга повреждена (Not a zip archive)."_s);
    }

    void aFailingCommandOfTheProgram_data()
    {
        QTest::addColumn<bool>("byShortcut");
        QTest::newRow("Ctrl+Alt+X") << true;
        QTest::newRow("the window's close button") << false;
    }
    void aFailingCommandOfTheProgram()
    {
        QFETCH(bool, byShortcut);
        TempProgram p;
        // Makes the exit empty the bin, which is the step that is going to fail.
        p.settings().set(keys::TrashAutoEmpty, true);
        app().errorLog().setPath(p.folder.errorLogPath());
        // Emptying the bin at exit meets a database without its bin; the program still ends.
        auto failingExit = [&] {
            // A whole register for each run: the previous one lost its bin.
            QFile::remove(p.folder.defaultDatabasePath());
            ProgramFolder::createDatabase(p.folder.defaultDatabasePath());
            // The window lives only inside the lambda, so it is gone before the next run removes
            // the database file.
            MainWindow w(p.folder);
            QVERIFY(w.start());
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            if (byShortcut) {
                // The shortcut is matched only in an active window; closing through the window
                // handle needs no focus.
                w.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&w));
            }
            // Dropped only after start() has succeeded on a complete register, so the failure
            // falls in the exit and not in the opening.
            w.database().exec(u"DROP TABLE Deleted"_s);
            // Queued beforehand, because the exit asks its question while the key press or close
            // call is still being handled.
            scripted().answers.enqueue(true);
            if (byShortcut)
                QTest::keyClick(&w, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
            else
                w.windowHandle()->close(); // as the window system's close button does
            QCoreApplication::processEvents();
            // The failed emptying must not stop the rest of the exit: the window is hidden and the
            // database closed.
            QVERIFY(!w.isVisible());
            QVERIFY(!w.database().isOpen());
        };
        const QDate today = QDate::currentDate();
        failingExit();
        QCOMPARE(scripted().questions.size(), 1);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].caption, u"Ошибка в программе"_s);

        const QString log = readLog(p.folder.errorLogPath());
        QStringList lines = log.split(u"\r\n"_s);
        QCOMPARE(lines.at(0), QString());
        // Only the day is compared, since the exact time of writing is not known here.
        QVERIFY2(lines.at(1).startsWith(QLocale().toString(today, QLocale::ShortFormat) + u' '),
                 qPrintable(lines.at(1)));
        QCOMPARE(lines.at(2), Dashes);
        QCOMPARE(lines.at(3), u"Exception => DatabaseError:"_s);
        QVERIFY2(lines.at(4).contains(u"Deleted"_s), qPrintable(lines.at(4)));
        // Searching from index 3 skips the opening dashes at 2. A result above 4 means at least
        // one message line, and the database's message may take several.
        const qsizetype closing = lines.indexOf(Dashes, 3);
        QVERIFY(closing > 4);
        // With a one-line message the closing dashes are at 5 and the split has 7 parts, the last
        // one empty.
        QCOMPARE(lines.size(), closing + 2); // the file ends with the dashes' line end
        QVERIFY(lines.last().isEmpty());

        failingExit();
        QCOMPARE(scripted().messages.size(), 2);
        const QString twice = readLog(p.folder.errorLogPath());
        // The second failure is appended; the first entry stays as it was.
        QVERIFY(twice.startsWith(log));
        const QStringList more = twice.mid(log.size()).split(u"\r\n"_s);
        QCOMPARE(more.at(0), QString());
        QCOMPARE(more.at(1), QString());
        // One place later than in the first entry, because of the extra leading line end: 0 and 1
        // are empty, 2 is the date, 3 the dashes, 4 the chain.
        QCOMPARE(more.at(3), Dashes);
        QCOMPARE(more.at(4), u"Exception => DatabaseError:"_s);
        QCOMPARE(twice.count(u"Exception => DatabaseError:"_s), 2);
    }

    void theServerPasswordNeverReachesTheLog()
    {
        const QString password = u"Sekret-2840062-x"_s;
        TempProgram p(false);
        Settings s = p.settings();
        s.set(keys::Engine, u"postgresql"_s);
        // PostgreSQL's client takes a host that begins with a slash as a socket folder. This one
        // does not exist, so connecting fails without any server or network.
        s.set(keys::ServerHost, u"/nonexistent-korvel-socket"_s);
        s.set(keys::ServerUser, u"desk"_s);
        qputenv("KORVEL_DB_PASSWORD", password.toUtf8());
        app().errorLog().setPath(p.folder.errorLogPath());
        MainWindow w(p.folder);
        QVERIFY(!w.start()); // the desk is asked whether to try again, and says no
        qunsetenv("KORVEL_DB_PASSWORD");
        QCOMPARE(scripted().questions.size(), 1);
        const QString message = scripted().questions.first().text;
        QVERIFY(message.contains(u"/nonexistent-korvel-socket"_s));
        QVERIFY(!message.contains(password));
        const QString log = readLog(p.folder.errorLogPath());
        // Shows that the failure was really logged, which gives the next check its meaning.
        QVERIFY(log.contains(u"Exception => DatabaseError:"_s));
        QVERIFY(!log.contains(password));

        // Should a message ever carry it, the log masks it.
        app().errorLog().append({u"Exception"_s}, u"password="_s + password);
        QVERIFY(!readLog(p.folder.errorLogPath()).contains(password));
        // The key stays and only the value is replaced, which also proves that the entry was
        // written.
        QVERIFY(readLog(p.folder.errorLogPath()).contains(u"password=***"_s));
    }
};

int main(int argc, char** argv)
{
    // Built before the test object runs, because the tests reach the log and the exception
    // handling through this instance.
    korvel::Application application(argc, argv);
    korvel::test::prepareTestRun();
    ErrorLogTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "ErrorLogTest.moc"
