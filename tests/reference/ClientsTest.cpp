/*
 * Drives the client list window and the client data dialog through their widgets, then checks both
 * the grid and the stored records. A test builds a fresh database, fills it, opens a window over
 * it and looks up child widgets by object name. Messages, questions and prepared answers pass
 * through the shared scripted() record, which is emptied before each test. A handler for a modal
 * dialog has to be registered before the action that opens the dialog, because the checks after
 * that action expect the dialog to be finished.
 */
#include "reference/Clients.h"
#include "reference/ChangeClientInfo.h"
#include "reference/ClientsBook.h"
#include "settings/Settings.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QHeaderView>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::addOrder;
using korvel::test::click;
using korvel::test::onNextModal;
using korvel::test::scripted;
using korvel::test::TestDatabase;
using korvel::test::trigger;

namespace {

// Ids of the clients that seed() adds, so a test can read a record back after the window has
// changed it.
struct Seed
{
    qint64 ivanov = 0;
    qint64 ivashkin = 0;
    qint64 petrov = 0;
    qint64 ivolgin = 0;
};

// The names give known counts: "Ив" matches three clients and "Ива" two. Two clients are black,
// one is white and one has no mark. The addresses sort in another order than the names, so a sort
// by address can be told from a sort by name.
Seed seed(Database& db)
{
    ClientsBook book(db);
    Seed s;
    s.ivanov = book.addClient({u"Иванов Иван"_s, u"Лесная 1"_s, u"111"_s, QString(), ClientMark::None});
    s.ivashkin =
        book.addClient({u"Ивашкин Петр"_s, u"Абрикосовая 5"_s, QString(), QString(), ClientMark::Black});
    s.petrov = book.addClient({u"Петров Андрей"_s, u"Школьная 3"_s, QString(), QString(), ClientMark::White});
    s.ivolgin =
        book.addClient({u"Иволгин Сергей"_s, u"Береговая 2"_s, QString(), QString(), ClientMark::Black});
    return s;
}

// Reads column 0 through the model in row order, so the result reflects the filter and the sorting
// but not the scroll position.
QStringList shownNames(QTableView* grid)
{
    QStringList names;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        names << grid->model()->index(r, 0).data().toString();
    return names;
}

// Goes to column 0 of the current row, whichever column is current. With no current row the result
// is an empty string.
QString currentName(QTableView* grid)
{
    return grid->currentIndex().siblingAtColumn(0).data().toString();
}

// Finds the button by its visible text and clicks the first match. QFAIL leaves only this helper,
// so the calling test runs on to its next check.
void press(QWidget* window, const QString& text)
{
    const QList<QToolButton*> buttons = window->findChildren<QToolButton*>();
    for (QToolButton* b : buttons) {
        if (b->text() == text) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    }
    QFAIL(qPrintable(u"no button "_s + text));
}

// Fills the client data dialog and saves it.
std::shared_ptr<test::ModalSeen> fillClient(const QString& name, const QString& address, const QString& radio)
{
    // The handler runs when the dialog opens, after fillClient has returned, so it must capture
    // its arguments by value.
    return onNextModal([=](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(u"nameEdit"_s)->setText(name);
        dialog->findChild<QLineEdit*>(u"addressEdit"_s)->setText(address);
        dialog->findChild<QLineEdit*>(u"phoneHEdit"_s)->setText(u"55-55"_s);
        // An empty radio name leaves the mark as the dialog set it.
        if (!radio.isEmpty())
            dialog->findChild<QRadioButton*>(radio)->click();
        test::clickButton(dialog, u"saveButton"_s);
        // A refused save leaves the dialog open. Cancelling it here lets the modal call return,
        // otherwise the test would wait forever.
        if (dialog->isVisible())
            test::clickButton(dialog, u"cancelButton"_s);
    });
}

} // namespace

// The temporary directory lives as long as the test object, so all tests name the same settings
// file in it, while each makes its own database.
class ClientsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Qt Test calls this before every test function and every data row, so message counts start
    // from zero for each engine.
    void init() { scripted().clear(); }

    // The rows added here make Qt Test run the function of the same name once per row, and QFETCH
    // reads the engine from the row.
    void lettersBuildThePrefixAndSearchMovesTheRow_data() { test::addEngineColumn(); }
    void lettersBuildThePrefixAndSearchMovesTheRow()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        seed(t.db());
        Settings settings(m_dir.filePath(u"korvel2.ini"_s));
        Clients window(t.db(), settings);
        window.show();
        auto* grid = window.findChild<QTableView*>(u"clientsGrid"_s);
        auto* search = window.findChild<QLineEdit*>(u"searchEdit"_s);
        auto* bar = window.findChild<QScrollBar*>(u"rowScrollBar"_s);
        QCOMPARE(window.findChildren<QToolButton*>(QRegularExpression(u"^letterButton"_s)).size(), 28);

        // The list is ordered by name and not by insertion: Петров was added third and comes last.
        QCOMPARE(shownNames(grid),
                 QStringList({u"Иванов Иван"_s, u"Ивашкин Петр"_s, u"Иволгин Сергей"_s, u"Петров Андрей"_s}));
        // The bar counts rows from one, so its maximum equals the number of rows shown.
        QCOMPARE(bar->minimum(), 1);
        QCOMPARE(bar->maximum(), 4);
        QCOMPARE(bar->pageStep(), 1);

        press(&window, u"И"_s);
        press(&window, u"В"_s);
        press(&window, u"А"_s);
        // The buttons carry capital letters, but only the first letter of the prefix stays
        // capital.
        QCOMPARE(window.prefix(), u"Ива"_s);
        QCOMPARE(search->text(), u"Ива"_s);
        QCOMPARE(shownNames(grid), QStringList({u"Иванов Иван"_s, u"Ивашкин Петр"_s}));
        QCOMPARE(bar->maximum(), 2);

        // The search moves the current row within the list and does not filter it.
        test::typeText(search, u"ш"_s);
        // The field now holds "Иваш", which fits the second row, hence the bar value 2.
        QCOMPARE(currentName(grid), u"Ивашкин Петр"_s);
        QCOMPARE(bar->value(), 2);
        QCOMPARE(grid->model()->rowCount(), 2);
        // Erasing below the prefix puts the prefix back, and the search starts over.
        search->setText(u"И"_s);
        QCOMPARE(search->text(), u"Ива"_s);
        QCOMPARE(currentName(grid), u"Иванов Иван"_s);
        // ">" takes the current name's letter after what the field holds.
        press(&window, u">"_s);
        // The field holds "Ива" and the current name is Иванов, so the fourth letter "н" is added
        // and Ивашкин drops out.
        QCOMPARE(window.prefix(), u"Иван"_s);
        QCOMPARE(shownNames(grid), QStringList({u"Иванов Иван"_s}));

        press(&window, u"<"_s);
        press(&window, u"<"_s);
        // Two steps back go from "Иван" through "Ива" to "Ив", which brings Иволгин back as the
        // third row.
        QCOMPARE(window.prefix(), u"Ив"_s);
        QCOMPARE(grid->model()->rowCount(), 3);

        // A filter button clears the prefix.
        QTest::mouseClick(window.findChild<QToolButton*>(u"blackListButton"_s), Qt::LeftButton);
        QCOMPARE(window.prefix(), QString());
        QCOMPARE(shownNames(grid), QStringList({u"Ивашкин Петр"_s, u"Иволгин Сергей"_s}));
        QTest::mouseClick(window.findChild<QToolButton*>(u"whiteListButton"_s), Qt::LeftButton);
        QCOMPARE(shownNames(grid), QStringList({u"Петров Андрей"_s}));
        press(&window, u"И"_s);
        // The prefix works together with the filter: the white list holds only Петров, so "И"
        // leaves nothing.
        QCOMPARE(grid->model()->rowCount(), 0);
        // For an empty list the maximum stays at 1, equal to the minimum, and does not fall to 0.
        QCOMPARE(bar->maximum(), 1);
        press(&window, u">"_s); // an empty list: nothing to complete from
        QCOMPARE(window.prefix(), u"И"_s);
        press(&window, u"<"_s);
        press(&window, u"<"_s); // on an empty prefix
        // The first "<" removes "И" and the second changes nothing. The white filter is still in
        // force, so Петров is the only row.
        QCOMPARE(window.prefix(), QString());
        QCOMPARE(shownNames(grid), QStringList({u"Петров Андрей"_s}));
    }

    // A full name reads on one line and the address reaches the grid's right edge.
    void namesAndAddressesUseTheGridsWidth()
    {
        TestDatabase t;
        ClientsBook(t.db()).addClient({u"Александров Константин Владимирович"_s, u"ул.Молодёжная 17-14"_s,
                                       QString(), QString(), ClientMark::None});
        Settings settings(m_dir.filePath(u"korvel2.ini"_s));
        Clients window(t.db(), settings);
        window.show();
        // The widths are measured on a window that is really shown, so the test waits for that
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* grid = window.findChild<QTableView*>(u"clientsGrid"_s);
        const QString name = grid->model()->index(0, 0).data().toString();
        QCOMPARE(name, u"Александров Константин Владимирович"_s);
        // The 8 extra pixels leave room around the text, so a column exactly as wide as the name
        // would fail.
        QVERIFY(grid->fontMetrics().horizontalAdvance(name) + 8 <= grid->columnWidth(0));
        QCOMPARE(grid->horizontalHeader()->length(), grid->viewport()->width());
        window.resize(window.width() + 150, window.height());
        // The new layout may arrive with later events, so the comparison is repeated until it
        // holds or times out.
        QTRY_COMPARE(grid->horizontalHeader()->length(), grid->viewport()->width());
    }

    void titleClicksSortAndTheSideBarFollowsTheRow()
    {
        TestDatabase t;
        seed(t.db());
        Settings settings(m_dir.filePath(u"korvel2.ini"_s));
        Clients window(t.db(), settings);
        window.show();
        auto* grid = window.findChild<QTableView*>(u"clientsGrid"_s);
        QHeaderView* header = grid->horizontalHeader();
        // Clicks 5 pixels inside the left edge of the section, at half the header's height. The
        // header's viewport is the widget that takes the mouse events.
        const auto clickTitle = [header](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };

        clickTitle(0);
        // One click on the name column gives descending order, so the window opened with it
        // ascending.
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(shownNames(grid).first(), u"Петров Андрей"_s);
        clickTitle(1);
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // Ascending by address: Абрикосовая, Береговая, Лесная, Школьная.
        QCOMPARE(shownNames(grid),
                 QStringList({u"Ивашкин Петр"_s, u"Иволгин Сергей"_s, u"Иванов Иван"_s, u"Петров Андрей"_s}));
        clickTitle(1);
        QCOMPARE(shownNames(grid).first(), u"Петров Андрей"_s);

        auto* bar = window.findChild<QScrollBar*>(u"rowScrollBar"_s);
        // The bar counts from 1 and the rows from 0, so value 3 selects row 2, and selecting row 3
        // sets the bar to 4.
        bar->setValue(3);
        QCOMPARE(grid->currentIndex().row(), 2);
        grid->setCurrentIndex(grid->model()->index(3, 0));
        QCOMPARE(bar->value(), 4);
    }

    void marksAndDeletionFromThePopupMenu_data() { test::addEngineColumn(); }
    void marksAndDeletionFromThePopupMenu()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        const Seed s = seed(t.db());
        addOrder(t.db(), test::Order().client(s.ivolgin).status(4).inBin());
        Settings settings(m_dir.filePath(u"korvel2.ini"_s));
        Clients window(t.db(), settings);
        window.show();
        auto* grid = window.findChild<QTableView*>(u"clientsGrid"_s);
        // Reads the same database apart from the window, so the checks on marks do not rely on
        // what the grid shows.
        const ClientsBook book(t.db());

        QTest::mouseClick(window.findChild<QToolButton*>(u"blackListButton"_s), Qt::LeftButton);
        QCOMPARE(currentName(grid), u"Ивашкин Петр"_s);
        trigger(&window, u"actionWhiteList"_s); // leaves the black list at once
        // Иволгин is now the only row, and the deletion below acts on it without the test
        // selecting it.
        QCOMPARE(shownNames(grid), QStringList({u"Иволгин Сергей"_s}));
        QCOMPARE(book.client(s.ivashkin)->mark, ClientMark::White);

        // In use by an order in the bin: refused.
        trigger(&window, u"actionDeleteClient"_s);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages.at(0).text,
                 u"Клиент уже используется в базе данных и удалить его нет возможности"_s);
        QCOMPARE(scripted().messages.at(0).caption, u"Удаление клиента"_s);
        QVERIFY(book.client(s.ivolgin));

        trigger(&window, u"actionClearMarks"_s);
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(book.client(s.ivolgin)->mark, ClientMark::None);
        trigger(&window, u"actionBlackList"_s); // an empty list: nothing happens
        trigger(&window, u"actionDeleteClient"_s);
        // The count is still 1 from the earlier refusal, so neither action on the empty list
        // showed a message.
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(scripted().questions.isEmpty());

        QTest::mouseClick(window.findChild<QToolButton*>(u"allClientsButton"_s), Qt::LeftButton);
        grid->setCurrentIndex(grid->model()->index(shownNames(grid).indexOf(u"Петров Андрей"_s), 0));
        trigger(&window, u"actionBlackList"_s);
        QCOMPARE(book.client(s.petrov)->mark, ClientMark::Black);
        // The row is looked up and selected again before each action, so the test does not depend
        // on the row the window picks after a change.
        grid->setCurrentIndex(grid->model()->index(shownNames(grid).indexOf(u"Петров Андрей"_s), 0));
        // Answers are used in order: the first deletion is declined and the second confirmed.
        scripted().answers << false << true;
        trigger(&window, u"actionDeleteClient"_s);
        QVERIFY(book.client(s.petrov));
        grid->setCurrentIndex(grid->model()->index(shownNames(grid).indexOf(u"Петров Андрей"_s), 0));
        trigger(&window, u"actionDeleteClient"_s);
        QCOMPARE(scripted().questions.size(), 2);
        QCOMPARE(scripted().questions.at(0).text,
                 u"Вы действительно хотите удалить клиента из справочника?"_s);
        QCOMPARE(scripted().questions.at(0).defaultAnswer, DefaultAnswer::No);
        QCOMPARE(scripted().questions.at(0).caption, u"Удаление клиента"_s);
        QVERIFY(!book.client(s.petrov));
        QVERIFY(!shownNames(grid).contains(u"Петров Андрей"_s));
    }

    void clientDataDialogAddsAndEdits_data() { test::addEngineColumn(); }
    void clientDataDialogAddsAndEdits()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        const Seed s = seed(t.db());
        Settings settings(m_dir.filePath(u"korvel2.ini"_s));
        Clients window(t.db(), settings);
        window.show();
        auto* grid = window.findChild<QTableView*>(u"clientsGrid"_s);
        const ClientsBook book(t.db());

        // An empty name is refused and the dialog stays.
        auto seen = fillClient(QString(), u"Нигде"_s, QString());
        trigger(&window, u"actionAddClient"_s);
        QCOMPARE(seen->title, u"Добавление клиента в базу данных"_s);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages.at(0).text, u"А кто же будет заполнять Ф.И.О. клиента?"_s);
        QCOMPARE(scripted().messages.at(0).caption, u"Данные клиента"_s);
        // The refused client was not added, so the four seeded rows remain.
        QCOMPARE(grid->model()->rowCount(), 4);

        fillClient(u"Антонов Борис"_s, u"Полевая 9"_s, u"blackRadio"_s);
        trigger(&window, u"actionAddClient"_s);
        QCOMPARE(shownNames(grid).first(), u"Антонов Борис"_s);
        // The test has no id for the new client, so it finds the record by the start of the name.
        const QList<ClientRow> added = book.list(u"Антонов"_s, ClientFilter::All, 0, 1);
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.at(0).data.address, u"Полевая 9"_s);
        QCOMPARE(added.at(0).data.phoneH, u"55-55"_s);
        QCOMPARE(added.at(0).data.mark, ClientMark::Black);

        // Editing shows the stored data and the mark, and writes what was changed.
        grid->setCurrentIndex(grid->model()->index(shownNames(grid).indexOf(u"Петров Андрей"_s), 0));
        QString shownAddress;
        bool whiteChosen = false;
        // Capturing by reference works here because the handler runs inside the trigger below,
        // while these locals are alive. The values are compared afterwards, since a failed
        // QCOMPARE in the lambda would leave only the lambda.
        seen = onNextModal([&](QWidget* dialog) {
            shownAddress = dialog->findChild<QLineEdit*>(u"addressEdit"_s)->text();
            whiteChosen = dialog->findChild<QRadioButton*>(u"whiteRadio"_s)->isChecked();
            dialog->findChild<QLineEdit*>(u"phoneWEdit"_s)->setText(u"77-77"_s);
            dialog->findChild<QRadioButton*>(u"ordinaryRadio"_s)->click();
            test::clickButton(dialog, u"saveButton"_s);
        });
        trigger(&window, u"actionClientProperties"_s);
        QCOMPARE(seen->title, u"Изменение данных клиента"_s);
        QCOMPARE(shownAddress, u"Школьная 3"_s);
        QVERIFY(whiteChosen);
        const ClientData petrov = *book.client(s.petrov);
        QCOMPARE(petrov.phoneW, u"77-77"_s);
        // The address was not touched in the dialog and must survive the save.
        QCOMPARE(petrov.address, u"Школьная 3"_s);
        QCOMPARE(petrov.mark, ClientMark::None);

        // Cancel writes nothing.
        test::cancelModal();
        // The dialog is opened directly for one client id. The cancelling is arranged beforehand,
        // because exec() blocks until the dialog closes.
        ChangeClientInfo dialog(t.db(), settings, s.ivanov);
        dialog.findChild<QLineEdit*>(u"nameEdit"_s)->setText(u"Другой"_s);
        dialog.exec();
        QCOMPARE(book.client(s.ivanov)->name, u"Иванов Иван"_s);
    }
};

// The Q_OBJECT class is declared in this source file, so the moc output has to be included here,
// after the class.
KORVEL_TEST_MAIN(ClientsTest)
#include "ClientsTest.moc"
