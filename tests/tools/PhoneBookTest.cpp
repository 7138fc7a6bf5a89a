/*
 * Exercises the phone book at two levels: PhoneBook called directly on a test database, and the
 * Phone window with its dialogs, driven by simulated clicks. The tests seed tabs, entries and
 * Users rows, then compare lists or widget texts, so order is checked along with content. What the
 * window says, asks or opens ends up in the shared scripted() state, which also supplies the
 * answers and is cleared before each test. A modal dialog is driven by a callback that must be
 * registered with onNextModal before the click that opens the dialog.
 */
#include "tools/PhoneBook.h"
#include "data/Database.h"
#include "settings/Settings.h"
#include "tests/support/Interact.h"
#include "tests/support/TestMain.h"
#include "tools/Phone.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::clickButton;
using korvel::test::onNextModal;
using korvel::test::scripted;
using korvel::test::TestDatabase;

namespace {

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
QStringList names(const QList<PhoneEntry>& entries)
{
    QStringList out;
    for (const PhoneEntry& e : entries)
        out << e.name;
    return out;
}

// Same idea for tabs: two tabs with equal captions give two equal strings, which the renaming test
// relies on.
QStringList tabNames(const QList<PhoneTab>& tabs)
{
    QStringList out;
    for (const PhoneTab& t : tabs)
        out << t.name;
    return out;
}

// The address is derived from the name, so "Дельта" gets "адрес Дельта" and a test can check that
// column without passing it. The initialisation is positional: a new PhoneEntry field in the
// middle would shift the values after it. The key is 0 here; tests that need the real key read the
// entry back from the book.
PhoneEntry entry(const QString& name, const QString& phone1, const QString& phone2 = {},
                 const QString& email = {}, const QString& site = {})
{
    return {0, name, u"адрес "_s + name, phone1, phone2, email, site, QString()};
}

// Values go in by position and have to follow the column order of Users. Such a row is what
// entries(true, ...) lists, with the three name parts joined by blanks.
void addMaster(Database& db, const QString& last, const QString& first, const QString& father,
               const QString& phone)
{
    db.append(u"Users"_s, {last, first, father, u"ул. Мастеров"_s, phone, 1, 0.0});
}

// Reads rows top to bottom as the grid shows them. Each cell of the column must hold an item,
// because QTableWidget::item() returns null for an unset cell.
QStringList gridColumn(QTableWidget* grid, int column)
{
    QStringList out;
    for (int row = 0; row < grid->rowCount(); ++row)
        out << grid->item(row, column)->text();
    return out;
}

} // namespace

// The storage tests take their engine from a data row, while the window tests share the Fixture
// below.
class PhoneBookTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again for each data row. Checks such as
    // messages.size() == 1 count from zero only because of it.
    void init() { scripted().clear(); }

    // Supplies the "engine" column that the test fetches, so one body serves the different
    // database engines.
    void tabsAndEntries_data() { korvel::test::addEngineColumn(); }
    void tabsAndEntries();
    void staffTab_data() { korvel::test::addEngineColumn(); }
    void staffTab();
    void details_data();
    void details();

    void siteLinks_data();
    void siteLinks();
    void windowWithoutTabs();
    void windowAddsAndDeletesEntries();
    void windowSortingSurvivesTabChange();
    void windowLinks();
    void tabEditor();

private:
    // Member order matters: settings and book are built from t, so t has to be declared first and
    // is destroyed last. Tests declare the window after the fixture, so the window goes before the
    // database and settings it was given.
    struct Fixture
    {
        TestDatabase t;
        Settings settings{t.dir().filePath(u"k.ini"_s)};
        PhoneBook book{t.db()};
        // Numbers handed to the dialer, in call order. An empty number still adds an element, so
        // "dialled nothing" and "dialled an empty number" can be told apart.
        QStringList dialled;
        // The returned function holds a pointer to this fixture, so the fixture must neither move
        // nor die while a window may still dial.
        Phone::Dialer dialer()
        {
            return [this](const QString& n) { dialled << n; };
        }
    };
};

// Follows two tabs through their life: adding, sorting, renaming to the same caption and deleting.
// Later steps depend on the data left by earlier ones.
void PhoneBookTest::tabsAndEntries()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    PhoneBook book(t.db());
    QVERIFY(book.tabs().isEmpty());
    // An entry needs an existing tab: with an unknown name addEntry() returns false and does not
    // create the tab.
    QVERIFY(!book.addEntry(u"Поставщики"_s, entry(u"Никто"_s, u"1"_s)));

    book.addTab(u"Сервисы"_s);
    book.addTab(u"Поставщики"_s);
    // By default tabs come in ascending order of name, П before С, although "Сервисы" was added
    // first. Passing false reverses that.
    QCOMPARE(tabNames(book.tabs()), (QStringList{u"Поставщики"_s, u"Сервисы"_s}));
    QCOMPARE(tabNames(book.tabs(false)), (QStringList{u"Сервисы"_s, u"Поставщики"_s}));

    // Names and phones are chosen so that the orders differ: added as Бета, Альфа, Гамма, by name
    // Альфа, Бета, Гамма, by phone Гамма (100), Альфа (200), Бета (300). A sort on the wrong
    // column would therefore show.
    QVERIFY(book.addEntry(u"Поставщики"_s, entry(u"Бета"_s, u"300"_s)));
    QVERIFY(book.addEntry(u"Поставщики"_s, entry(u"Альфа"_s, u"200"_s)));
    QVERIFY(book.addEntry(u"Поставщики"_s, entry(u"Гамма"_s, u"100"_s)));
    QVERIFY(book.addEntry(u"Сервисы"_s, entry(u"Дельта"_s, u"400"_s)));
    QCOMPARE(names(book.entries(false, u"Поставщики"_s, 0, true)),
             (QStringList{u"Альфа"_s, u"Бета"_s, u"Гамма"_s}));
    QCOMPARE(names(book.entries(false, u"Поставщики"_s, 0, false)),
             (QStringList{u"Гамма"_s, u"Бета"_s, u"Альфа"_s}));
    // Column 1 is the first phone, column 0 the name, the same numbers as the grid columns in the
    // window.
    QCOMPARE(names(book.entries(false, u"Поставщики"_s, 1, true)),
             (QStringList{u"Гамма"_s, u"Альфа"_s, u"Бета"_s}));
    // An unknown tab gives an empty list, not an error.
    QCOMPARE(names(book.entries(false, u"Нет такой"_s, 0, true)), QStringList());

    // Every field lands in its column.
    const PhoneEntry stored = book.entries(false, u"Сервисы"_s, 0, true).value(0);
    QCOMPARE(stored.address, u"адрес Дельта"_s);
    QCOMPARE(stored.phone1, u"400"_s);

    // A tab with entries is kept; renaming one tab like another shows the entries of the
    // first of them (by key) under both captions.
    const PhoneTab services = book.tabs().at(1);
    // Both tabs are copied before the renaming. Afterwards their captions are equal and only the
    // ids tell them apart.
    const PhoneTab suppliers = book.tabs().at(0);
    QVERIFY(book.tabHasEntries(services.id));
    book.renameTab(services.id, u"Поставщики"_s);
    QCOMPARE(tabNames(book.tabs()), (QStringList{u"Поставщики"_s, u"Поставщики"_s}));
    // "Сервисы" was added first and has the lower key, so the shared caption resolves to it. That
    // is why the next line finds Дельта and not the three suppliers.
    QCOMPARE(book.tabIdByName(u"Поставщики"_s), services.id);
    QCOMPARE(names(book.entries(false, u"Поставщики"_s, 0, true)), (QStringList{u"Дельта"_s}));

    // Deleting the entries empties the tab, which may then go; the other tab shows again.
    book.deleteEntry(book.entries(false, u"Поставщики"_s, 0, true).value(0).id);
    QVERIFY(!book.tabHasEntries(services.id));
    // The tab is deleted by id, so its namesake stays although the captions are the same.
    book.deleteTab(services.id);
    QCOMPARE(book.tabs().size(), 1);
    QCOMPARE(book.tabIdByName(u"Поставщики"_s), suppliers.id);
    // The three suppliers were hidden, not lost: entries belong to a tab's key, so neither the
    // renaming nor the deletion of the other tab touched them.
    QCOMPARE(names(book.entries(false, u"Поставщики"_s, 0, true)),
             (QStringList{u"Альфа"_s, u"Бета"_s, u"Гамма"_s}));
}

// With the first argument true, entries() reads the Users table and needs no tab name, hence the
// empty argument. Last name, first name and father's name arrive as one string.
void PhoneBookTest::staffTab()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    addMaster(t.db(), u"Петров"_s, u"Иван"_s, u"Сергеевич"_s, u"222"_s);
    addMaster(t.db(), u"Андреев"_s, u"Олег"_s, u"Ильич"_s, u"333"_s);
    addMaster(t.db(), u"Сидоров"_s, u"Пётр"_s, u"Ильич"_s, u"111"_s);
    PhoneBook book(t.db());
    const QList<PhoneEntry> byName = book.entries(true, {}, 0, true);
    QCOMPARE(names(byName),
             (QStringList{u"Андреев Олег Ильич"_s, u"Петров Иван Сергеевич"_s, u"Сидоров Пётр Ильич"_s}));
    QCOMPARE(byName.at(0).phone1, u"333"_s);
    QCOMPARE(byName.at(0).address, u"ул. Мастеров"_s);
    // Phones descending are 333, 222, 111, which happens to give the same sequence as the names.
    // The ascending check after it, with Сидоров (111) first, is what proves that the phone column
    // is used.
    QCOMPARE(names(book.entries(true, {}, 1, false)),
             (QStringList{u"Андреев Олег Ильич"_s, u"Петров Иван Сергеевич"_s, u"Сидоров Пётр Ильич"_s}));
    QCOMPARE(names(book.entries(true, {}, 1, true)).first(), u"Сидоров Пётр Ильич"_s);
}

// Each row gives the stored fields, the five texts shown for them, and the expected dial number
// and mail link. The helper entry() is called without a site and its last field is empty, so
// contacts show "---" in the last two places.
void PhoneBookTest::details_data()
{
    QTest::addColumn<bool>("staff");
    QTest::addColumn<QString>("phone1");
    QTest::addColumn<QString>("phone2");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QStringList>("shown"); // phone1, phone2, email, site, memo
    QTest::addColumn<QString>("dial");      // "" when nothing is dialled
    QTest::addColumn<QString>("mail");

    QTest::newRow("contact, all given")
        << false << u"1"_s << u"2"_s << u"a@b.ru"_s
        << QStringList{u"1"_s, u"2"_s, u"a@b.ru"_s, u"---"_s, u"---"_s} << u"1"_s << u"mailto:a@b.ru"_s;
    // With the first phone empty, the second one is dialled. The display does not move it up: the
    // first place still shows "---".
    QTest::newRow("contact, first phone missing")
        << false << u""_s << u"2"_s << u""_s << QStringList{u"---"_s, u"2"_s, u"---"_s, u"---"_s, u"---"_s}
        << u"2"_s << u""_s;
    // The "---" is for display and must not reach the dialer, so the expected number is empty.
    QTest::newRow("contact, no phone")
        << false << u""_s << u""_s << u""_s << QStringList{u"---"_s, u"---"_s, u"---"_s, u"---"_s, u"---"_s}
        << u""_s << u""_s;
    // For a master the second phone and mail are ignored even when given: "x" and "y" do not
    // appear and "y" yields no mail link. The memo becomes a fixed caption.
    QTest::newRow("master") << true << u"5"_s << u"x"_s << u"y"_s
                            << QStringList{u"5"_s, u"---"_s, u"---"_s, u"---"_s, u"работник организации"_s}
                            << u"5"_s << u""_s;
}

// Works on values alone, without a database, since details() is called on the class itself.
void PhoneBookTest::details()
{
    QFETCH(bool, staff);
    QFETCH(QString, phone1);
    QFETCH(QString, phone2);
    QFETCH(QString, email);
    QFETCH(QStringList, shown);
    QFETCH(QString, dial);
    QFETCH(QString, mail);
    const PhoneDetails d = PhoneBook::details(entry(u"Имя"_s, phone1, phone2, email), staff);
    QCOMPARE((QStringList{d.phone1, d.phone2, d.email, d.site, d.memo}), shown);
    QCOMPARE(d.name, u"Имя"_s);
    // A missing number and an empty one compare equal here, which lets the data rows write "" for
    // "nothing".
    QCOMPARE(d.numberToDial().value_or(QString()), dial);
    QCOMPARE(d.mailLink().value_or(QString()), mail);
}

// Pairs a stored site text with the link made from it; an empty link means there is nothing to
// open.
void PhoneBookTest::siteLinks_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("link");
    QTest::newRow("no scheme") << u"www.alfa.ru"_s << u"http://www.alfa.ru"_s;
    QTest::newRow("no scheme, a path") << u"alfa.ru/price?id=1"_s << u"http://alfa.ru/price?id=1"_s;
    QTest::newRow("host and port") << u"localhost:8080"_s << u"http://localhost:8080"_s;
    QTest::newRow("https") << u"https://alfa.ru"_s << u"https://alfa.ru"_s;
    // The scheme is recognised in either case and the text is passed on unchanged, without a
    // second prefix.
    QTest::newRow("scheme in capitals") << u"HTTP://ALFA.RU"_s << u"HTTP://ALFA.RU"_s;
    QTest::newRow("ftp") << u"ftp://files.alfa.ru"_s << u"ftp://files.alfa.ru"_s;
    QTest::newRow("blanks around") << u" www.alfa.ru "_s << u"http://www.alfa.ru"_s;
    // The placeholder for a missing value must not turn into a web address.
    QTest::newRow("none") << PhoneBook::none() << QString();
}

// Only the site is filled in, because siteLink() depends on no other field.
void PhoneBookTest::siteLinks()
{
    QFETCH(QString, stored);
    QFETCH(QString, link);
    PhoneDetails d;
    d.site = stored;
    QCOMPARE(d.siteLink().value_or(QString()), link);
}

// Without tabs the window still has its masters tab, so the strip holds one caption and the grid
// the one Users row.
void PhoneBookTest::windowWithoutTabs()
{
    Fixture f;
    addMaster(f.t.db(), u"Петров"_s, u"Иван"_s, u"Сергеевич"_s, u""_s);
    Phone window(f.t.db(), f.settings, f.dialer());
    window.show();
    auto* tabs = window.findChild<QTabBar*>(u"tabBar"_s);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), u"Мастера организации"_s);
    QCOMPARE(window.findChild<QLabel*>(u"nameValue"_s)->text(), u"Петров Иван Сергеевич"_s);
    QCOMPARE(window.findChild<QLabel*>(u"memoValue"_s)->text(), u"работник организации"_s);
    // A master's empty phone stays empty and is what the dialer gets.
    QCOMPARE(window.findChild<QLabel*>(u"phone1Value"_s)->text(), QString());
    // Unlike a contact without phones, a master is dialled even with an empty number: the list has
    // one empty string and is not an empty list.
    window.dial();
    QCOMPARE(f.dialled, QStringList{QString()});

    // Masters are not deleted here.
    QVERIFY(clickButton(&window, u"deleteButton"_s));
    // The delete click on the masters tab is ignored before any question is asked, so no scripted
    // answer is needed.
    QVERIFY(scripted().questions.isEmpty());
    QCOMPARE(window.findChild<QTableWidget*>(u"grid"_s)->rowCount(), 1);

    QVERIFY(clickButton(&window, u"addButton"_s));
    // There is no tab to put an entry in, so the click ends with a warning. It is the only
    // message, which also shows that the delete click was silent.
    QCOMPARE(scripted().messages.size(), 1);
    QCOMPARE(scripted().messages[0].text,
             u"В записной книжке отсутствуют закладки. Сначала создайте закладку."_s);
    QCOMPARE(scripted().messages[0].caption, u"Внимание"_s);
    QVERIFY(scripted().messages[0].warning);
}

// Walks one entry through the add dialog, the grid and deletion, including a refused attempt at
// both ends.
void PhoneBookTest::windowAddsAndDeletesEntries()
{
    Fixture f;
    f.book.addTab(u"Сервисы"_s);
    f.book.addTab(u"Поставщики"_s);
    Phone window(f.t.db(), f.settings, f.dialer());
    window.show();
    auto* tabs = window.findChild<QTabBar*>(u"tabBar"_s);
    auto* grid = window.findChild<QTableWidget*>(u"grid"_s);
    // Three captions: the masters tab at index 0, then the stored tabs by name, so "Поставщики" is
    // 1 and "Сервисы" is 2.
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(1), u"Поставщики"_s);
    tabs->setCurrentIndex(2);

    // First an entry without name and phone: both captions turn red, the dialog stays.
    bool redName = false, redPhone = false, stayed = false;
    QString preselected;
    // The callback runs while the dialog is open, inside the click on addButton further down. It
    // captures locals by reference and stores what it sees there, so the checks can wait until the
    // dialog has closed.
    auto seen = onNextModal([&](QWidget* dialog) {
        preselected = dialog->findChild<QComboBox*>(u"tabCombo"_s)->currentText();
        clickButton(dialog, u"addButton"_s);
        redName = dialog->findChild<QLabel*>(u"subscriberLabel"_s)->palette().color(QPalette::WindowText) ==
                  Qt::red;
        redPhone =
            dialog->findChild<QLabel*>(u"phone1Label"_s)->palette().color(QPalette::WindowText) == Qt::red;
        // Has to be read before the second click on addButton, which succeeds and closes the
        // dialog.
        stayed = dialog->isVisible();
        auto* combo = dialog->findChild<QComboBox*>(u"tabCombo"_s);
        combo->setCurrentIndex(combo->findText(u"Сервисы"_s));
        dialog->findChild<QLineEdit*>(u"subscriberEdit"_s)->setText(u"Ремонт плат"_s);
        dialog->findChild<QLineEdit*>(u"phone1Edit"_s)->setText(u"123-45-67"_s);
        dialog->findChild<QLineEdit*>(u"emailEdit"_s)->setText(u"plata@example.ru"_s);
        clickButton(dialog, u"addButton"_s);
    });
    QVERIFY(clickButton(&window, u"addButton"_s));
    QVERIFY(seen->appeared);
    QCOMPARE(seen->title, u"Добавление абонента в записную книжку"_s);
    // The dialog starts on the first tab by name, not on "Сервисы", which is open in the window.
    // The callback therefore chooses "Сервисы" itself, or the new entry would not appear in the
    // grid checked below.
    QCOMPARE(preselected, u"Поставщики"_s);
    QVERIFY(redName && redPhone && stayed);
    // A single message belongs to the empty attempt, so the filled one passed without complaint.
    QCOMPARE(scripted().messages.size(), 1);
    QCOMPARE(scripted().messages[0].text, u"Вы не заполнили обязательные поля!"_s);

    // The grid shows the new entry without a tab change, so the window reloads after the dialog.
    QCOMPARE(gridColumn(grid, 0), QStringList{u"Ремонт плат"_s});
    QCOMPARE(gridColumn(grid, 1), QStringList{u"123-45-67"_s});
    QCOMPARE(window.findChild<QLabel*>(u"phone2Value"_s)->text(), u"---"_s);
    QCOMPARE(window.findChild<QLabel*>(u"emailValue"_s)->text(), u"plata@example.ru"_s);

    // "нет" keeps the entry, "да" deletes it.
    scripted().answers << false << true;
    QVERIFY(clickButton(&window, u"deleteButton"_s));
    QCOMPARE(grid->rowCount(), 1);
    QVERIFY(clickButton(&window, u"deleteButton"_s));
    // Both clicks asked, and the answers were used in the order they were queued: the first kept
    // the row, the second removed it.
    QCOMPARE(scripted().questions.size(), 2);
    QCOMPARE(scripted().questions[1].text, u"Вы действительно хотите удалить абонента?"_s);
    QCOMPARE(scripted().questions[1].defaultAnswer, DefaultAnswer::No);
    QCOMPARE(grid->rowCount(), 0);
    // With no row left the details are blank, not filled with "---", which stands for a missing
    // field of an existing entry.
    QCOMPARE(window.findChild<QLabel*>(u"nameValue"_s)->text(), QString());
}

// Checks that the chosen sort column outlives a tab change and that the side bar and the current
// row stay in step.
void PhoneBookTest::windowSortingSurvivesTabChange()
{
    Fixture f;
    f.book.addTab(u"А"_s);
    f.book.addTab(u"Б"_s);
    f.book.addEntry(u"А"_s, entry(u"Бета"_s, u"1"_s));
    f.book.addEntry(u"А"_s, entry(u"Альфа"_s, u"2"_s));
    // By name this tab reads Эра, Юла, Ярс, by phone Ярс (10), Эра (20), Юла (30), so each sort
    // has its own result.
    f.book.addEntry(u"Б"_s, entry(u"Ярс"_s, u"10"_s));
    f.book.addEntry(u"Б"_s, entry(u"Юла"_s, u"30"_s));
    f.book.addEntry(u"Б"_s, entry(u"Эра"_s, u"20"_s));
    Phone window(f.t.db(), f.settings, f.dialer());
    window.show();
    auto* tabs = window.findChild<QTabBar*>(u"tabBar"_s);
    auto* grid = window.findChild<QTableWidget*>(u"grid"_s);
    auto* header = grid->horizontalHeader();
    auto* bar = window.findChild<QScrollBar*>(u"scrollBar"_s);
    tabs->setCurrentIndex(1);
    QCOMPARE(gridColumn(grid, 0), (QStringList{u"Альфа"_s, u"Бета"_s}));

    // The click goes to the header's viewport, the widget that receives mouse events in a scroll
    // area. Five pixels past the section's start lands inside the title.
    auto clickTitle = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    // A click on another column sorts it ascending: phone "1" belongs to Бета, so Бета moves above
    // Альфа.
    clickTitle(1);
    QCOMPARE(gridColumn(grid, 0), (QStringList{u"Бета"_s, u"Альфа"_s}));
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

    // The phone order is still in force on the new tab; by name the column would read 20, 30, 10.
    tabs->setCurrentIndex(2);
    QCOMPARE(gridColumn(grid, 1), (QStringList{u"10"_s, u"20"_s, u"30"_s}));
    clickTitle(1);
    QCOMPARE(gridColumn(grid, 1), (QStringList{u"30"_s, u"20"_s, u"10"_s}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Leaving the descending phone column for the name column starts ascending again; the
    // direction is not carried over.
    clickTitle(0);
    QCOMPARE(gridColumn(grid, 0), (QStringList{u"Эра"_s, u"Юла"_s, u"Ярс"_s}));

    // The side bar runs over the rows and moves the current row both ways.
    QCOMPARE(bar->minimum(), 1);
    QCOMPARE(bar->maximum(), 3);
    // The bar counts rows from 1 and the grid from 0, so value 3 selects row 2. The details follow
    // the row.
    bar->setValue(3);
    QCOMPARE(grid->currentRow(), 2);
    QCOMPARE(window.findChild<QLabel*>(u"nameValue"_s)->text(), u"Ярс"_s);
    // The opposite direction: row 1 sets the bar to 2.
    grid->setCurrentCell(1, 0);
    QCOMPARE(bar->value(), 2);
}

// Follows the dial, mail and site links for an entry that has them, for a desktop that cannot open
// them, and for an entry without them.
void PhoneBookTest::windowLinks()
{
    Fixture f;
    f.book.addTab(u"Сервисы"_s);
    f.book.addEntry(u"Сервисы"_s,
                    entry(u"Альфа"_s, u"111"_s, u"222"_s, u"alfa@example.ru"_s, u"www.alfa.ru"_s));
    f.book.addEntry(u"Сервисы"_s, entry(u"Бета"_s, u"333"_s));
    // Changed behind the program's back: the first phone is empty.
    f.t->exec(u"UPDATE Phones SET Phone1 = '' WHERE Name = 'Альфа'"_s);
    // Created after the UPDATE, so the window loads the entry with its first phone already empty.
    Phone window(f.t.db(), f.settings, f.dialer());
    window.show();
    window.findChild<QTabBar*>(u"tabBar"_s)->setCurrentIndex(1);
    auto* grid = window.findChild<QTableWidget*>(u"grid"_s);
    grid->setCurrentCell(0, 0);
    QTest::mouseClick(window.findChild<QWidget*>(u"dialLink"_s), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QWidget*>(u"mailLink"_s), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QWidget*>(u"siteLink"_s), Qt::LeftButton);
    // The second phone stands in for the empty first one. Dialling goes through the dialer and
    // adds nothing to openedUrls, hence two URLs from three clicks.
    QCOMPARE(f.dialled, QStringList{u"222"_s});
    QCOMPARE(scripted().openedUrls.size(), 2);
    QCOMPARE(scripted().openedUrls[0].toString(), u"mailto:alfa@example.ru"_s);
    // A site stored without a scheme goes out as a web address, not as a file.
    QCOMPARE(scripted().openedUrls[1].toString(), u"http://www.alfa.ru"_s);

    // Links that open successfully produce no message.
    QVERIFY(scripted().messages.isEmpty());

    // Nothing on the desk opens them: said so, with the address.
    scripted().openUrlResult = false;
    QTest::mouseClick(window.findChild<QWidget*>(u"mailLink"_s), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QWidget*>(u"siteLink"_s), Qt::LeftButton);
    QCOMPARE(scripted().messages.size(), 2);
    QCOMPARE(scripted().messages[0].text, u"Не удалось начать письмо на адрес alfa@example.ru: на компьютере "
                                          u"нет почтовой программы, которая открывает такие ссылки."_s);
    QCOMPARE(scripted().messages[1].text, u"Не удалось открыть сайт http://www.alfa.ru: на компьютере нет "
                                          u"программы для просмотра сайтов (браузера)."_s);
    QCOMPARE(scripted().messages[1].caption, u"Телефонная записная книжка"_s);
    QVERIFY(scripted().messages[1].warning);
    scripted().openUrlResult = true;

    // Бета has no mail and no site: those links do nothing.
    grid->setCurrentCell(1, 0);
    QTest::mouseClick(window.findChild<QWidget*>(u"mailLink"_s), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QWidget*>(u"siteLink"_s), Qt::LeftButton);
    // Four, because the two failed attempts were recorded as well; the clicks on Бета added
    // neither a URL nor a message.
    QCOMPARE(scripted().openedUrls.size(), 4);
    QCOMPARE(scripted().messages.size(), 2);
}

// Drives the tab editor through adding, renaming, refused and accepted deletion and sorting, then
// checks the tab strip of the main window.
void PhoneBookTest::tabEditor()
{
    Fixture f;
    f.book.addTab(u"Старые"_s);
    f.book.addEntry(u"Старые"_s, entry(u"Кто-то"_s, u"1"_s));
    Phone window(f.t.db(), f.settings, f.dialer());
    window.show();

    // Snapshots taken while the editor is open and compared after it closes. A failing QCOMPARE
    // returns only from the function it stands in, so inside the callback it would skip the
    // remaining steps and leave the editor open.
    QList<QStringList> steps;
    auto seen = onNextModal([&](QWidget* editor) {
        auto* grid = editor->findChild<QTableWidget*>(u"grid"_s);
        // Adding through the name-entry dialog.
        auto added = onNextModal([](QWidget* d) {
            d->findChild<QLineEdit*>(u"nameEdit"_s)->setText(u"Новые"_s);
            clickButton(d, u"confirmButton"_s);
        });
        // The callback for the inner dialog is already registered, and "added" is read only after
        // this click has finished.
        clickButton(editor, u"addTabButton"_s);
        steps << QStringList{added->title, added->label} << gridColumn(grid, 0);
        // Renaming a tab, preset with its name.
        auto renamed = onNextModal([](QWidget* d) {
            d->findChild<QLineEdit*>(u"nameEdit"_s)->setText(u"Архив"_s);
            clickButton(d, u"confirmButton"_s);
        });
        // After the adding, the rows are "Новые" and "Старые", so row 1 is the tab to rename.
        grid->setCurrentCell(1, 0);
        clickButton(editor, u"renameButton"_s);
        steps << QStringList{renamed->title, renamed->initial} << gridColumn(grid, 0);
        // "Архив" still holds an entry: refused without a question.
        grid->setCurrentCell(0, 0);
        clickButton(editor, u"deleteTabButton"_s);
        // "Новые" is empty: deleted after "да".
        scripted().answers << true;
        // The renaming re-sorted the grid: "Архив" is now row 0 and "Новые" row 1.
        grid->setCurrentCell(1, 0);
        clickButton(editor, u"deleteTabButton"_s);
        steps << gridColumn(grid, 0);
        // A title click reverses the order.
        f.book.addTab(u"Быстрые"_s);
        // The new tab was stored past the editor, yet it appears after this click, so a title
        // click reloads the rows as well as reversing them.
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
        steps << gridColumn(grid, 0);
        // Must come last: control returns to the click on tabsButton once the editor is closed.
        clickButton(editor, u"closeButton"_s);
    });
    QVERIFY(clickButton(&window, u"tabsButton"_s));
    QVERIFY(seen->appeared);
    QCOMPARE(seen->title, u"Закладки телефонной книжки"_s);
    QCOMPARE(steps.size(), 6);
    QCOMPARE(steps[0], (QStringList{u"Добавление новой закладки"_s, u"Название закладки"_s}));
    QCOMPARE(steps[1], (QStringList{u"Новые"_s, u"Старые"_s}));
    QCOMPARE(steps[2], (QStringList{u"Изменение названия закладки"_s, u"Старые"_s}));
    QCOMPARE(steps[3], (QStringList{u"Архив"_s, u"Новые"_s}));
    QCOMPARE(steps[4], (QStringList{u"Архив"_s}));
    QCOMPARE(steps[5], (QStringList{u"Быстрые"_s, u"Архив"_s}));
    // The one message comes from "Архив", which has an entry, and the one question from the empty
    // "Новые". The check for entries comes before the question.
    QCOMPARE(scripted().messages.size(), 1);
    QCOMPARE(scripted().messages[0].text,
             u"В данной закладке уже записаны пользователи.\nСначала удалите их."_s);
    QCOMPARE(scripted().messages[0].caption, u"Удаление закладки"_s);
    QCOMPARE(scripted().questions.size(), 1);
    QCOMPARE(scripted().questions[0].text, u"Вы действительно хотите удалить закладку?"_s);
    QCOMPARE(scripted().questions[0].defaultAnswer, DefaultAnswer::No);

    // The strip is rebuilt after the editor closes.
    auto* tabs = window.findChild<QTabBar*>(u"tabBar"_s);
    // The masters tab plus the two remaining tabs. The strip is ascending by name even though the
    // editor was left in descending order.
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(1), u"Архив"_s);
    QCOMPARE(tabs->tabText(2), u"Быстрые"_s);
}

// The .moc include after this is required because a class with Q_OBJECT is defined in a .cpp file.
KORVEL_TEST_MAIN(PhoneBookTest)
#include "PhoneBookTest.moc"
