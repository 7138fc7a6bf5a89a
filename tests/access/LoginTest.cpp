/*
 * Drives the login dialog with simulated keys and clicks against a test database and checks when
 * it closes, what outcome it reports and which messages it gives. Each test builds a Fixture
 * first, which empties the shared scripted() record, so message counts start at zero. Most tests
 * show a Login themselves and read outcome() once it is hidden. The others call Login::atStart or
 * Login::lock, which return when their dialog is done, so the handler that plays the user has to
 * be set with onNextModal before the call.
 */
#include "access/Login.h"
#include "access/AccountsBook.h"
#include "settings/Settings.h"
#include "tests/support/Interact.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;
using namespace korvel;
using namespace korvel::test;

namespace {

// These texts are compared whole, with the leading blanks, so a change of wording in the dialog
// has to be repeated here.
const QString StartText =
    u"    Для начала полноценной работы в программе предлагаю Вам ввести Ваш login и пароль..."_s;
const QString LockText = u"    Программа была заблокирована. Прошу Вас ввести свой login и пароль..."_s;
const QString WrongText =
    u"Введенный Вами login или пароль неверен. Пожалуйста, будьте внимательны при наборе Ваших данных."_s;
const QString IntruderText = u"Вы, вероятно, незванный гость... Прошу Вас, не заходите в программу, не "
                             u"предназначенную для Вашего просмотра."_s;

// A register with three accounts, one of each type, and the program's settings file.
struct Fixture
{
    // Has to stay declared before settings: members are built in order of declaration, and
    // settings takes its path from tdb.dir().
    TestDatabase tdb;
    Settings settings{tdb.dir().filePath(u"korvel2.ini"_s)};

    // With withAccounts false the register stays empty, which is the case that atStart and lock
    // answer without a dialog. The engine name selects the database the fixture runs on.
    explicit Fixture(bool withAccounts = true, const QString& engine = u"sqlite"_s) : tdb(engine)
    {
        // The record is shared by all tests of the program, so messages left by an earlier test
        // would be counted in this one.
        scripted().clear();
        if (!withAccounts)
            return;
        // The book is needed just to write the rows. The dialogs get the database itself, so it
        // may go out of scope here.
        AccountsBook book(tdb.db());
        book.add(u"Админ"_s, u"Корень-1"_s, 1);
        book.add(u"Dispatch"_s, u"d1"_s, 2);
        book.add(u"Начальник"_s, u"Шеф"_s, 3);
    }
};

// Looks the box up by object name. Callers use the pointer unchecked, so the dialog must keep a
// QLineEdit with this name.
QLineEdit* loginBox(QWidget* dialog)
{
    return dialog->findChild<QLineEdit*>(u"loginEdit"_s);
}
QLineEdit* passwordBox(QWidget* dialog)
{
    return dialog->findChild<QLineEdit*>(u"passwordEdit"_s);
}

// Types a login and a password and presses "ОК".
void attempt(QWidget* dialog, const QString& login, const QString& password)
{
    // A refused attempt leaves the typed text in both boxes, so without clearing them the next
    // login would mix with the previous one.
    loginBox(dialog)->clear();
    passwordBox(dialog)->clear();
    typeKeys(loginBox(dialog), login);
    typeKeys(passwordBox(dialog), password);
    clickButton(dialog, u"okButton"_s);
}

} // namespace

class LoginTest : public QObject
{
    Q_OBJECT

private slots:
    void dialogShowsItsTextsAndMasksThePassword()
    {
        Fixture f;
        Login start(f.tdb.db(), f.settings, Login::Purpose::Start);
        QCOMPARE(start.windowTitle(), u"вход в программу"_s);
        QCOMPARE(start.findChild<QLabel*>(u"promptLabel"_s)->text(), StartText);
        QCOMPARE(start.findChild<QPushButton*>(u"okButton"_s)->text(), u"ОК"_s);
        QCOMPARE(start.findChild<QPushButton*>(u"exitButton"_s)->text(), u"выход"_s);
        QVERIFY(start.windowFlags() & Qt::Tool);
        // Without the hint the title bar offers no close button. Close requests that arrive by
        // other ways are covered by onlyTheButtonsLeaveTheDialog().
        QVERIFY(!(start.windowFlags() & Qt::WindowCloseButtonHint));
        start.show();
        // focusWidget() is null while no window of the application has the focus, so the check
        // below has to wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(&start));
        QCOMPARE(QApplication::focusWidget(), loginBox(&start));
        QTest::keyClicks(passwordBox(&start), u"abc"_s);
        // displayText() is what the box paints and text() what it holds: three typed letters show
        // as three stars, while the real password stays readable for the check.
        QCOMPARE(passwordBox(&start)->displayText(), u"***"_s);
        QCOMPARE(passwordBox(&start)->text(), u"abc"_s);

        // The purpose selects the prompt at construction, so this dialog need not be shown.
        Login lock(f.tdb.db(), f.settings, Login::Purpose::Lock);
        QCOMPARE(lock.findChild<QLabel*>(u"promptLabel"_s)->text(), LockText);
    }

    // Gives three rows per engine, so two engines would make six. Logins are typed in another case
    // than stored, passwords exactly as stored. Cyrillic has its own rows because SQLite by itself
    // folds the case of ASCII letters only, so a Latin row alone would not show that "НАЧАЛЬНИК"
    // finds "Начальник".
    void loginIgnoresLetterCaseOfTheLogin_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        for (const QString& e : TestDatabase::engines()) {
            QTest::addRow("%s, latin", qPrintable(e))
                << e << u"DISPATCH"_s << u"d1"_s << 2 << u"Корвель v2.05 - Dispatch (диспетчер)"_s;
            QTest::addRow("%s, cyrillic", qPrintable(e))
                << e << u"НАЧАЛЬНИК"_s << u"Шеф"_s << 3 << u"Корвель v2.05 - Начальник (начальник)"_s;
            QTest::addRow("%s, administrator", qPrintable(e))
                << e << u"админ"_s << u"Корень-1"_s << 1 << u"Корвель v2.05 - Админ (администратор)"_s;
        }
    }
    // The title must carry the login as it is stored, not as typed: "DISPATCH" logs in and the
    // title says "Dispatch". The dialog is shown without a nested event loop and lives until the
    // end of the test, so its outcome can be read after it has hidden itself.
    void loginIgnoresLetterCaseOfTheLogin()
    {
        QFETCH(QString, engine);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, type);
        QFETCH(QString, title);
        Fixture f(true, engine);
        Login dialog(f.tdb.db(), f.settings, Login::Purpose::Start);
        dialog.show();
        typeKeys(loginBox(&dialog), login);
        typeKeys(passwordBox(&dialog), password);
        QTest::keyClick(passwordBox(&dialog), Qt::Key_Return); // Enter does what "ОК" does
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.outcome().outcome, LoginOutcome::LoggedIn);
        QCOMPARE(dialog.outcome().accountType, type);
        QCOMPARE(dialog.outcome().title, title);
        QVERIFY(scripted().messages.isEmpty());
    }

    // Return and Enter are different keys in Qt, the main one and the one on the keypad, and both
    // have to confirm. The login stays after the first failure, so typing the password alone
    // completes the second attempt.
    void enterInTheLoginBoxConfirmsToo()
    {
        Fixture f;
        Login dialog(f.tdb.db(), f.settings, Login::Purpose::Start);
        dialog.show();
        QTest::keyClicks(loginBox(&dialog), u"dispatch"_s);
        QTest::keyClick(loginBox(&dialog), Qt::Key_Return); // no password yet: one failure, not two
        QVERIFY(dialog.isVisible());
        // If both the box and a default button reacted to the key, one press would use up two of
        // the three attempts and show two messages.
        QCOMPARE(scripted().messages.size(), 1);
        QTest::keyClicks(passwordBox(&dialog), u"d1"_s);
        QTest::keyClick(loginBox(&dialog), Qt::Key_Enter);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.outcome().accountType, 2);
    }

    // The three attempts fail for different reasons and under different logins, so the dialog must
    // count failures as a whole and not per login. Failures one and two show WrongText and keep
    // the dialog open; the third shows IntruderText as a warning and closes it with EndProgram.
    void threeFailuresEndTheProgram()
    {
        Fixture f;
        Login dialog(f.tdb.db(), f.settings, Login::Purpose::Start);
        dialog.show();
        attempt(&dialog, u"Dispatch"_s, u"D1"_s); // password in other case
        QVERIFY(dialog.isVisible());
        QCOMPARE(loginBox(&dialog)->text(), u"Dispatch"_s); // what was typed stays
        QCOMPARE(passwordBox(&dialog)->text(), u"D1"_s);
        attempt(&dialog, u"Nobody"_s, u"d1"_s);
        QVERIFY(dialog.isVisible());
        QCOMPARE(scripted().messages.size(), 2);
        // std::as_const keeps the range-for from detaching, and so copying, a shared Qt container.
        for (const ShownMessage& m : std::as_const(scripted().messages)) {
            QCOMPARE(m.text, WrongText);
            QCOMPARE(m.caption, u"Вход в систему"_s);
            QVERIFY(!m.warning);
        }
        // The account exists and just the first letter of the password differs in case, yet this
        // counts as the third failure.
        attempt(&dialog, u"Админ"_s, u"корень-1"_s);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.outcome().outcome, LoginOutcome::EndProgram);
        QCOMPARE(scripted().messages.size(), 3);
        QCOMPARE(scripted().messages.last().text, IntruderText);
        QCOMPARE(scripted().messages.last().caption, u"Вход в систему"_s);
        QVERIFY(scripted().messages.last().warning);
    }

    // The limit is on failures, not on attempts: the third attempt is right and logs in. An empty
    // password counts as a failure like a wrong one, hence two messages.
    void twoFailuresThenSuccessLogsIn()
    {
        Fixture f;
        Login dialog(f.tdb.db(), f.settings, Login::Purpose::Lock);
        dialog.show();
        attempt(&dialog, u"Начальник"_s, u"шеф"_s);
        attempt(&dialog, u"Начальник"_s, u""_s);
        attempt(&dialog, u"начальник"_s, u"Шеф"_s);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.outcome().outcome, LoginOutcome::LoggedIn);
        QCOMPARE(dialog.outcome().accountType, 3);
        QCOMPARE(scripted().messages.size(), 2);
    }

    // Valid data is typed before leaving, which shows that the exit button ignores the boxes: the
    // outcome is EndProgram, with no message and no question.
    void exitEndsTheProgramAtOnce()
    {
        Fixture f;
        Login dialog(f.tdb.db(), f.settings, Login::Purpose::Start);
        dialog.show();
        typeKeys(loginBox(&dialog), u"Админ"_s);
        typeKeys(passwordBox(&dialog), u"Корень-1"_s);
        clickButton(&dialog, u"exitButton"_s);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.outcome().outcome, LoginOutcome::EndProgram);
        QVERIFY(scripted().messages.isEmpty());
        QVERIFY(scripted().questions.isEmpty());
    }

    void onlyTheButtonsLeaveTheDialog()
    {
        Fixture f;
        Login dialog(f.tdb.db(), f.settings, Login::Purpose::Start);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Alt+F4 and the window's close button reach a window as a close request.
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        // QDialog rejects itself on Escape by default, which would hide it without a login. The
        // key is sent to the box and then to the dialog, since it can arrive by either way.
        QTest::keyClick(loginBox(&dialog), Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        // The refused close requests must not use up the dialog: a valid login still closes it
        // with LoggedIn.
        attempt(&dialog, u"Dispatch"_s, u"d1"_s);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.outcome().outcome, LoginOutcome::LoggedIn);
    }

    // An empty register means that nobody could log in, so atStart returns at once with type 1,
    // the administrator, and an empty title.
    void startWithoutAccountsGivesAdministratorRights()
    {
        Fixture f(false);
        // No dialog is expected. If one came up after all, the handler would press exit, so the
        // test would fail on appeared instead of waiting for a user.
        auto seen = onNextModal([](QWidget* dialog) { clickButton(dialog, u"exitButton"_s); });
        const LoginResult r = Login::atStart(f.tdb.db(), f.settings, nullptr);
        // The handler has not been used, so it is told to stop before a dialog of a later test can
        // reach it.
        seen->stop = true;
        QVERIFY(!seen->appeared);
        QCOMPARE(r.outcome, LoginOutcome::NoAccounts);
        QCOMPARE(r.accountType, 1);
        QVERIFY(r.title.isEmpty());
        QVERIFY(scripted().messages.isEmpty());
    }

    void startWithAccountsAsksForALogin()
    {
        Fixture f;
        QString prompt;
        // The prompt is read inside the handler, while the dialog is up. Capturing by reference
        // works because the handler runs during atStart, within the life of prompt.
        auto seen = onNextModal([&prompt](QWidget* dialog) {
            prompt = dialog->findChild<QLabel*>(u"promptLabel"_s)->text();
            attempt(dialog, u"dispatch"_s, u"d1"_s);
        });
        const LoginResult r = Login::atStart(f.tdb.db(), f.settings, nullptr);
        QVERIFY(seen->appeared);
        QCOMPARE(prompt, StartText);
        QCOMPARE(r.outcome, LoginOutcome::LoggedIn);
        QCOMPARE(r.accountType, 2);
        QCOMPARE(r.title, u"Корвель v2.05 - Dispatch (диспетчер)"_s);
    }

    // Unlike atStart, which passes silently, lock explains with one warning why it does nothing.
    // Both report NoAccounts.
    void lockIsRefusedWithoutAccounts()
    {
        Fixture f(false);
        auto seen = onNextModal([](QWidget* dialog) { clickButton(dialog, u"exitButton"_s); });
        const LoginResult r = Login::lock(f.tdb.db(), f.settings, nullptr);
        seen->stop = true;
        QVERIFY(!seen->appeared);
        QCOMPARE(r.outcome, LoginOutcome::NoAccounts);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages.first().text,
                 u"У Вас не настроены учетные записи политики безопасности. Сначала добавьте хотя бы одного "
                 u"пользователя системы."_s);
        QCOMPARE(scripted().messages.first().caption, u"Блокирование программы"_s);
        QVERIFY(scripted().messages.first().warning);
    }

    // Locks twice with two failures each. If the count were kept between locks, the first failure
    // of the second lock would be the third in all and would end the program. Instead both locks
    // log in and all four messages are WrongText.
    void eachLockStartsCountingAnew()
    {
        Fixture f;
        QString prompt;
        auto logInAfterTwoFailures = [&prompt](QWidget* dialog) {
            prompt = dialog->findChild<QLabel*>(u"promptLabel"_s)->text();
            attempt(dialog, u"Админ"_s, u"x"_s);
            attempt(dialog, u"Админ"_s, u"y"_s);
            attempt(dialog, u"Начальник"_s, u"Шеф"_s); // another account takes over
            // A login that was refused would leave the dialog open and lock() waiting, so the
            // handler leaves by the exit button and the checks below fail instead.
            if (dialog->isVisible())
                clickButton(dialog, u"exitButton"_s);
        };
        auto first = onNextModal(logInAfterTwoFailures);
        const LoginResult r1 = Login::lock(f.tdb.db(), f.settings, nullptr);
        QVERIFY(first->appeared);
        QCOMPARE(prompt, LockText);
        QCOMPARE(r1.outcome, LoginOutcome::LoggedIn);
        QCOMPARE(r1.accountType, 3);

        // A handler serves one dialog, so the same function is set again for the second lock.
        auto second = onNextModal(logInAfterTwoFailures);
        const LoginResult r2 = Login::lock(f.tdb.db(), f.settings, nullptr);
        QVERIFY(second->appeared);
        QCOMPARE(r2.outcome, LoginOutcome::LoggedIn);
        QCOMPARE(r2.title, u"Корвель v2.05 - Начальник (начальник)"_s);
        QCOMPARE(scripted().messages.size(), 4);
        for (const ShownMessage& m : std::as_const(scripted().messages))
            QCOMPARE(m.text, WrongText);
    }
};

KORVEL_TEST_MAIN(LoginTest)
#include "LoginTest.moc"
