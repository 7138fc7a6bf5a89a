/*
 * Drives AddingDialog, the four-step wizard that takes a device in for repair, through its real
 * widgets: keys, clicks and menu actions go in, and labels, focus, messages and database rows are
 * compared. Each test but the refusal one builds a Wizard, which owns the register fixture, opens
 * the dialog over it and records the progress and reference list callbacks. Message texts are
 * collected in the shared scripted() state, which init() clears before each test. The first tests
 * cover opening, steps, numbers and prices, the next ones the customer search and street
 * completion, and the last ones what finishing writes or refuses.
 */
#include "register/intake/AddingDialog.h"
#include "notify/ClientContacts.h"
#include "tests/register/intake/IntakeFixture.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace korvel;
using namespace korvel::test;

namespace {

// The wizard over the fixture's register, shown and active, with what it asked of the
// main window recorded.
struct Wizard
{
    // The order matters: the settings and whatever prepare adds must be in place before the dialog
    // is built, since its proposed number and lists are compared right after opening. Rows added
    // through f later stand for changes made while the wizard is open.
    explicit Wizard(const std::function<void(IntakeFixture&)>& prepare = {})
    {
        // The four steps alone; the photo step has tests of its own.
        f.settings.set(keys::IntakePhotoStep, false);
        if (prepare)
            prepare(f);
        // Both callbacks capture this, so the Wizard must stay where it was built for as long as
        // the dialog lives.
        dialog = std::make_unique<AddingDialog>(
            f.t.db(), f.settings, [this](int percent) { progress << percent; },
            [this](ReferenceList which) {
                // onOpen is looked up at the time of the call, so a test can set it after the
                // wizard is open.
                opened << which;
                if (onOpen)
                    onOpen(which);
            });
        dialog->show();
        dialog->activateWindow();
        // Focus checks mean little in an inactive window, so the result of the wait is kept for a
        // test to verify.
        active = QTest::qWaitForWindowActive(dialog.get());
    }

    // Finds widgets and actions by object name, so renaming an object in the dialog breaks the
    // tests that use it.
    template <typename T = QWidget> T* get(const QString& name) { return child<T>(dialog.get(), name); }

    QLineEdit* edit(const QString& name) { return get<QLineEdit>(name); }
    QComboBox* combo(const QString& name) { return get<QComboBox>(name); }
    QString text(const QString& labelName) { return get<QLabel>(labelName)->text(); }

    // Moves forward only and does nothing if the wizard is already at that step or past it. The
    // step must not exceed 4: there is no later step, so the loop would not end.
    void toStep(int step)
    {
        while (dialog->step() < step)
            dialog->next();
    }

    // Types a name and takes the highlighted suggestion with Enter.
    void takeByName(const QString& typed)
    {
        // The name field is on step 3. Cyrillic text goes through typeKeys, because
        // QTest::keyClicks converts characters to Latin-1.
        toStep(3);
        typeKeys(edit(u"nameEdit"_s), typed);
        QTest::keyClick(edit(u"nameEdit"_s), Qt::Key_Return);
    }

    // Declared before dialog, so it is destroyed after it: the dialog holds the fixture's database
    // and settings until its own end. The recording lists below follow the same rule.
    IntakeFixture f;
    QList<int> progress;
    QList<ReferenceList> opened;
    std::function<void(ReferenceList)> onOpen;
    std::unique_ptr<AddingDialog> dialog;
    bool active = false;
};

} // namespace

class AddingDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so lastMessage() and the
    // message list never show what an earlier test left.
    void init() { scripted().clear(); }

    void refusedWithoutBooks_data();
    void refusedWithoutBooks();
    void initialState();
    void oneMasterIsPreselected();
    void stepsAndFocus();
    void tabActsAsNext_data();
    void tabActsAsNext();
    void numberMenu();
    void priceFollowsTypeAndFirm();
    void todayLink();
    void linksRefillLists();

    void suggestionsByKeyboard();
    void suggestionsEscapeAndEmptyColumns();
    void suggestionTakenByClick();
    void clientMarks_data();
    void clientMarks();
    void newClientButton();
    void streetCompletionWhileTyping();

    void wholeWizardByKeyboard();
    void finishWithKnownClient();
    void finishKeepsTheClientsContacts();
    void finishWithoutModel();
    void finishWithUsedNumber();
};

// One missing book is enough for the refusal, so each row leaves out exactly one of the two.
void AddingDialogTest::refusedWithoutBooks_data()
{
    QTest::addColumn<bool>("firm");
    QTest::addColumn<bool>("type");
    QTest::newRow("no firms") << false << true;
    QTest::newRow("no types") << true << false;
}

// Calls the static run() instead of a Wizard, because the refusal happens before any dialog is
// shown. The fixture is created with false and the test adds the one book the row allows.
void AddingDialogTest::refusedWithoutBooks()
{
    QFETCH(bool, firm);
    QFETCH(bool, type);
    IntakeFixture f(u"sqlite"_s, false);
    if (firm)
        f.t->append(u"Firms"_s, {QVariant(), u"Sony"_s});
    if (type)
        f.t->append(u"Types"_s, {u"Телевизор"_s});
    // A wizard that opens anyway is closed again, and the test fails instead of hanging.
    bool opened = false;
    // run() would block in a modal loop if the wizard opened, so the check has to come from a
    // timer that fires inside that loop.
    QTimer::singleShot(50, [&opened] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened = true;
            w->close();
        }
    });
    // 0 stands for no order created. The callbacks are empty and there is no parent, which a
    // refusal has to cope with.
    QCOMPARE(AddingDialog::run(f.t.db(), f.settings, {}, {}, nullptr), 0);
    // The refusal returns at once, before the 50 ms are over. Waiting 80 ms lets the timer fire
    // while opened still exists, as the lambda holds a reference to it.
    QTest::qWait(80);
    QVERIFY(!opened);
    // lastMessage() joins the title and the text with a colon, so both are compared here.
    QCOMPARE(lastMessage(),
             u"Добавление устройства: У Вас не готовы справочники типов и фирм.\rСначала заполните их."_s);
    QVERIFY(scripted().messages.constLast().warning);
}

// Fixes the state right after opening. The orders are added as 7 and then 3, so the proposed
// number 8 must come from the highest number and not from the latest row.
void AddingDialogTest::initialState()
{
    Wizard w([](IntakeFixture& f) {
        f.addOrder(7);
        f.addOrder(3);
    });
    QVERIFY(w.active);
    QCOMPARE(w.dialog->windowTitle(), u"Добавление аппарата в ремонт"_s);
    QCOMPARE(w.text(u"headerTitle"_s), u"Добавление аппарата"_s);
    QCOMPARE(w.dialog->step(), 1);
    QCOMPARE(w.text(u"stepComment"_s), u"Выбор мастера по ремонту и даты принятия (шаг 1 из 4)"_s);
    // Focus starts on the menu button beside the number, not in the number field.
    QCOMPARE(QApplication::focusWidget(), w.get(u"numberMenuButton"_s));
    QVERIFY(!w.get(u"backButton"_s)->isEnabled());
    QCOMPARE(w.get<QPushButton>(u"nextButton"_s)->text(), u"далее"_s);

    QCOMPARE(w.edit(u"numberEdit"_s)->text(), u"8"_s);
    QCOMPARE(w.get<QDateEdit>(u"dateEdit"_s)->date(), QDate::currentDate());
    QCOMPARE(items(w.combo(u"mastersList"_s)),
             (QStringList{u"Не определено"_s, u"Андреев О.Б."_s, u"Сидоров П.И."_s}));
    QCOMPARE(w.combo(u"mastersList"_s)->currentIndex(), 0);
    // With no master chosen the workload reads "нет"; a chosen master without work reads "0 шт.",
    // as the keyboard test further down shows.
    QCOMPARE(w.text(u"workloadLabel"_s), u"нет"_s);
    QCOMPARE(items(w.combo(u"typesList"_s)), (QStringList{u"Магнитола"_s, u"Телевизор"_s}));
    QCOMPARE(w.combo(u"typesList"_s)->currentIndex(), 0);
    // Cyrillic names come before Latin ones, the reverse of plain character code order, so the
    // list cannot simply be sorted by code.
    QCOMPARE(items(w.combo(u"firmsList"_s)), (QStringList{u"Горизонт"_s, u"Akai"_s, u"Sony"_s}));
    QCOMPARE(w.combo(u"firmsList"_s)->currentIndex(), 0);
    QCOMPARE(w.text(u"priceLabel"_s), u"не задана"_s);

    QCOMPARE(w.dialog->selectedClientId(), 0);
    QCOMPARE(w.text(u"clientKindLabel"_s), u"новый клиент"_s);
    QVERIFY(!w.get(u"newClientButton"_s)->isEnabled());
    // The sequence reported while the lists are filled during opening; the final 0 resets the
    // indicator.
    QCOMPARE(w.progress, (QList<int>{30, 60, 0}));
}

// Deleting the second master leaves a single one, which is then chosen in place of "Не
// определено". Of his three orders two have status 1 and one has status 4, and the workload counts
// 2.
void AddingDialogTest::oneMasterIsPreselected()
{
    Wizard w([](IntakeFixture& f) {
        f.t->exec(u"DELETE FROM Users WHERE Id = %1"_s.arg(f.andreev));
        f.addOrder(1, 1, f.sidorov);
        f.addOrder(2, 1, f.sidorov);
        f.addOrder(3, 4, f.sidorov);
    });
    QCOMPARE(w.combo(u"mastersList"_s)->currentText(), u"Сидоров П.И."_s);
    QCOMPARE(w.text(u"workloadLabel"_s), u"2 шт."_s);
    // Choosing another entry updates the workload.
    w.combo(u"mastersList"_s)->setCurrentIndex(0);
    QCOMPARE(w.text(u"workloadLabel"_s), u"нет"_s);
}

// Walks forward to step 4 and back to step 1 with the buttons, checking the caption and the
// focused widget on each arrival. Both lists are indexed by step - 1.
void AddingDialogTest::stepsAndFocus()
{
    Wizard w;
    const QStringList comments = {u"Выбор мастера по ремонту и даты принятия (шаг 1 из 4)"_s,
                                  u"Сведения об аппарате (шаг 2 из 4)"_s,
                                  u"Сведения о заказчике (шаг 3 из 4)"_s, u"Заметки (шаг 4 из 4)"_s};
    const QStringList focus = {u"numberMenuButton"_s, u"typesList"_s, u"nameEdit"_s, u"completenessEdit"_s};
    auto* next = w.get<QPushButton>(u"nextButton"_s);
    for (int step = 1; step <= 4; ++step) {
        QCOMPARE(w.dialog->step(), step);
        QCOMPARE(w.text(u"stepComment"_s), comments.at(step - 1));
        QCOMPARE(QApplication::focusWidget(), w.get(focus.at(step - 1)));
        QCOMPARE(next->text(), step == 4 ? u"готово"_s : u"далее"_s);
        // No click on step 4, where the same button reads "готово" and would try to finish the
        // order.
        if (step < 4)
            QTest::mouseClick(next, Qt::LeftButton);
    }
    for (int step = 3; step >= 1; --step) {
        QTest::mouseClick(w.get(u"backButton"_s), Qt::LeftButton);
        QCOMPARE(w.dialog->step(), step);
        QCOMPARE(w.text(u"stepComment"_s), comments.at(step - 1));
        QCOMPARE(QApplication::focusWidget(), w.get(focus.at(step - 1)));
    }
    // The back button is disabled on step 1, so the method is called directly: it must neither
    // change the step nor close the wizard.
    w.dialog->back();
    QCOMPARE(w.dialog->step(), 1);
    QVERIFY(w.dialog->isVisible());
}

// On the last field of steps 1 to 3 Tab moves to the next step, and elsewhere it stays ordinary
// Tab. An empty focusAfter means that just leaving the field is checked, not where the focus goes.
void AddingDialogTest::tabActsAsNext_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("stepAfter");
    QTest::addColumn<QString>("focusAfter");
    QTest::newRow("masters list") << 1 << u"mastersList"_s << 2 << u"typesList"_s;
    QTest::newRow("serial number") << 2 << u"serialEdit"_s << 3 << u"nameEdit"_s;
    QTest::newRow("work phone") << 3 << u"workPhoneEdit"_s << 4 << u"completenessEdit"_s;
    QTest::newRow("receipt number: plain Tab") << 1 << u"numberEdit"_s << 1 << QString();
    QTest::newRow("model: plain Tab") << 2 << u"modelEdit"_s << 2 << QString();
    QTest::newRow("home phone: plain Tab") << 3 << u"homePhoneEdit"_s << 3 << u"workPhoneEdit"_s;
}

void AddingDialogTest::tabActsAsNext()
{
    QFETCH(int, step);
    QFETCH(QString, field);
    QFETCH(int, stepAfter);
    QFETCH(QString, focusAfter);
    Wizard w;
    w.toStep(step);
    QWidget* widget = w.get(field);
    // The focus is set first, as Tab can only be judged from the field that has it.
    widget->setFocus();
    QCOMPARE(QApplication::focusWidget(), widget);
    QTest::keyClick(widget, Qt::Key_Tab);
    QCOMPARE(w.dialog->step(), stepAfter);
    if (!focusAfter.isEmpty())
        QCOMPARE(QApplication::focusWidget(), w.get(focusAfter));
    else
        QVERIFY(QApplication::focusWidget() != widget);
}

// With receipts 1, 2 and 4 on file the three menu actions have different answers: the gap is 3,
// the number after the last is 5, and checking 4 reports a duplicate.
void AddingDialogTest::numberMenu()
{
    Wizard w([](IntakeFixture& f) {
        f.addOrder(1);
        f.addOrder(2);
        f.addOrder(4);
    });
    auto* menuButton = w.get<QToolButton>(u"numberMenuButton"_s);
    QStringList texts;
    for (QAction* a : menuButton->menu()->actions())
        texts << a->text();
    QCOMPARE(texts, (QStringList{u"Найти в пропущенных не используемый номер"_s,
                                 u"На единицу больше, чем последняя квитанция"_s, u"Проверить номер"_s}));
    QLineEdit* number = w.edit(u"numberEdit"_s);
    QCOMPARE(number->text(), u"5"_s);
    w.get<QAction>(u"gapAction"_s)->trigger();
    QCOMPARE(number->text(), u"3"_s);
    w.get<QAction>(u"nextNumberAction"_s)->trigger();
    QCOMPARE(number->text(), u"5"_s);

    number->clear();
    QTest::keyClicks(number, u"4"_s);
    w.get<QAction>(u"checkNumberAction"_s)->trigger();
    QCOMPARE(lastMessage(), u"Проверка номера квитанции: Квитанция с таким номером уже существует!"_s);
    // Clearing the messages lets the next check prove that the unused number 3 causes none.
    scripted().clear();
    number->clear();
    QTest::keyClicks(number, u"3"_s);
    w.get<QAction>(u"checkNumberAction"_s)->trigger();
    QVERIFY(scripted().messages.isEmpty());

    // Without a gap the search proposes the number after the last.
    w.f.addOrder(3);
    // Receipts 1 to 4 are now taken without a gap. The order was added while the wizard was open,
    // so the action has to read the register when it is triggered.
    w.get<QAction>(u"gapAction"_s)->trigger();
    QCOMPARE(number->text(), u"5"_s);
    QVERIFY(scripted().messages.isEmpty());
}

// A price belongs to a type and to the category of the firm, not to the firm itself. Sony is in
// the imported category, which has a price of 1500.5 for televisions, while Akai has no category
// and so can have no price.
void AddingDialogTest::priceFollowsTypeAndFirm()
{
    Wizard w;
    w.toStep(2);
    QComboBox* types = w.combo(u"typesList"_s);
    QComboBox* firms = w.combo(u"firmsList"_s);
    QTest::keyClick(types, Qt::Key_Down); // Телевизор
    QCOMPARE(types->currentText(), u"Телевизор"_s);
    QCOMPARE(w.text(u"priceLabel"_s), u"не задана"_s); // none for Горизонт's category
    QTest::keyClick(firms, Qt::Key_Down);              // Akai
    QCOMPARE(w.text(u"priceLabel"_s), u"не задана"_s); // Akai has no category
    QTest::keyClick(firms, Qt::Key_Down);              // Sony
    QCOMPARE(w.text(u"priceLabel"_s), u"1500,5 руб."_s);
    QTest::keyClick(types, Qt::Key_Up); // Магнитола
    QCOMPARE(w.text(u"priceLabel"_s), u"не задана"_s);

    // A price set while the wizard is open shows when the wizard is activated again.
    w.f.t->append(u"Prices"_s, {w.f.radio, w.f.imported, 700.0});
    // The wizard must lose and regain activation for the label to refresh, so a second window
    // takes the focus in between. At this point Магнитола and Sony are selected, the very pair the
    // 700.0 was stored for.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    w.dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
    QCOMPARE(w.text(u"priceLabel"_s), u"700 руб."_s);
}

// A date in the past is set first, because the field already opens on the current date and the
// click would otherwise prove nothing.
void AddingDialogTest::todayLink()
{
    Wizard w;
    auto* date = w.get<QDateEdit>(u"dateEdit"_s);
    date->setDate(QDate(2020, 2, 2));
    QTest::mouseClick(w.get(u"todayLink"_s), Qt::LeftButton);
    QCOMPARE(date->date(), QDate::currentDate());
}

// Checks that each link refills its list after the reference window returns, and that the
// selection follows the record and not its position.
void AddingDialogTest::linksRefillLists()
{
    Wizard w;
    // Plays the part of the main window: it changes the book as a user would there, before control
    // returns to the wizard. The new master and firm sort ahead of the selected entries, and the
    // type is renamed under the same key.
    w.onOpen = [&w](ReferenceList which) {
        if (which == ReferenceList::Staff)
            w.f.t->append(u"Users"_s, {u"Абрамов"_s, u"Ян"_s, u"Ильич"_s, QString(), QString(), 1, 0.0});
        if (which == ReferenceList::Firms)
            w.f.t->append(u"Firms"_s, {w.f.imported, u"Aiwa"_s});
        if (which == ReferenceList::Types)
            w.f.t->exec(u"UPDATE Types SET Name = 'Телевизор цветной' WHERE Id = %1"_s.arg(w.f.tv));
    };
    QComboBox* masters = w.combo(u"mastersList"_s);
    masters->setCurrentIndex(2); // Сидоров
    // Drops the values recorded during opening, so the comparison below sees those of this refill
    // alone.
    w.progress.clear();
    QTest::mouseClick(w.get(u"mastersLink"_s), Qt::LeftButton);
    QCOMPARE(w.opened, (QList<ReferenceList>{ReferenceList::Staff}));
    QCOMPARE(items(masters),
             (QStringList{u"Не определено"_s, u"Абрамов Я.И."_s, u"Андреев О.Б."_s, u"Сидоров П.И."_s}));
    // Абрамов moved Сидоров from index 2 to 3, so a selection kept by index would now show
    // Андреев.
    QCOMPARE(masters->currentText(), u"Сидоров П.И."_s); // the choice stays with the master
    QCOMPARE(w.progress, (QList<int>{30, 60, 0}));

    w.toStep(2);
    QComboBox* firms = w.combo(u"firmsList"_s);
    firms->setCurrentIndex(2); // Sony
    QTest::mouseClick(w.get(u"firmsLink"_s), Qt::LeftButton);
    QCOMPARE(items(firms), (QStringList{u"Горизонт"_s, u"Aiwa"_s, u"Akai"_s, u"Sony"_s}));
    QCOMPARE(firms->currentText(), u"Sony"_s);

    QComboBox* types = w.combo(u"typesList"_s);
    types->setCurrentIndex(1);
    QTest::mouseClick(w.get(u"typesLink"_s), Qt::LeftButton);
    QCOMPARE(items(types), (QStringList{u"Магнитола"_s, u"Телевизор цветной"_s}));
    // The renamed type keeps its key, so it stays selected and its price with Sony is still found.
    QCOMPARE(types->currentIndex(), 1);
    QCOMPARE(w.text(u"priceLabel"_s), u"1500,5 руб."_s);
    QCOMPARE(w.opened,
             (QList<ReferenceList>{ReferenceList::Staff, ReferenceList::Firms, ReferenceList::Types}));
}

// Follows one search from the first letters to a taken customer and back to a new one. The popup
// must never take the keyboard, because the name field has to receive both the typed text and the
// arrows that move the highlighted row.
void AddingDialogTest::suggestionsByKeyboard()
{
    Wizard w;
    w.toStep(3);
    QLineEdit* name = w.edit(u"nameEdit"_s);
    FindedList* list = w.dialog->suggestions();
    typeKeys(name, u"Ива"_s);
    QVERIFY(list->isVisible());
    // "Ива" matches Иваненко and Иванов but not Петров, in alphabetical order, so row 1 is Иванов.
    QCOMPARE(list->view()->topLevelItemCount(), 2);
    QCOMPARE(list->view()->topLevelItem(0)->text(0), u"Иваненко Петр"_s);
    QCOMPARE(list->view()->topLevelItem(1)->text(1), u"ул.Ленина 5"_s);
    QCOMPARE(list->view()->headerItem()->text(0), u"Ф.И.О. клиента"_s);
    QCOMPARE(list->view()->headerItem()->text(1), u"Адрес"_s);
    // The list is only shown: the name field keeps the keyboard and the wizard stays active.
    QCOMPARE(QApplication::focusWidget(), name);
    QVERIFY(w.dialog->isActiveWindow());
    QCOMPARE(name->text(), u"Ива"_s);
    QCOMPARE(name->cursorPosition(), 3);
    // Compared in screen coordinates, as the list has a position of its own: its top must be at or
    // below the lower edge of the field.
    QVERIFY(list->geometry().top() >= name->mapToGlobal(QPoint(0, name->height())).y());

    // The first row is highlighted as soon as the list appears, so Enter works without an arrow
    // key. Down stops at the last row instead of wrapping.
    QCOMPARE(list->currentRow(), 0);
    QTest::keyClick(name, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 1);
    QTest::keyClick(name, Qt::Key_Down); // already on the last row
    QCOMPARE(list->currentRow(), 1);
    QTest::keyClick(name, Qt::Key_Up);
    QTest::keyClick(name, Qt::Key_Down);
    QTest::keyClick(name, Qt::Key_Return);

    QVERIFY(!list->isVisible());
    QVERIFY(w.dialog->isVisible()); // Enter took the row and did nothing else
    QCOMPARE(w.dialog->selectedClientId(), w.f.ivanov);
    QCOMPARE(name->text(), u"Иванов Иван"_s);
    // The cursor ends up behind the filled-in name, so further typing extends it.
    QCOMPARE(name->cursorPosition(), name->text().size());
    QCOMPARE(w.edit(u"addressEdit"_s)->text(), u"ул.Ленина 5"_s);
    QCOMPARE(w.edit(u"homePhoneEdit"_s)->text(), u"21-21-21"_s);
    QCOMPARE(w.edit(u"workPhoneEdit"_s)->text(), u"22-22-22"_s);
    // The stored details of a known customer are locked, but the name stays editable, since typing
    // there is the way back to a new customer.
    for (const QString& field : {u"addressEdit"_s, u"homePhoneEdit"_s, u"workPhoneEdit"_s})
        QVERIFY2(w.edit(field)->isReadOnly(), qPrintable(field));
    QVERIFY(!name->isReadOnly());
    QVERIFY(w.get(u"newClientButton"_s)->isEnabled());
    QCOMPARE(w.text(u"clientKindLabel"_s), u"старый клиент"_s);
    QVERIFY(!w.get<QLabel>(u"clientKindLabel"_s)->font().bold());

    // Typing on in the name makes the customer a new one again.
    typeKeys(name, u"а"_s);
    // The details belonged to the customer taken before, so they are cleared and unlocked with the
    // selection; otherwise they would be saved for somebody else.
    QCOMPARE(w.dialog->selectedClientId(), 0);
    QCOMPARE(w.edit(u"addressEdit"_s)->text(), QString());
    QCOMPARE(w.edit(u"homePhoneEdit"_s)->text(), QString());
    QCOMPARE(w.edit(u"workPhoneEdit"_s)->text(), QString());
    QVERIFY(!w.edit(u"addressEdit"_s)->isReadOnly());
    QCOMPARE(w.text(u"clientKindLabel"_s), u"новый клиент"_s);
    QVERIFY(!w.get(u"newClientButton"_s)->isEnabled());
    QVERIFY(!list->isVisible()); // "Иванов Ивана" is nobody on file

    // Clearing the field hides the list.
    typeKeys(name, u"\b"_s);
    // Backspace restores "Иванов Иван", which is on file again, so the list returns.
    QVERIFY(list->isVisible());
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    QVERIFY(!list->isVisible());
}

// Covers the keys that must not reach the wizard: Escape and Enter would normally close or accept
// a dialog, but in the name field they serve the list.
void AddingDialogTest::suggestionsEscapeAndEmptyColumns()
{
    Wizard w;
    w.toStep(3);
    QLineEdit* name = w.edit(u"nameEdit"_s);
    typeKeys(name, u"Ива"_s);
    QVERIFY(w.dialog->suggestions()->isVisible());
    QTest::keyClick(name, Qt::Key_Escape);
    QVERIFY(!w.dialog->suggestions()->isVisible());
    QVERIFY(w.dialog->isVisible()); // Esc closed the list, not the wizard
    QCOMPARE(w.dialog->selectedClientId(), 0);

    // Иваненко has no phones on file: those fields keep what they had.
    QTest::keyClicks(w.edit(u"homePhoneEdit"_s), u"99"_s);
    typeKeys(name, u"н"_s);
    QVERIFY(w.dialog->suggestions()->isVisible());
    // Key_Enter is the keypad key, while the other tests use Key_Return; both have to take the
    // row. "Иван" still matches two customers, and Иваненко is the first and so the highlighted
    // one.
    QTest::keyClick(name, Qt::Key_Enter);
    QCOMPARE(w.dialog->selectedClientId(), w.f.ivanenko);
    QCOMPARE(w.edit(u"addressEdit"_s)->text(), u"ул.Ленинградская 3"_s);
    // An empty column on file does not overwrite the typed "99", yet the field is locked like the
    // others.
    QCOMPARE(w.edit(u"homePhoneEdit"_s)->text(), u"99"_s);
    QVERIFY(w.edit(u"homePhoneEdit"_s)->isReadOnly());

    // Arrows and Enter with the list closed change nothing but the customer kind.
    typeKeys(name, u"x"_s);
    QVERIFY(!w.dialog->suggestions()->isVisible());
    // With no list to take from, Enter must not press the wizard's default button either.
    QTest::keyClick(name, Qt::Key_Return);
    QVERIFY(w.dialog->isVisible());
    QCOMPARE(w.dialog->selectedClientId(), 0);
}

// A lower case "п" finds Петров, so the search ignores case, for Cyrillic letters too.
void AddingDialogTest::suggestionTakenByClick()
{
    Wizard w;
    w.toStep(3);
    QLineEdit* name = w.edit(u"nameEdit"_s);
    typeKeys(name, u"п"_s);
    FindedList* list = w.dialog->suggestions();
    QVERIFY(list->isVisible());
    QCOMPARE(list->view()->topLevelItemCount(), 1);
    QTreeWidget* view = list->view();
    // The click goes to the viewport, since an item view receives its mouse events there and
    // visualItemRect() is given in viewport coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualItemRect(view->topLevelItem(0)).center());
    QVERIFY(!list->isVisible());
    QCOMPARE(w.dialog->selectedClientId(), w.f.petrov);
    QCOMPARE(name->text(), u"Петров Сергей"_s);
    QCOMPARE(w.edit(u"addressEdit"_s)->text(), u"г.Тверь, ул.Садовая"_s);
    // After the click the keyboard is back in the name field, as it is after Enter.
    QCOMPARE(QApplication::focusWidget(), name);
}

// The two marks are independent flags, so all four combinations are listed. Marked customers are
// shown in bold.
void AddingDialogTest::clientMarks_data()
{
    QTest::addColumn<bool>("bad");
    QTest::addColumn<bool>("good");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("bold");
    QTest::newRow("ordinary") << false << false << u"старый клиент"_s << false;
    QTest::newRow("black list") << true << false << u"занесен в \"черный список\""_s << true;
    QTest::newRow("white list") << false << true << u"занесен в \"белый список\""_s << true;
    QTest::newRow("both: white wins") << true << true << u"занесен в \"белый список\""_s << true;
}

void AddingDialogTest::clientMarks()
{
    QFETCH(bool, bad);
    QFETCH(bool, good);
    QFETCH(QString, kind);
    QFETCH(bool, bold);
    // The lambda captures the fetched values by reference, which is fine because the constructor
    // calls it before it returns. It adds the sole customer that "Мар" can match.
    Wizard w([&](IntakeFixture& f) {
        f.addClient(u"Марков"_s, u"пр.Мира 2"_s, QVariant(), QVariant(), bad, good);
    });
    w.takeByName(u"Мар"_s);
    // The key that addClient() assigned is not kept, so it is read from the list, which still
    // holds its customers after it was hidden.
    QCOMPARE(w.dialog->selectedClientId(), w.dialog->suggestions()->clients().at(0).id);
    QCOMPARE(w.text(u"clientKindLabel"_s), kind);
    QCOMPARE(w.get<QLabel>(u"clientKindLabel"_s)->font().bold(), bold);
    // "новый" brings back the normal type.
    QTest::mouseClick(w.get(u"newClientButton"_s), Qt::LeftButton);
    QVERIFY(!w.get<QLabel>(u"clientKindLabel"_s)->font().bold());
}

// The button drops the link to the customer on file but keeps the name, for a namesake with
// another address. "Иванов" leaves Иваненко out, so Enter can take just one row.
void AddingDialogTest::newClientButton()
{
    Wizard w;
    w.takeByName(u"Иванов"_s);
    QCOMPARE(w.dialog->selectedClientId(), w.f.ivanov);
    QTest::mouseClick(w.get(u"newClientButton"_s), Qt::LeftButton);
    QCOMPARE(w.dialog->selectedClientId(), 0);
    QCOMPARE(w.edit(u"nameEdit"_s)->text(), u"Иванов Иван"_s); // the name stays
    for (const QString& field : {u"addressEdit"_s, u"homePhoneEdit"_s, u"workPhoneEdit"_s}) {
        QCOMPARE(w.edit(field)->text(), QString());
        QVERIFY(!w.edit(field)->isReadOnly());
    }
    QCOMPARE(w.text(u"clientKindLabel"_s), u"новый клиент"_s);
    QVERIFY(!w.get(u"newClientButton"_s)->isEnabled());
}

// The completion is added behind the cursor as selected text, so the next key replaces it. The
// keys arrive one at a time, each one with its own completion.
void AddingDialogTest::streetCompletionWhileTyping()
{
    Wizard w;
    w.toStep(3);
    QLineEdit* address = w.edit(u"addressEdit"_s);
    typeKeys(address, u"ул.Лен"_s);
    // Ленина and Ленинградская both fit "ул.Лен", and Ленина is offered first, with a blank ready
    // for the house number.
    QCOMPARE(address->text(), u"ул.Ленина "_s);
    QCOMPARE(address->selectedText(), u"ина "_s);
    // The selection starts at 6, the length of the typed "ул.Лен".
    QCOMPARE(address->selectionStart(), 6);

    // Backspace takes the completion away and nothing completes until another key.
    QTest::keyClick(address, Qt::Key_Backspace);
    // The first Backspace removes just the selected "ина ". Completing again at once would make it
    // impossible to delete anything.
    QCOMPARE(address->text(), u"ул.Лен"_s);
    QVERIFY(!address->hasSelectedText());
    QTest::keyClick(address, Qt::Key_Backspace);
    QCOMPARE(address->text(), u"ул.Ле"_s);

    // Typing over the selection narrows the street down.
    typeKeys(address, u"нинг"_s);
    // Up to "ул.Ленин" Ленина still fits; the "г" rules it out, and the rest of Ленинградская
    // follows.
    QCOMPARE(address->text(), u"ул.Ленинградская "_s);
    QCOMPARE(address->selectedText(), u"радская "_s);
    typeKeys(address, u"радская 3а"_s);
    // Typing the offered letters by hand must give the same text, with nothing doubled or left
    // over.
    QCOMPARE(address->text(), u"ул.Ленинградская 3а"_s);

    // A blank after the mark is never completed.
    address->clear();
    typeKeys(address, u"ул. Лен"_s);
    QCOMPARE(address->text(), u"ул. Лен"_s);
}

// Takes one order from the first step to the stored rows, chiefly with keys, and then compares the
// typed values with the MainTable and Clients columns they belong in.
void AddingDialogTest::wholeWizardByKeyboard()
{
    Wizard w([](IntakeFixture& f) { f.addOrder(24); });
    // Counted before the run, so the check at the end shows that exactly one customer was added.
    const int clientsBefore = w.f.count(u"Clients"_s);

    // Step 1: receipt number, date, master; Tab in the masters list goes on.
    QLineEdit* number = w.edit(u"numberEdit"_s);
    QCOMPARE(number->text(), u"25"_s);
    number->setFocus();
    // Backspace turns the proposed 25 into 2, and the 6 makes it 26: the stored number must be the
    // edited one, not the proposal.
    QTest::keyClick(number, Qt::Key_Backspace);
    QTest::keyClicks(number, u"6"_s);
    w.get<QDateEdit>(u"dateEdit"_s)->setDate(QDate(2025, 4, 7));
    QComboBox* masters = w.combo(u"mastersList"_s);
    masters->setFocus();
    QTest::keyClick(masters, Qt::Key_Down);
    QCOMPARE(masters->currentText(), u"Андреев О.Б."_s);
    QCOMPARE(w.text(u"workloadLabel"_s), u"0 шт."_s);
    QTest::keyClick(masters, Qt::Key_Tab);
    QCOMPARE(w.dialog->step(), 2);

    // Step 2: the device.
    QTest::keyClick(w.combo(u"typesList"_s), Qt::Key_Down);
    QTest::keyClick(w.combo(u"firmsList"_s), Qt::Key_Down); // Akai
    QTest::keyClick(w.combo(u"firmsList"_s), Qt::Key_Down); // Sony
    QCOMPARE(w.text(u"priceLabel"_s), u"1500,5 руб."_s);
    QTest::keyClicks(w.edit(u"modelEdit"_s), u"KV-2170"_s);
    QLineEdit* serial = w.edit(u"serialEdit"_s);
    serial->setFocus();
    QTest::keyClicks(serial, u"8012345"_s);
    QTest::keyClick(serial, Qt::Key_Tab);
    QCOMPARE(w.dialog->step(), 3);

    // Step 3: a new customer, the address typed through its completions.
    QLineEdit* name = w.edit(u"nameEdit"_s);
    QCOMPARE(QApplication::focusWidget(), name);
    typeKeys(name, u"Сидоренко Анна"_s);
    // Nobody on file begins like this, so no list opens and the customer stays a new one.
    QVERIFY(!w.dialog->suggestions()->isVisible());
    typeKeys(w.edit(u"addressEdit"_s), u"ул.Ленина 7"_s);
    // The typed blank and 7 replace the selected rest of the completion, leaving the plain
    // address.
    QCOMPARE(w.edit(u"addressEdit"_s)->text(), u"ул.Ленина 7"_s);
    QTest::keyClicks(w.edit(u"homePhoneEdit"_s), u"11-11-11"_s);
    QLineEdit* workPhone = w.edit(u"workPhoneEdit"_s);
    workPhone->setFocus();
    QTest::keyClicks(workPhone, u"12-12-12"_s);
    QTest::keyClick(workPhone, Qt::Key_Tab);
    QCOMPARE(w.dialog->step(), 4);

    // Step 4: notes, and "готово".
    QCOMPARE(QApplication::focusWidget(), w.get(u"completenessEdit"_s));
    typeKeys(w.edit(u"completenessEdit"_s), u"пульт"_s);
    typeKeys(w.edit(u"diagnoseEdit"_s), u"нет звука"_s);
    typeKeys(w.get(u"notesEdit"_s), u"позвонить"_s);
    // In the notes Return starts a new line and must not finish the wizard; the stored text
    // therefore contains a line feed.
    QTest::keyClick(w.get(u"notesEdit"_s), Qt::Key_Return);
    typeKeys(w.get(u"notesEdit"_s), u"вечером"_s);
    // The check box is stored in the Attention1 column.
    QTest::keyClick(w.get(u"urgentCheck"_s), Qt::Key_Space);
    QVERIFY(w.get<QCheckBox>(u"urgentCheck"_s)->isChecked());
    QTest::mouseClick(w.get(u"nextButton"_s), Qt::LeftButton);

    QCOMPARE(w.dialog->result(), int(QDialog::Accepted));
    QVERIFY(!w.dialog->isVisible());
    // A successful finish asks and reports nothing.
    QVERIFY(scripted().messages.isEmpty());
    QCOMPARE(w.f.count(u"Clients"_s), clientsBefore + 1);
    // createdOrderId() is the sole link from the closed dialog to the new row.
    const QSqlRecord order = w.f.row(u"MainTable"_s, w.dialog->createdOrderId());
    QCOMPARE(order.value(u"DocNum"_s).toInt(), 26);
    QCOMPARE(order.value(u"GetDate"_s).toDate(), QDate(2025, 4, 7));
    QCOMPARE(order.value(u"MasterId"_s).toLongLong(), w.f.andreev);
    QCOMPARE(order.value(u"Status"_s).toInt(), 1);
    QCOMPARE(order.value(u"Type"_s).toLongLong(), w.f.tv);
    QCOMPARE(order.value(u"Firm"_s).toLongLong(), w.f.sony);
    QCOMPARE(order.value(u"Model"_s).toString(), u"KV-2170"_s);
    QCOMPARE(order.value(u"Number"_s).toString(), u"8012345"_s);
    QCOMPARE(order.value(u"Complection"_s).toString(), u"пульт"_s);
    QCOMPARE(order.value(u"Diagnose"_s).toString(), u"нет звука"_s);
    QCOMPARE(order.value(u"MemoField"_s).toString(), u"позвонить\nвечером"_s);
    QCOMPARE(order.value(u"Attention1"_s).toBool(), true);
    const QSqlRecord client = w.f.row(u"Clients"_s, order.value(u"ClientId"_s).toLongLong());
    QCOMPARE(client.value(u"Name"_s).toString(), u"Сидоренко Анна"_s);
    QCOMPARE(client.value(u"Address"_s).toString(), u"ул.Ленина 7"_s);
    QCOMPARE(client.value(u"PhoneH"_s).toString(), u"11-11-11"_s);
    QCOMPARE(client.value(u"PhoneW"_s).toString(), u"12-12-12"_s);
}

// An order for a customer on file must refer to him and add no second Clients row. What was left
// untouched is stored as proposed: no master is saved as 0, the type is the first in the list, and
// the number is 1 in a register without orders.
void AddingDialogTest::finishWithKnownClient()
{
    Wizard w;
    const int clientsBefore = w.f.count(u"Clients"_s);
    w.toStep(2);
    QTest::keyClicks(w.edit(u"modelEdit"_s), u"Vega"_s);
    w.takeByName(u"Петр"_s);
    QCOMPARE(w.dialog->selectedClientId(), w.f.petrov);
    w.toStep(4);
    QTest::mouseClick(w.get(u"nextButton"_s), Qt::LeftButton);
    QCOMPARE(w.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(w.f.count(u"Clients"_s), clientsBefore);
    const QSqlRecord order = w.f.row(u"MainTable"_s, w.dialog->createdOrderId());
    QCOMPARE(order.value(u"ClientId"_s).toLongLong(), w.f.petrov);
    QCOMPARE(order.value(u"MasterId"_s).toLongLong(), 0);
    QCOMPARE(order.value(u"Type"_s).toLongLong(), w.f.radio);
    QCOMPARE(order.value(u"Model"_s).toString(), u"Vega"_s);
    QCOMPARE(order.value(u"DocNum"_s).toInt(), 1);
}

// The mobile number typed at intake is checked before anything is written, and kept for
// the client in its international form.
void AddingDialogTest::finishKeepsTheClientsContacts()
{
    // Петров is already on file, so the number has to be saved for an existing customer and not
    // just along with a new one.
    Wizard w;
    w.toStep(2);
    QTest::keyClicks(w.edit(u"modelEdit"_s), u"Vega"_s);
    w.takeByName(u"Петр"_s);
    w.edit(u"mobileEdit"_s)->setText(u"8 (343) 210-00-00"_s);
    w.get<QCheckBox>(u"consentCheck"_s)->setChecked(true);
    w.toStep(4);
    QTest::mouseClick(w.get(u"nextButton"_s), Qt::LeftButton);
    QVERIFY(lastMessage().contains(u"не похож на номер мобильного"_s));
    // The refusal left no order behind, so the second attempt below starts from the same state.
    QCOMPARE(w.f.count(u"MainTable"_s), 0);
    // The same wizard is used again: after a refusal the user can correct the number and finish.
    // The blanks disappear in the stored form, +79123456789, and the ticked consent is kept with
    // it.
    w.edit(u"mobileEdit"_s)->setText(u"+7 912 345 67 89"_s);
    QTest::mouseClick(w.get(u"nextButton"_s), Qt::LeftButton);
    QCOMPARE(w.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(ClientContacts(w.f.t.db()).of(w.f.petrov), (ClientContact{u"+79123456789"_s, QString(), true}));
}

// The model is required, and this run skips it by going straight to the last step.
void AddingDialogTest::finishWithoutModel()
{
    Wizard w;
    w.toStep(4);
    auto* modelLabel = w.get<QLabel>(u"modelLabel"_s);
    // The label must not be red beforehand, or the check after the click would prove nothing.
    QVERIFY(modelLabel->palette().color(QPalette::WindowText) != QColor(Qt::red));
    QTest::mouseClick(w.get(u"nextButton"_s), Qt::LeftButton);
    QCOMPARE(lastMessage(), u"Внимание: Вы не заполнили обязательные поля!"_s);
    QCOMPARE(modelLabel->palette().color(QPalette::WindowText), QColor(Qt::red));
    // The wizard stays on step 4 and marks the field, although the model belongs to step 2.
    QCOMPARE(w.dialog->step(), 4);
    QVERIFY(w.dialog->isVisible());
    QCOMPARE(w.f.count(u"MainTable"_s), 0);
    // Three is the number of customers the fixture starts with.
    QCOMPARE(w.f.count(u"Clients"_s), 3);
}

// The proposed number is not reserved, so it has to be checked once more on finishing. On a clash
// the wizard stays open with its input intact.
void AddingDialogTest::finishWithUsedNumber()
{
    Wizard w;
    w.f.addOrder(1); // taken at another desk after the wizard proposed 1
    w.toStep(2);
    QTest::keyClicks(w.edit(u"modelEdit"_s), u"Vega"_s);
    w.toStep(3);
    typeKeys(w.edit(u"nameEdit"_s), u"Новиков"_s);
    w.toStep(4);
    QTest::mouseClick(w.get(u"nextButton"_s), Qt::LeftButton);
    QCOMPARE(lastMessage(), u"Добавление устройства: Такой номер квитанции уже существует!"_s);
    QVERIFY(w.dialog->isVisible());
    QCOMPARE(w.dialog->step(), 4);
    // The new customer Новиков must not be stored when the order is refused, or each further
    // attempt would add him again.
    QCOMPARE(w.f.count(u"Clients"_s), 3);

    // A free number from the menu, and the order goes through.
    w.get<QAction>(u"nextNumberAction"_s)->trigger();
    // The action read the register again and proposed 2, the number after the 1 that was taken.
    // Now the order and the customer are written together, which raises the count from 3 to 4.
    QTest::mouseClick(w.get(u"nextButton"_s), Qt::LeftButton);
    QCOMPARE(w.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(w.f.row(u"MainTable"_s, w.dialog->createdOrderId()).value(u"DocNum"_s).toInt(), 2);
    QCOMPARE(w.f.count(u"Clients"_s), 4);
}

KORVEL_TEST_MAIN(AddingDialogTest)
#include "AddingDialogTest.moc"
