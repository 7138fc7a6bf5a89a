// A desk on a server that restarts and stops under it. The test runs a PostgreSQL cluster of
// its own, as the shared test server must never be stopped.

#include "app/Application.h"
#include "app/ErrorLog.h"
#include "app/MainTableController.h"
#include "app/MainWindow.h"
#include "app/StatusPanel.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "register/MainTableModel.h"
#include "register/SampleRegister.h"
#include "register/gui/MainGrid.h"
#include "settings/Settings.h"
#include "tests/app/TempProgram.h"
#include "tests/support/PrivateServer.h"
#include "tests/support/TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::PrivateServer;
using korvel::test::scripted;
using korvel::test::TempProgram;

namespace {

// Compared with the status label character for character and also used to measure whether the
// label is wide enough.
const QString Lost = u"Нет связи с сервером базы данных, повторное подключение…"_s;
const QString Back = u"Связь с сервером восстановлена"_s;

// A file that cannot be opened reads as empty, so a missing log makes the contains() checks fail
// in the ordinary way.
QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Sets nothing but the model and returns the new Id, by which the test then looks for the order in
// the grid of the other desk.
qint64 newOrder(Database& db, const QString& model)
{
    return db.append(u"MainTable"_s, OrderRow().model(model).values());
}

// Runs a menu command as the user would: from the event loop, where whatever it lets escape
// reaches the program's error handler.
void runCommand(QAction* command)
{
    // Set before the command is triggered: if trigger() throws, the wait below still ends and the
    // error goes on to the program's handler.
    bool done = false;
    QTimer::singleShot(0, [&] {
        done = true;
        command->trigger();
    });
    QTRY_VERIFY(done);
    // Gives the event loop another moment for whatever the command has queued, such as a message,
    // before the caller checks.
    QTest::qWait(50);
}

} // namespace

class ReconnectTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { scripted().clear(); }

    void aDeskSurvivesARestartAndAStop()
    {
        if (!PrivateServer::available())
            QSKIP("the PostgreSQL server programs are not installed");
        PrivateServer server;
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        const ConnectionParams params = server.createRegister(u"korvel_desk"_s);
        {
            // In a block of its own, so this connection is closed before the program opens its
            // own.
            Database db(params);
            db.open();
            SampleRegister::fill(db, 300);
        }
        TempProgram program(false);
        program.useServer(params);
        // With the filter on, the grid could leave out orders that the checks below look for by
        // id.
        program.settings().set(keys::AutoFilterApply, false);
        // Sends the log to the temporary folder, where the test reads it back.
        Application::instance()->errorLog().setPath(program.folder.errorLogPath());
        MainWindow w(program.folder);
        QVERIFY(w.start());
        w.resize(900, 500);
        w.show();
        MainGrid* grid = w.mainTable()->grid();
        QLabel* said = w.statusPanel()->connectionLabel();
        // The label is hidden until there is something to say about the connection.
        QVERIFY(said->isHidden());
        Database& db = w.database();
        QVERIFY(grid->model()->rowCount() > 2);
        // Gives 0 for an order without a client, since an empty value converts to 0; the search
        // for a second client below counts on that.
        const auto clientOf = [&](int row) {
            return db
                .scalar(u"SELECT ClientId FROM MainTable WHERE Id = %1"_s.arg(grid->model()->orderId(row)))
                .toLongLong();
        };
        // Asked over the program's own connection, so a right answer after an outage also shows
        // that this connection works again.
        const auto marks = [&](qint64 client) {
            // 2 black list, 1 white list
            return db
                .scalar(
                    u"SELECT CASE WHEN TooBad = true THEN 2 ELSE 0 END + "
                    u"CASE WHEN TooGood = true THEN 1 ELSE 0 END FROM Clients WHERE Id = %1"_s.arg(client))
                .toInt();
        };

        // A write just before the restart is there after it.
        grid->setCurrentRow(0);
        const qint64 first = clientOf(0);
        QCOMPARE(marks(first), 0);
        runCommand(w.action(u"actionWhiteList"_s));
        QVERIFY2(server.restart(), qPrintable(server.failure()));
        // Nobody runs a command here: the desk has to notice the loss by itself within five
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(said->text(), Lost, 5000);
        QVERIFY(said->isVisible());
        QVERIFY2(
            said->width() >= said->fontMetrics().horizontalAdvance(Lost),
            qPrintable(u"%1 of %2 px"_s.arg(said->width()).arg(said->fontMetrics().horizontalAdvance(Lost))));
        QTRY_COMPARE_WITH_TIMEOUT(said->text(), Back, 10000);
        QCOMPARE(marks(first), 1);
        // A connection lost and regained with no command under way must not bring up an error box.
        // If one did, the log is printed to tell why.
        QVERIFY2(scripted().messages.isEmpty(), qPrintable(readFile(program.folder.errorLogPath())));

        // The notifications are listened to again.
        Database other(params);
        // A second desk, connected after the restart, whose insert the main window can learn of
        // just by being told or by looking.
        other.open();
        qint64 added = newOrder(other, u"после перезапуска"_s);
        // The short limit matters: the order must turn up with no action at this desk.
        QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowOfOrder(added) >= 0, 1500);

        // Stopped: a write in the outage fails whole and is reported; nothing else is.
        other.close();
        // The first row with a client who is neither the one marked above nor missing, so that the
        // marks start from 0. If there is none, the loop stops at the row count and the check
        // after it fails.
        int current = 0;
        while (current < grid->model()->rowCount() && (clientOf(current) == first || clientOf(current) == 0))
            ++current;
        QVERIFY(current < grid->model()->rowCount());
        grid->setCurrentRow(current);
        const qint64 second = clientOf(current);
        QCOMPARE(marks(second), 0);
        QVERIFY2(server.stop(), qPrintable(server.failure()));
        QTRY_COMPARE_WITH_TIMEOUT(said->text(), Lost, 5000);
        // A little extra time, so that an error box coming late would still be caught by the next
        // line.
        QTest::qWait(300);
        QVERIFY(scripted().messages.isEmpty());
        runCommand(w.action(u"actionBlackList"_s));
        QTRY_COMPARE_WITH_TIMEOUT(scripted().messages.size(), 1, 2000);
        // The user gets the general message, while the cause, with the name of the exception, goes
        // to the log that is checked next.
        QCOMPARE(scripted().messages.first().text, ErrorLog::userMessage());
        const QString log = readFile(program.folder.errorLogPath());
        QVERIFY2(log.contains(u"DatabaseError"_s) && log.contains(u"Нет связи с сервером базы данных"_s),
                 qPrintable(log));
        // The failed command must not make the label claim anything else about the connection.
        QCOMPARE(said->text(), Lost);

        QVERIFY2(server.start(), qPrintable(server.failure()));
        QElapsedTimer sinceStart;
        // Measured for the printed line alone; the limit the test sets is the twelve seconds of
        // the wait.
        sinceStart.start();
        QTRY_COMPARE_WITH_TIMEOUT(said->text(), Back, 12000);
        qInfo("server started to connection back: %lld ms", sinceStart.elapsed());
        QCOMPARE(marks(second), 0); // the refused write left nothing behind
        // Writes work again, and so does the live refresh.
        QCOMPARE(grid->currentOrder(), grid->model()->orderId(current));
        runCommand(w.action(u"actionBlackList"_s));
        QCOMPARE(marks(second), 2);
        // Still the one message from the outage, so the repeated command raised none.
        QCOMPARE(scripted().messages.size(), 1);
        other.open();
        added = newOrder(other, u"после остановки"_s);
        QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowOfOrder(added) >= 0, 1500);
        // Being back is said for a while only.
        QCOMPARE(said->text(), Back);
    }

    // A desk started while the server is away says so, names the server and offers to try
    // again; a try that reaches it starts the program, a "нет" ends it without an error box.
    void aDeskStartedWithTheServerAwayAsksToRetry()
    {
        if (!PrivateServer::available())
            QSKIP("the PostgreSQL server programs are not installed");
        PrivateServer server;
        QVERIFY2(server.failure().isEmpty(), qPrintable(server.failure()));
        const ConnectionParams params = server.createRegister(u"korvel_away"_s);
        QVERIFY2(server.stop(), qPrintable(server.failure()));
        TempProgram program(false);
        program.useServer(params);
        Application::instance()->errorLog().setPath(program.folder.errorLogPath());

        // One yes for each of the two questions expected before the server is reached.
        scripted().answers << true << true;
        int asked = 0;
        // The first question leaves the server down, so the retry fails and a second one follows.
        // That one starts the server before its yes is returned, so the next try succeeds and
        // asked ends at 2.
        scripted().onQuestion = [&](const QString&) {
            if (++asked == 2)
                QVERIFY(server.start());
        };
        {
            // In a block, so the window and its connection are gone before the server is stopped
            // again.
            MainWindow w(program.folder);
            QVERIFY(w.start());
        }
        QCOMPARE(asked, 2);
        const test::ShownMessage question = scripted().questions.first();
        QCOMPARE(question.caption, u"Нет связи с сервером"_s);
        QVERIFY2(question.text.startsWith(
                     u"Не удалось подключиться к серверу базы данных %1, порт %2 (база данных "
                     u"\"korvel_away\""_s.arg(params.host)
                         .arg(params.port)),
                 qPrintable(question.text));
        QVERIFY(question.text.endsWith(u"Повторить попытку подключения?"_s));
        QVERIFY(scripted().messages.isEmpty());
        // The failed tries leave their trace in the log although no error box was shown.
        QVERIFY(readFile(program.folder.errorLogPath()).contains(u"Не удалось открыть базу данных"_s));

        // Drops the recorded questions and the queued answers: the count below starts from zero,
        // and with no yes waiting the question is taken as declined.
        scripted().clear();
        QVERIFY2(server.stop(), qPrintable(server.failure()));
        MainWindow refused(program.folder);
        QVERIFY(!refused.start());
        QCOMPARE(scripted().questions.size(), 1);
        QVERIFY(scripted().messages.isEmpty());
    }
};

int main(int argc, char** argv)
{
    // The tests take the error log from Application::instance() and need its handler for errors
    // leaving a command, so this object must exist before they run.
    korvel::Application application(argc, argv);
    korvel::test::prepareTestRun();
    ReconnectTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "ReconnectTest.moc"
