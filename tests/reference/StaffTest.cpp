/*
 * Works the staff list window and its master editor through widgets found by object name, then
 * checks both the window and the rows that StaffBook reads back. The editor opens modally inside a
 * button click, so a test installs an onNextModal handler first; the handler fills and confirms
 * the dialog while the click waits, and passes what it saw out through captured locals. Message
 * boxes and yes/no questions are recorded in the shared scripted() object, which also supplies the
 * answers to the questions. Each test builds its own TestDatabase, while the settings file path is
 * common to them.
 */
#include "data/Money.h"
#include "reference/StaffBook.h"
#include "reference/UserAdd.h"
#include "reference/Users.h"
#include "settings/Settings.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::addOrder;
using korvel::test::click;
using korvel::test::onNextModal;
using korvel::test::scripted;
using korvel::test::TestDatabase;

namespace {

// Makes a row current by its position in the sorted list. The row must exist, because
// topLevelItem() gives null past the end.
void select(QTreeWidget* list, int row)
{
    list->setCurrentItem(list->topLevelItem(row));
}

// Searches all descendants of the dialog, so nesting in layouts or group boxes does not matter.
// Callers use the result at once, so the name must belong to a line edit.
QLineEdit* edit(QWidget* dialog, const QString& name)
{
    return dialog->findChild<QLineEdit*>(name);
}

} // namespace

class StaffTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Qt Test calls this before every test function and again for every data row, so checks such
    // as messages.size() == 1 count from zero.
    void init() { scripted().clear(); }

    void theDispatcherMayNotOpenTheList_data()
    {
        QTest::addColumn<int>("accountType");
        QTest::addColumn<bool>("opens");
        QTest::newRow("administrator") << 1 << true;
        QTest::newRow("dispatcher") << 2 << false;
        QTest::newRow("chief") << 3 << true;
    }
    void theDispatcherMayNotOpenTheList()
    {
        QFETCH(int, accountType);
        QFETCH(bool, opens);
        TestDatabase t;
        Settings settings(m_dir.filePath(u"korvel2.ini"_s));
        // Installed before run(), which waits in the window when access is granted; pressing its
        // close button lets run() return.
        auto seen = onNextModal([](QWidget* dialog) { test::clickButton(dialog, u"closeButton"_s); });
        QCOMPARE(Users::run(t.db(), settings, accountType, nullptr), opens);
        // For the dispatcher no dialog comes and the handler is still waiting. Stopping it keeps
        // it from acting on a dialog of a later row.
        seen->stop = true;
        QCOMPARE(seen->appeared, opens);
        if (opens) {
            QCOMPARE(seen->title, u"Мастера"_s);
            QVERIFY(scripted().messages.isEmpty());
        } else {
            QCOMPARE(scripted().messages.size(), 1);
            QCOMPARE(scripted().messages.at(0).text,
                     u"У Вас отсутствуют права на просмотр этой информации. Для редактирования работников "
                     u"необходимо иметь права начальника или администратора."_s);
            QCOMPARE(scripted().messages.at(0).caption, u"Работники организации"_s);
            QVERIFY(scripted().messages.at(0).warning);
        }
    }

    void editorAddsMastersWithEitherPayScheme_data() { test::addEngineColumn(); }
    void editorAddsMastersWithEitherPayScheme()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        Settings settings(m_dir.filePath(u"korvel2.ini"_s));
        Users window(t.db(), settings, 1);
        QList<int> progress;
        window.setProgress([&progress](int p) { progress << p; });
        window.show();
        auto* list = window.findChild<QTreeWidget*>(u"staffList"_s);
        QCOMPARE(list->topLevelItemCount(), 0);

        // The two silent refusals keep the editor open; then a fixed amount is saved.
        QStringList refusals;
        // Findings are collected in a list and compared after the click, since a failing QCOMPARE
        // in here would merely return from the handler and leave the dialog open. The form is
        // confirmed three times: empty, with a name but no amount, and complete. A wrong initial
        // state adds a further entry, which breaks the comparison too.
        auto seen = onNextModal([&refusals](QWidget* dialog) {
            auto* rate = dialog->findChild<QRadioButton*>(u"rateRadio"_s);
            auto* amount = edit(dialog, u"amountEdit"_s);
            auto* slider = dialog->findChild<QSlider*>(u"percentSlider"_s);
            if (!rate->isChecked() || !amount->isEnabled() || slider->isEnabled())
                refusals << u"wrong start"_s;
            test::clickButton(dialog, u"confirmButton"_s);
            if (dialog->isVisible())
                refusals << u"no surname"_s;
            edit(dialog, u"lastNameEdit"_s)->setText(u"Сидоров"_s);
            edit(dialog, u"firstNameEdit"_s)->setText(u"Иван"_s);
            edit(dialog, u"fatherNameEdit"_s)->setText(u"Петрович"_s);
            edit(dialog, u"phoneEdit"_s)->setText(u"22-33-44"_s);
            test::clickButton(dialog, u"confirmButton"_s);
            if (dialog->isVisible())
                refusals << u"no amount"_s;
            // The amount is typed with a decimal comma here and is expected back as 1500.5; the
            // changing test uses a point.
            amount->setText(u"1500,5"_s);
            test::clickButton(dialog, u"confirmButton"_s);
        });
        // Returns only after the editor has closed, so the captured values are complete from here
        // on.
        click(&window, u"addButton"_s);
        QCOMPARE(seen->title, u"Добавление нового мастера"_s);
        QCOMPARE(refusals, QStringList({u"no surname"_s, u"no amount"_s}));
        QVERIFY(scripted().messages.isEmpty());

        // A percentage empties the amount and stores the bar's position.
        QString labelBefore, labelAfter;
        // Starts as false so that the check fails if the handler never runs.
        bool amountCleared = false;
        onNextModal([&](QWidget* dialog) {
            edit(dialog, u"lastNameEdit"_s)->setText(u"Абрамов"_s);
            auto* amount = edit(dialog, u"amountEdit"_s);
            amount->setText(u"999"_s);
            // click() emits clicked() as a user's press does; setChecked() would emit only
            // toggled().
            dialog->findChild<QRadioButton*>(u"masterPercentRadio"_s)->click();
            amountCleared = amount->text().isEmpty() && !amount->isEnabled();
            auto* slider = dialog->findChild<QSlider*>(u"percentSlider"_s);
            auto* label = dialog->findChild<QLabel*>(u"percentLabel"_s);
            // The label reads "0 %" with a blank until the slider moves, then "35%" without one.
            // Both spellings are checked.
            labelBefore = label->text();
            slider->setValue(35);
            labelAfter = label->text();
            test::clickButton(dialog, u"confirmButton"_s);
        });
        click(&window, u"addButton"_s);
        QVERIFY(amountCleared);
        QCOMPARE(labelBefore, u"0 %"_s);
        QCOMPARE(labelAfter, u"35%"_s);

        // Cancel writes nothing but the list is filled again.
        test::cancelModal();
        click(&window, u"addButton"_s);

        // Two saved masters and one cancelled editor give two rows. Абрамов was added last but
        // stands first, so the order is by name and not by insertion. His text ends in two blanks,
        // the separators before the empty first name and patronymic.
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(0), u"Абрамов  "_s);
        QCOMPARE(list->topLevelItem(1)->text(0), u"Сидоров Иван Петрович"_s);
        QCOMPARE(list->topLevelItem(1)->text(1), u"22-33-44"_s);
        // Only the last three reports are compared, so the number of reports from earlier fills
        // does not matter.
        QCOMPARE(progress.mid(progress.size() - 3), QList<int>({50, 100, 0}));

        const QList<MasterRow> rows = StaffBook(t.db()).list();
        // cashType 2 is what masterPercentRadio stores, with the slider's position as cashValue;
        // type 1 is the fixed amount.
        QCOMPARE(rows.at(0).data.cashType, 2);
        QCOMPARE(rows.at(0).data.cashValue, 35.0);
        QCOMPARE(rows.at(0).data.firstName, QString());
        QCOMPARE(rows.at(1).data.cashType, 1);
        QCOMPARE(rows.at(1).data.cashValue, 1500.5);
        QCOMPARE(rows.at(1).data.address, QString());
    }

    void changingLoadsTheStoredScheme_data() { test::addEngineColumn(); }
    void changingLoadsTheStoredScheme()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        StaffBook book(t.db());
        // The last two values are cashType and cashValue: this master has a fixed 1500, the next
        // one 20 per cent under scheme 3. The differing schemes and addresses show which of the
        // two namesakes the editor loaded.
        const qint64 first =
            book.addMaster({u"Петров"_s, u"Петр"_s, u"Петрович"_s, u"Лесная 1"_s, u"1"_s, 1, 1500});
        const qint64 second =
            book.addMaster({u"Петров"_s, u"Петр"_s, u"Петрович"_s, QString(), u"2"_s, 3, 20});
        Settings settings(m_dir.filePath(u"korvel2.ini"_s));
        Users window(t.db(), settings, 3);
        window.show();
        auto* list = window.findChild<QTreeWidget*>(u"staffList"_s);
        {
            // The guard lives only in this block, so its watch has ended before the next handler
            // is installed and cannot close the editor meant for that one.
            test::NoModalGuard guard; // nothing selected
            click(&window, u"changeButton"_s);
            QVERIFY(!guard.sawDialog());
        }

        // Two masters of one name: either row reaches the first of them.
        select(list, 1);
        QString amount;
        // Starts as true, the opposite of the expected value, so a handler that never ran is
        // noticed.
        bool sliderEnabled = true;
        auto seen = onNextModal([&](QWidget* dialog) {
            amount = edit(dialog, u"amountEdit"_s)->text();
            sliderEnabled = dialog->findChild<QSlider*>(u"percentSlider"_s)->isEnabled();
            edit(dialog, u"addressEdit"_s)->setText(u"Лесная 2"_s);
            test::clickButton(dialog, u"confirmButton"_s);
        });
        click(&window, u"changeButton"_s);
        QCOMPARE(seen->title, u"Изменение информации о мастере"_s);
        // Row 1 was selected, yet the amount is that of the first master; the new address must
        // also land there and leave the second untouched.
        QCOMPARE(amount, u"1500"_s);
        QVERIFY(!sliderEnabled);
        QCOMPARE(book.master(first)->address, u"Лесная 2"_s);
        QCOMPARE(book.master(second)->address, QString());

        // A percentage scheme opens on the bar.
        UserAdd editor(t.db(), settings, second);
        // This editor gets the id directly, because the list leads to the first namesake from
        // either row. It is never shown, so the stored cashType, not the dialog's visibility,
        // tells whether a confirmation went through.
        QVERIFY(editor.findChild<QRadioButton*>(u"orgPercentRadio"_s)->isChecked());
        QCOMPARE(editor.findChild<QSlider*>(u"percentSlider"_s)->value(), 20);
        QCOMPARE(editor.findChild<QLabel*>(u"percentLabel"_s)->text(), u"20%"_s);
        QVERIFY(!edit(&editor, u"amountEdit"_s)->isEnabled());
        // Switching to a fixed amount leaves the box empty, so confirming waits for one.
        editor.findChild<QRadioButton*>(u"rateRadio"_s)->click();
        QCOMPARE(edit(&editor, u"amountEdit"_s)->text(), QString());
        editor.findChild<QPushButton*>(u"confirmButton"_s)->click();
        QCOMPARE(book.master(second)->cashType, 3);
        // An amount that is no money is refused with a message, and nothing is written.
        for (const QString& wrong : {u"2000,555"_s, u"две тысячи"_s, u"-5"_s}) {
            // Counted before each confirmation, so every wrong text must add exactly one message:
            // three decimals, words, and a negative number.
            const qsizetype shown = scripted().messages.size();
            edit(&editor, u"amountEdit"_s)->setText(wrong);
            editor.findChild<QPushButton*>(u"confirmButton"_s)->click();
            QCOMPARE(scripted().messages.size(), shown + 1);
            QCOMPARE(scripted().messages.constLast().text, UserAdd::badAmountMessage());
            QCOMPARE(book.master(second)->cashType, 3);
        }
        edit(&editor, u"amountEdit"_s)->setText(u"2000.05"_s);
        editor.findChild<QPushButton*>(u"confirmButton"_s)->click();
        QCOMPARE(book.master(second)->cashType, 1);
        // Compared in whole kopecks, 2000.05 being 200005, so the check does not depend on how a
        // double represents the fraction.
        QCOMPARE(Money::fromStored(book.master(second)->cashValue).kopecks(), 200005);
    }

    void deletingRefusesAMasterWithOrders_data() { test::addEngineColumn(); }
    void deletingRefusesAMasterWithOrders()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        StaffBook book(t.db());
        const qint64 busy = book.addMaster({u"Антонов"_s, u"А"_s, u"А"_s, QString(), QString(), 1, 100});
        const qint64 free = book.addMaster({u"Борисов"_s, u"Б"_s, u"Б"_s, QString(), QString(), 1, 100});
        // The order is already in the bin and has status 4, and it still has to block the deletion
        // of its master.
        addOrder(t.db(), test::Order().master(busy).status(4).inBin());
        Settings settings(m_dir.filePath(u"korvel2.ini"_s));
        Users window(t.db(), settings, 1);
        window.show();
        auto* list = window.findChild<QTreeWidget*>(u"staffList"_s);

        // Nothing is selected yet, so this click must end in a message.
        click(&window, u"deleteButton"_s);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages.at(0).text,
                 u"Сначала следует выбрать мастера, которого вы хотите удалить!"_s);
        QCOMPARE(scripted().messages.at(0).caption, u"Внимание"_s);

        select(list, 0);
        click(&window, u"deleteButton"_s);
        QCOMPARE(scripted().messages.size(), 2);
        QCOMPARE(
            scripted().messages.at(1).text,
            u"Извините, но существует аппарат, который ремонтирует(овал) текущий мастер! Может стоит просто "
            u"изменить данные о мастере, включая его ФИО?"_s);
        QCOMPARE(scripted().messages.at(1).caption, u"Попробуйте его просто переименовать"_s);
        // The refusal comes before any confirmation is asked for.
        QVERIFY(scripted().questions.isEmpty());

        select(list, 1);
        // The answers are used up in order, one per question: the first click is declined and
        // leaves Борисов in place, the second is accepted and removes him.
        scripted().answers << false << true;
        click(&window, u"deleteButton"_s);
        QVERIFY(book.master(free));
        // Selected afresh, so the second attempt does not rely on the selection surviving the
        // declined one.
        select(list, 1);
        click(&window, u"deleteButton"_s);
        QCOMPARE(scripted().questions.size(), 2);
        QCOMPARE(scripted().questions.at(0).text, u"Вы действительно хотите удалить мастера?"_s);
        QCOMPARE(scripted().questions.at(0).defaultAnswer, DefaultAnswer::No);
        QVERIFY(!book.master(free));
        QCOMPARE(list->topLevelItemCount(), 1);
        QVERIFY(book.master(busy));
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
KORVEL_TEST_MAIN(StaffTest)
#include "StaffTest.moc"
