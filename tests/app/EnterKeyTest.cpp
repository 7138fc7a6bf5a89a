// Enter and Esc in every dialog that has a confirming button, as a receptionist presses
// them: the key goes to the field that has the focus, and the test reads what the dialog
// did, what it said and what reached the register.

#include "access/AccountsBook.h"
#include "access/AddUserSecurity.h"
#include "access/Login.h"
#include "data/Money.h"
#include "data/OrderRow.h"
#include "reference/AddEdit.h"
#include "reference/ChangeClientInfo.h"
#include "reference/UserAdd.h"
#include "register/MainTableQuery.h"
#include "register/intake/AddingDialog.h"
#include "register/intake/PropertiesDialog.h"
#include "register/operations/DetailsDialog.h"
#include "register/operations/MarkRepairedDialog.h"
#include "register/operations/SendingDialog.h"
#include "settings/SettingsKeys.h"
#include "settings/editors/ConfigDialog.h"
#include "settings/editors/VisibleColumnsDialog.h"
#include "tests/register/intake/IntakeFixture.h"
#include "tests/support/TestMain.h"
#include "tools/CalculatorDialog.h"
#include "tools/FindThat.h"
#include "tools/MailMessage.h"
#include "tools/PhoneBook.h"
#include "tools/PhonesAdd.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace korvel;
using namespace korvel::test;

namespace {

// The fixture's register with an order at each stage and one login account.
struct Desk : IntakeFixture
{
    // The counts in the table start from here: two orders, so "orders 2" means that nothing was
    // added, and one account, so "accounts 2" means that one was.
    Desk()
    {
        // The member initialisers have run before this body, so order() can already count docNum
        // up from zero although it is declared further down.
        inRepair = order(1);
        repaired = order(2);
        // The price of 1500 is what the "properties" rows expect to find again, changed or not.
        t->append(u"Repaired"_s, {repaired, QDate(2026, 1, 10), 1500.0, u"замена блока"_s});
        AccountsBook(t.db()).add(u"admin"_s, u"secret1"_s, 1);
    }

    // Appends an order that differs from its neighbours in status and document number, and returns
    // the id of the new row.
    qint64 order(int status)
    {
        return t->append(u"MainTable"_s, OrderRow()
                                             .masterId(sidorov)
                                             .clientId(ivanov)
                                             .status(status)
                                             .getDate(QDate(2026, 1, 5))
                                             .type(tv)
                                             .firm(sony)
                                             .model(u"KV-2170"_s)
                                             .number(u"801"_s)
                                             .complection(u"пульт"_s)
                                             .diagnose(u"нет звука"_s)
                                             .docNum(++docNum)
                                             .memo(QString())
                                             .values());
    }

    QSqlRecord mainRow(qint64 id)
    {
        // The query has to step onto its row first; until then the record has the column names but
        // no values.
        QSqlQuery q = t->query(MainTableQuery::forOrder(id));
        q.next();
        return q.record();
    }

    QString value(const QString& sql) { return t->scalar(sql).toString(); }

    qint64 inRepair = 0, repaired = 0;
    int docNum = 0;
    // The phone entry dialog is given this object, so it lives in Desk, which outlasts the dialog.
    PhoneBook phoneBook{t.db()};
};

// A dialog made for one row, and what it has changed, in words the table can compare.
struct Made
{
    std::unique_ptr<QDialog> dialog;
    // Kinds that set no effect report an empty text, which matches the QString() in the last
    // column of their rows.
    std::function<QString()> effect = [] { return QString(); };
};

// The effects hold the Desk by reference and read it when they are called, after the key has been
// pressed. The Desk must therefore outlive what is returned here. Fields filled in this function
// stand for what was entered before the field under test.
Made make(const QString& kind, Desk& d)
{
    Database& db = d.t.db();
    Made m;
    if (kind == u"issue") {
        m.dialog = std::make_unique<SendingDialog>(db, d.settings, d.mainRow(d.repaired));
        // The status comes from the database and the months from the settings, so one text shows
        // both places the dialog writes to.
        m.effect = [&d] {
            return u"status %1, months %2"_s.arg(
                d.value(u"SELECT Status FROM MainTable WHERE Id = %1"_s.arg(d.repaired)),
                QString::number(d.settings.get(keys::LastGuaranted)));
        };
    } else if (kind == u"mark repaired") {
        m.dialog = std::make_unique<MarkRepairedDialog>(db, d.settings, d.mainRow(d.inRepair));
        m.effect = [&d] {
            return u"status %1"_s.arg(
                d.value(u"SELECT Status FROM MainTable WHERE Id = %1"_s.arg(d.inRepair)));
        };
    } else if (kind.startsWith(u"part entry")) {
        // Matched by its beginning, since the rest of the kind says whether a name is already
        // filled in: "part entry" leaves it empty, "part entry named" does not.
        m.dialog = std::make_unique<DetailEntryDialog>(u"Добавление детали"_s, u"добавить"_s, d.settings);
        if (kind.endsWith(u"named"))
            child<QLineEdit>(m.dialog.get(), u"detailName"_s)->setText(u"Резистор"_s);
    } else if (kind.startsWith(u"intake")) {
        // The plain pointer is kept for step() and next(), which QDialog does not have. The
        // unique_ptr owns the dialog, and moving that pointer out of the function does not move
        // the dialog itself.
        auto* w = new AddingDialog(db, d.settings);
        m.dialog.reset(w);
        // The model is put in before the walk through the steps, so it is there whichever step the
        // row stops at.
        if (kind.endsWith(u"with model"))
            child<QLineEdit>(w, u"modelEdit"_s)->setText(u"KV-29"_s);
        // The third word of the kind is the step: "intake step 4 with model" gives 4.
        const int step = kind.section(u' ', 2, 2).toInt();
        // Relies on next() moving on each time it is called: a step that refused to be left, or a
        // number past the last step, would keep this loop running.
        while (w->step() < step)
            w->next();
        m.effect = [&d, w] { return u"step %1, orders %2"_s.arg(w->step()).arg(d.count(u"MainTable"_s)); };
    } else if (kind == u"properties") {
        MainState state;
        state.selectionMode = 2;
        state.accountType = 1;
        m.dialog = std::make_unique<PropertiesDialog>(db, d.settings, state, d.repaired);
        // A second corrected field shows whether a refused save still wrote something.
        child<QLineEdit>(m.dialog.get(), u"serialEdit"_s)->setText(u"999"_s);
        // The stored price passes through Money, so the table compares the text "1500" and not the
        // way the database keeps the number.
        m.effect = [&d] {
            return u"serial %1, price %2"_s.arg(
                d.value(u"SELECT Number FROM MainTable WHERE Id = %1"_s.arg(d.repaired)),
                Money::fromStored(
                    d.t->scalar(u"SELECT Price FROM Repaired WHERE HardwareId = %1"_s.arg(d.repaired)))
                    .text());
        };
    } else if (kind == u"name entry") {
        m.dialog =
            std::make_unique<AddEdit>(u"Добавление фирмы"_s, u"Название фирмы"_s, u"добавить"_s, d.settings);
    } else if (kind == u"client") {
        // Without an existing client the dialog adds a new one, and the effect counts the rows.
        // Masters and accounts below work the same way.
        m.dialog = std::make_unique<ChangeClientInfo>(db, d.settings, std::nullopt);
        m.effect = [&d] { return u"clients %1"_s.arg(d.count(u"Clients"_s)); };
    } else if (kind == u"master") {
        m.dialog = std::make_unique<UserAdd>(db, d.settings, std::nullopt);
        // A row of the table types into one field only, so a second value is filled in beforehand,
        // here the amount and further down the login.
        child<QLineEdit>(m.dialog.get(), u"amountEdit"_s)->setText(u"5000"_s);
        m.effect = [&d] { return u"masters %1"_s.arg(d.count(u"Users"_s)); };
    } else if (kind == u"account") {
        m.dialog = std::make_unique<AddUserSecurity>(db, d.settings, std::nullopt);
        child<QLineEdit>(m.dialog.get(), u"loginEdit"_s)->setText(u"kassa"_s);
        m.effect = [&d] { return u"accounts %1"_s.arg(d.count(u"Passwords"_s)); };
    } else if (kind == u"login") {
        m.dialog = std::make_unique<Login>(db, d.settings, Login::Purpose::Start);
        child<QLineEdit>(m.dialog.get(), u"loginEdit"_s)->setText(u"admin"_s);
    } else if (kind == u"settings") {
        m.dialog = std::make_unique<ConfigDialog>(d.settings);
        m.effect = [&d] { return u"money %1"_s.arg(d.settings.get(keys::MoneyValue)); };
    } else if (kind == u"columns") {
        m.dialog = std::make_unique<VisibleColumnsDialog>(db, d.settings);
    } else if (kind == u"calculator") {
        m.dialog = std::make_unique<CalculatorDialog>(d.settings);
        // The calculator stays open and puts its answer in the formula field, so the effect is
        // that field's text.
        m.effect = [w = m.dialog.get()] { return child<QLineEdit>(w, u"formulaEdit"_s)->text(); };
    } else if (kind == u"phone entry") {
        m.dialog = std::make_unique<PhonesAdd>(d.phoneBook, d.settings);
    } else if (kind == u"search") {
        // The search is given callbacks that do nothing: the row checks just the message for a
        // text that is not found.
        m.dialog = std::make_unique<FindThat>(
            db, d.settings, [] { return MainState(); }, [] { return QString(); }, [](qint64, int, bool) {});
    } else if (kind == u"feedback") {
        m.dialog = std::make_unique<MailMessage>(d.settings, d.t.dir().filePath(u"errors.log"_s));
    } else {
        // A misspelt kind in the table stops the run here; the test would otherwise go on to use a
        // dialog that does not exist.
        qFatal("no dialog %s", qPrintable(kind));
    }
    return m;
}

QString outcome(const QDialog& dialog)
{
    // Visibility is asked first because the result of an unfinished dialog is 0, the same value as
    // Rejected. Without this an open dialog would be reported as "rejected".
    if (dialog.isVisible())
        return u"open"_s;
    return dialog.result() == QDialog::Accepted ? u"accepted"_s : u"rejected"_s;
}

// Messages as shown, questions marked with a leading "?".
QStringList said()
{
    // Questions are listed before messages, whatever the order they were shown in. A row that
    // expects both has to name them in this order.
    QStringList list;
    for (const ShownMessage& q : std::as_const(scripted().questions))
        list << u"? "_s + q.text;
    for (const ShownMessage& m : std::as_const(scripted().messages))
        list << m.text;
    return list;
}

const QString BadPart = u"Цена введена, к сожалению, неверно!"_s;
const QString Unfilled = u"Вы не заполнили обязательные поля!"_s;
// Begins with "? " because said() puts that before the text of a question.
const QString DropIntake = u"? Прервать прием аппарата? Введенные данные будут потеряны."_s;

} // namespace

class EnterKeyTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { scripted().clear(); }

    void keys_data();
    void keys();
};

// A row names the dialog as make() knows it, the field that gets the focus, what is typed there,
// the key and the answer to a question. The last three columns are what outcome(), said() and the
// effect must return. The message lists are compared whole, so a message shown twice fails the
// row.
void EnterKeyTest::keys_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("answer"); // to a question, if one is asked
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("effect");

    const int enter = Qt::Key_Return;
    const int esc = Qt::Key_Escape;
    const QStringList none;
    auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };

    // What is typed replaces the field's text. The confirming button takes no focus here;
    // Enter in the months still issues.
    row("issue: months, Enter") << u"issue"_s << u"guaranteeMonths"_s << u"12"_s << enter << false
                                << u"accepted"_s << none << u"status 3, months 12"_s;
    // A refusal leaves both places as they were: the order keeps status 2 and the remembered
    // months stay 0.
    row("issue: months not a number")
        << u"issue"_s << u"guaranteeMonths"_s << u"x"_s << enter << false << u"open"_s
        << QStringList{u"Срок гарантии должен быть целым числом месяцев."_s} << u"status 2, months 0"_s;
    // The keypad's Enter has a key code of its own, so it needs its own row. Zero months is a
    // valid number, and the order ends with status 4 instead of the 3 that twelve months give.
    row("issue: keypad Enter") << u"issue"_s << u"guaranteeMonths"_s << u"0"_s << int(Qt::Key_Enter) << false
                               << u"accepted"_s << none << u"status 4, months 0"_s;
    // The key must act on the button that has the focus, not on the confirming one: the dialog
    // closes as rejected and the order keeps its status.
    row("issue: Enter on the focused exit") << u"issue"_s << u"exitButton"_s << QString() << enter << false
                                            << u"rejected"_s << none << u"status 2, months 0"_s;

    row("mark repaired: price, Enter") << u"mark repaired"_s << u"repairPrice"_s << u"700"_s << enter << false
                                       << u"accepted"_s << none << u"status 2"_s;
    // One key press can reach both the field and the dialog's default button. If both acted on it,
    // the list would hold the same message twice.
    row("mark repaired: price refused once")
        << u"mark repaired"_s << u"repairPrice"_s << u"сто"_s << enter << false << u"open"_s
        << QStringList{u"У вас не введена цена за ремонт, либо число введено неверно"_s} << u"status 1"_s;

    row("part entry: Enter in the name")
        << u"part entry"_s << u"detailName"_s << QString() << enter << false << u"open"_s
        << QStringList{u"Введите, пожалуйста, название детали!"_s} << QString();
    // The text has two separators, so it is not a number. The name is already filled in, which
    // leaves the price as the one thing to complain about.
    row("part entry: wrong price said once")
        << u"part entry named"_s << u"detailPrice"_s << u"12.5.1"_s << enter << false << u"open"_s
        << QStringList{BadPart} << QString();
    // The comma is accepted as the decimal sign.
    row("part entry: Enter adds") << u"part entry named"_s << u"detailPrice"_s << u"12,5"_s << enter << false
                                  << u"accepted"_s << none << QString();
    row("part entry: Esc cancels") << u"part entry"_s << u"detailPrice"_s << u"12"_s << esc << false
                                   << u"rejected"_s << none << QString();

    // Enter moves one step on and writes nothing: the count stays at the two orders the Desk began
    // with until the last step is finished.
    row("intake step 1: Enter goes on") << u"intake step 1"_s << u"numberEdit"_s << QString() << enter
                                        << false << u"open"_s << none << u"step 2, orders 2"_s;
    row("intake step 2: Enter in the serial") << u"intake step 2"_s << u"serialEdit"_s << u"55"_s << enter
                                              << false << u"open"_s << none << u"step 3, orders 2"_s;
    row("intake step 4: on to the photos") << u"intake step 4"_s << u"completenessEdit"_s << u"шнур"_s
                                           << enter << false << u"open"_s << none << u"step 5, orders 2"_s;
    // The walk reaches step 5 without a model, so the earlier steps let it pass and the required
    // fields are checked at the end. The dialog stays where it is and no order is added.
    row("intake step 5: no model") << u"intake step 5"_s << u"photoList"_s << QString() << enter << false
                                   << u"open"_s << QStringList{Unfilled} << u"step 5, orders 2"_s;
    // The same key on the same field, now with the model filled in, closes the dialog and brings
    // the count from two to three.
    row("intake step 5: finished by Enter")
        << u"intake step 5 with model"_s << u"photoList"_s << QString() << enter << false << u"accepted"_s
        << none << u"step 5, orders 3"_s;
    // Having walked on to step 2 does not count as entered data, so no question is asked. The
    // answer is false, so a question would have kept the dialog open and failed the row.
    row("intake: Esc with nothing typed") << u"intake step 2"_s << u"typesList"_s << QString() << esc << false
                                          << u"rejected"_s << none << u"step 2, orders 2"_s;
    row("intake: Esc kept back") << u"intake step 3"_s << u"homePhoneEdit"_s << u"12-34"_s << esc << false
                                 << u"open"_s << QStringList{DropIntake} << u"step 3, orders 2"_s;
    // The counterpart of the row above: the answer is yes, the dialog closes and the order is not
    // added.
    row("intake: Esc confirmed") << u"intake step 4"_s << u"completenessEdit"_s << u"шнур"_s << esc << true
                                 << u"rejected"_s << QStringList{DropIntake} << u"step 4, orders 2"_s;
    // Nothing is typed at step 4 itself. The question must come from the model, which make()
    // filled in earlier, so data on a step no longer in view counts too.
    row("intake: Esc with a model from step 2")
        << u"intake step 4 with model"_s << u"completenessEdit"_s << QString() << esc << false << u"open"_s
        << QStringList{DropIntake} << u"step 4, orders 2"_s;
    // The text typed here would call for the question, yet the message list is empty: the first
    // Esc is spent on closing the list of suggestions.
    row("intake: Esc closes the suggestions only") << u"intake step 3"_s << u"nameEdit"_s << u"Иван"_s << esc
                                                   << false << u"open"_s << none << u"step 3, orders 2"_s;
    // The dialog stays at step 3, which shows that the Enter that picks a name does not also move
    // on.
    row("intake: Enter takes the suggestion only")
        << u"intake step 3"_s << u"nameEdit"_s << u"Петр"_s << enter << false << u"open"_s << none
        << u"step 3, orders 2"_s;

    // The serial 999 was put in by make(), so the save takes in the whole form and not just the
    // field where Enter was pressed.
    row("properties: Enter saves") << u"properties"_s << u"modelEdit"_s << u"KV-29"_s << enter << false
                                   << u"accepted"_s << none << u"serial 999, price 1500"_s;
    // The serial had a good new value, 999, but stays 801: one wrong field holds back the whole
    // save, not its own value alone.
    row("properties: bad price writes nothing")
        << u"properties"_s << u"priceEdit"_s << u"сто"_s << enter << false << u"open"_s
        << QStringList{u"Цена ремонта введена неверно. "_s + Money::inputRule()}
        << u"serial 801, price 1500"_s;
    // Leaving by the focused button drops the corrected serial as well.
    row("properties: Enter on the focused exit")
        << u"properties"_s << u"exitButton"_s << QString() << enter << false << u"rejected"_s << none
        << u"serial 801, price 1500"_s;

    row("name entry: Enter") << u"name entry"_s << u"nameEdit"_s << u"Philips"_s << enter << false
                             << u"accepted"_s << none << QString();
    row("name entry: empty said once") << u"name entry"_s << u"nameEdit"_s << QString() << enter << false
                                       << u"open"_s << QStringList{Unfilled} << QString();
    // The fixture's register starts with three clients, so one was added.
    row("client: Enter adds") << u"client"_s << u"nameEdit"_s << u"Сергеев"_s << enter << false
                              << u"accepted"_s << none << u"clients 4"_s;
    row("master: Enter adds") << u"master"_s << u"lastNameEdit"_s << u"Волков"_s << enter << false
                              << u"accepted"_s << none << u"masters 3"_s;
    // The two accounts are the "admin" made by the Desk and the "kassa" whose login make() filled
    // in.
    row("account: Enter adds") << u"account"_s << u"passwordEdit"_s << u"secret2"_s << enter << false
                               << u"accepted"_s << none << u"accounts 2"_s;
    // The login is already "admin", an account that exists, so the password alone is wrong. The
    // message does not say which of the two it was.
    row("login: wrong password said once")
        << u"login"_s << u"passwordEdit"_s << u"wrong"_s << enter << false << u"open"_s
        << QStringList{u"Введенный Вами login или пароль неверен. Пожалуйста, будьте внимательны при наборе "
                       u"Ваших данных."_s}
        << QString();
    // The password is the one the Desk gave to "admin".
    row("login: Enter logs in") << u"login"_s << u"passwordEdit"_s << u"secret1"_s << enter << false
                                << u"accepted"_s << none << QString();
    row("settings: Enter saves") << u"settings"_s << u"moneyValueEdit"_s << u"$"_s << enter << false
                                 << u"accepted"_s << none << u"money $"_s;
    row("columns: Enter applies") << u"columns"_s << u"visibleColumns"_s << QString() << enter << false
                                  << u"accepted"_s << none << QString();
    // The answer 6 also shows that multiplication goes first; working from left to right would
    // give 8. The dialog stays open for the next sum.
    row("calculator: Enter works it out")
        << u"calculator"_s << u"formulaEdit"_s << u"2+2*2"_s << enter << false << u"open"_s << none << u"6"_s;
    // The effect reads the formula field, so it shows that a formula that cannot be worked out is
    // left there to be corrected.
    row("calculator: failure said once, formula kept")
        << u"calculator"_s << u"formulaEdit"_s << u"2+*3"_s << enter << false << u"open"_s
        << QStringList{u"Ошибка в формуле"_s} << u"2+*3"_s;
    row("phone entry: unfilled said once") << u"phone entry"_s << u"subscriberEdit"_s << u"Склад"_s << enter
                                           << false << u"open"_s << QStringList{Unfilled} << QString();
    row("search: nothing found said once")
        << u"search"_s << u"textEdit"_s << u"zzz"_s << enter << false << u"open"_s
        << QStringList{u"Поиск по таким параметрам результатов не дал!"_s} << QString();
    // The message about the missing text shows that Enter in the name field went on to compose the
    // letter and was not ignored.
    row("feedback: Enter in the name composes")
        << u"feedback"_s << u"senderEdit"_s << u"Иванов"_s << enter << false << u"open"_s
        << QStringList{u"Заполните, пожалуйста, текст сообщения"_s} << QString();
}

void EnterKeyTest::keys()
{
    QFETCH(QString, dialog);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(bool, answer);
    QFETCH(QString, result);
    QFETCH(QStringList, messages);
    QFETCH(QString, effect);

    // Declared before the dialog, so it is destroyed after it: the dialog and its effect use the
    // Desk's database and settings.
    Desk desk;
    Made made = make(dialog, desk);
    QDialog& window = *made.dialog;
    window.show();
    // The window has to be on screen before a field in it can take the focus and the keys as it
    // would at the desk.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* target = child(&window, field);
    target->setFocus(Qt::OtherFocusReason);
    // Selecting the old text lets the typing replace it. Where a row types nothing the field keeps
    // what it had, and a target that is a button or a list is left alone.
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->selectAll();
    typeKeys(target, typed);
    // The answer has to be waiting before the key is pressed, because a question is asked while
    // the key is still being handled. Rows that expect no question queue one all the same.
    scripted().answers.enqueue(answer);

    QTest::keyClick(target, Qt::Key(key));

    // The dialog object still exists after it has closed, so its result can be read here and the
    // effects below can still ask it for its step or its formula.
    QCOMPARE(outcome(window), result);
    QCOMPARE(said(), messages);
    QCOMPARE(made.effect(), effect);
}

KORVEL_TEST_MAIN(EnterKeyTest)
#include "EnterKeyTest.moc"
