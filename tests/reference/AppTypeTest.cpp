/*
 * Drives the AppType window the way a user does, through header clicks, menu actions, buttons and
 * the editor in the grid, then compares the grid with what TypesBook or plain SQL finds in the
 * database. Tests that need prices start from seed(). A modal dialog holds up the click that opens
 * it, so its answer is armed before the click, and what the dialog showed is read from the
 * returned record afterwards. Messages, questions and file dialogs go through scripted(), which is
 * shared by all tests and emptied before each.
 */
#include "reference/AppType.h"
#include "reference/TypesBook.h"
#include "settings/Settings.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/Interact.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::addOrder;
using korvel::test::answerName;
using korvel::test::click;
using korvel::test::NoModalGuard;
using korvel::test::scripted;
using korvel::test::TestDatabase;
using korvel::test::trigger;
using korvel::test::typeIntoEditor;

namespace {

// The ids that seed() got from the database, so tests can name rows in SQL and in TypesBook calls
// without searching for them.
struct Seed
{
    qint64 import = 0;
    qint64 domestic = 0;
    qint64 tv = 0;
    qint64 radio = 0;
};

// Each type gets a price in just one of the two categories, so every row of the grid has one
// filled and one blank price cell. The types are added in reverse alphabetical order, which lets a
// test see that the grid sorts them.
Seed seed(Database& db)
{
    TypesBook book(db);
    Seed s;
    s.import = db.append(u"Categories"_s, {u"Импорт"_s});
    s.domestic = db.append(u"Categories"_s, {u"Отечественные"_s});
    // The results are dereferenced without a check, so both types have to be accepted: seed()
    // belongs on a database that doesn't have these names yet.
    s.tv = *book.addType(u"Телевизор"_s);
    s.radio = *book.addType(u"Радиоприемник"_s);
    // setPrice() takes the price as watchPrice() saw it, for the same type and category, so the
    // watch has to come before the write.
    book.setPrice(book.watchPrice(s.tv, s.import), s.tv, s.import, u"1500,5"_s);
    book.setPrice(book.watchPrice(s.radio, s.domestic), s.radio, s.domestic, u"200"_s);
    return s;
}

// Looks in the first column for the whole name. A null result is an answer too: tests use it to
// show that a row is gone or never appeared.
QTreeWidgetItem* line(QTreeWidget* grid, const QString& name)
{
    const QList<QTreeWidgetItem*> found = grid->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.constFirst();
}

// Goes by the columns of the item itself, so comparing the list checks the number of cells as well
// as their texts.
QStringList rowTexts(QTreeWidgetItem* item)
{
    QStringList texts;
    for (int c = 0; c < item->columnCount(); ++c)
        texts << item->text(c);
    return texts;
}

// The click goes to the header's viewport, the widget that receives its mouse events, 5 pixels
// inside the section's left edge. The position takes sideways scrolling into account, but the
// section must be in view for the click to land.
void clickHeader(QTreeWidget* grid, int column)
{
    QHeaderView* header = grid->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

} // namespace

class AppTypeTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Qt Test runs this before every test and every data row. Without it, checks such as "exactly
    // one message" would also count messages left by earlier tests.
    void init() { scripted().clear(); }

    // The price dialog's caption names the type and the category being priced; the window
    // manager draws it in the window's title bar beside a picture and three buttons, so the
    // dialog is wide enough for it in a bold face with room for them.
    void thePriceCaptionReadsWhole()
    {
        TestDatabase t;
        const qint64 category = t->append(u"Categories"_s, {u"Профессиональная видеотехника"_s});
        t->append(u"Types"_s, {u"Проигрыватель пластинок"_s});
        Settings settings(m_dir.filePath(u"caption.ini"_s));
        AppType window(t.db(), settings);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* grid = window.findChild<QTreeWidget*>(u"pricesGrid"_s);
        // A header click prices the current row, and with no current row it opens nothing, so the
        // row is chosen first.
        grid->setCurrentItem(line(grid, u"Проигрыватель пластинок"_s));
        int width = 0;
        // The width can only be read while the dialog is open. Cancelling then closes it, which
        // lets the header click below return.
        auto seen = test::onNextModal([&width](QWidget* dialog) {
            width = dialog->width();
            test::clickButton(dialog, u"cancelButton"_s);
        });
        clickHeader(grid, 1);
        QVERIFY(seen->appeared);
        QCOMPARE(seen->title,
                 u"Ремонт [Проигрыватель пластинок] категории [Профессиональная видеотехника]"_s);
        // The caption is measured in bold because title bars are often drawn so. The extra 100
        // pixels stand for the picture and the buttons beside it.
        QFont bold = QApplication::font();
        bold.setBold(true);
        QVERIFY2(width >= QFontMetrics(bold).horizontalAdvance(seen->title) + 100,
                 qPrintable(QString::number(width)));
        // There is a single type in this database, so the query needs no condition. The cancelled
        // dialog must have stored no price.
        QCOMPARE(TypesBook(t.db()).price(t->scalar(u"SELECT Id FROM Types"_s).toLongLong(), category),
                 std::nullopt);
    }

    // Long category titles are read whole: the dialog opens wider, and a window too narrow
    // for them scrolls sideways instead of cutting them.
    void categoryTitlesAreNotCut()
    {
        TestDatabase t;
        for (const QString& name : {u"Импортная техника"_s, u"Отечественная техника"_s, u"Бытовая техника"_s,
                                    u"Профессиональная аппаратура"_s})
            t->append(u"Categories"_s, {name});
        t->append(u"Types"_s, {u"Телевизор"_s});
        Settings settings(m_dir.filePath(u"titles.ini"_s));
        AppType window(t.db(), settings);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* grid = window.findChild<QTreeWidget*>(u"pricesGrid"_s);
        // Checks the category columns and skips the names in column 0. The 8 pixels on top of the
        // text leave room for the margins of the header cell.
        auto titlesFit = [grid] {
            const QFontMetrics metrics(grid->header()->font());
            for (int i = 1; i < grid->columnCount(); ++i)
                if (metrics.horizontalAdvance(grid->headerItem()->text(i)) + 8 > grid->columnWidth(i))
                    return false;
            return true;
        };
        QVERIFY(titlesFit());
        // Either all columns fit into the view, or the window has already taken the full width the
        // screen offers and can't open wider.
        QVERIFY(grid->header()->length() <= grid->viewport()->width() ||
                window.width() >= window.screen()->availableGeometry().width());
        window.resize(400, window.height());
        // The window can't get narrower than its minimum hint, so the larger of the two widths is
        // expected. A resize may take effect only after some events, hence the waiting comparison.
        QTRY_COMPARE(window.width(), qMax(400, window.minimumSizeHint().width()));
        QVERIFY(titlesFit());
    }

    void gridShowsOneColumnPerCategoryWithPrices_data() { test::addEngineColumn(); }
    void gridShowsOneColumnPerCategoryWithPrices()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        seed(t.db());
        // This test has a settings file of its own. Several others share prices.ini and expect
        // prices in "руб.", which a currency stored there would change.
        Settings settings(m_dir.filePath(u"hryvnia.ini"_s));
        settings.set(keys::MoneyValue, u"грн."_s);
        AppType window(t.db(), settings);
        window.resize(800, 400);
        window.show();
        auto* grid = window.findChild<QTreeWidget*>(u"pricesGrid"_s);

        QCOMPARE(grid->columnCount(), 3);
        QCOMPARE(grid->headerItem()->text(0), u"Название типа устройства"_s);
        QCOMPARE(grid->headerItem()->text(1), u"Импорт"_s);
        QCOMPARE(grid->headerItem()->text(2), u"Отечественные"_s);
        QCOMPARE(grid->topLevelItemCount(), 2);
        // A cell without a price holds a single space, not an empty text. The radio comes first
        // although it was added last, so rows go by name.
        QCOMPARE(rowTexts(grid->topLevelItem(0)), QStringList({u"Радиоприемник"_s, u" "_s, u"200 грн."_s}));
        QCOMPARE(rowTexts(grid->topLevelItem(1)), QStringList({u"Телевизор"_s, u"1500,5 грн."_s, u" "_s}));
        // The category columns share what column 0 leaves of the grid.
        const int expected = qRound((grid->width() - grid->columnWidth(0) - 22) / 2.0);
        QCOMPARE(grid->columnWidth(1), expected);
        QCOMPARE(grid->columnWidth(2), expected);
        QVERIFY(grid->columnWidth(0) >= 150);

        // The price menu offers one action per category, in the same order as the columns.
        QStringList priceItems;
        for (QAction* a : window.findChild<QMenu*>(u"priceMenu"_s)->actions())
            priceItems << a->text();
        QCOMPARE(priceItems, QStringList({u"Импорт"_s, u"Отечественные"_s}));
    }

    void theSelectedRowShowsAsSelected()
    {
        TestDatabase t;
        seed(t.db());
        Settings settings(m_dir.filePath(u"selection.ini"_s));
        AppType window(t.db(), settings);
        window.resize(800, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* grid = window.findChild<QTreeWidget*>(u"pricesGrid"_s);
        // The colour compared below is the highlight of the active state. A view without the focus
        // may paint its selection in another colour, so the grid gets the focus before the picture
        // is taken.
        grid->setFocus();
        grid->setCurrentItem(grid->topLevelItem(1));
        // A point of the row right of the name's text, where only the background is painted.
        const QRect row = grid->visualItemRect(grid->topLevelItem(1));
        // Six pixels left of the first column's right edge the name has ended, so the pixel read
        // is pure background and not a letter.
        const QPoint blank(grid->columnWidth(0) - 6, row.center().y());
        const QImage image = grid->viewport()->grab().toImage();
        const QColor highlight = grid->palette().color(QPalette::Active, QPalette::Highlight);
        // The style shades the highlight a little.
        auto near = [&](const QColor& c) {
            return qAbs(c.red() - highlight.red()) < 12 && qAbs(c.green() - highlight.green()) < 12 &&
                   qAbs(c.blue() - highlight.blue()) < 12;
        };
        QVERIFY2(near(image.pixelColor(blank)), qPrintable(image.pixelColor(blank).name()));
        // The same spot in the other row must not match. Without this check a grid painted in the
        // highlight colour all over would pass.
        const QRect other = grid->visualItemRect(grid->topLevelItem(0));
        QVERIFY(!near(image.pixelColor(QPoint(blank.x(), other.center().y()))));
    }

    void withoutCategoriesOnlyTheNamesShow()
    {
        TestDatabase t;
        TypesBook(t.db()).addType(u"Телевизор"_s);
        Settings settings(m_dir.filePath(u"prices.ini"_s));
        AppType window(t.db(), settings);
        window.show();
        auto* grid = window.findChild<QTreeWidget*>(u"pricesGrid"_s);
        QCOMPARE(grid->columnCount(), 1);
        QVERIFY(window.findChild<QMenu*>(u"priceMenu"_s)->actions().isEmpty());
        // With a row chosen, the only reason left for the click to open nothing is that column 0
        // has no category to price.
        grid->setCurrentItem(grid->topLevelItem(0));
        NoModalGuard guard;
        clickHeader(grid, 0);
        QVERIFY(!guard.sawDialog());
    }

    void pricesAreSetFromTheHeaderAndTheMenu_data() { test::addEngineColumn(); }
    void pricesAreSetFromTheHeaderAndTheMenu()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        const Seed s = seed(t.db());
        Settings settings(m_dir.filePath(u"prices.ini"_s));
        AppType window(t.db(), settings);
        window.show();
        auto* grid = window.findChild<QTreeWidget*>(u"pricesGrid"_s);
        // Reads prices straight from the database, so the checks below cover what was stored as
        // well as what the grid shows.
        const TypesBook book(t.db());

        {
            // No row is current yet, so there is no type to price and the click must be ignored.
            NoModalGuard guard; // no focused line yet
            clickHeader(grid, 1);
            QVERIFY(!guard.sawDialog());
        }
        grid->setCurrentItem(line(grid, u"Радиоприемник"_s));
        {
            NoModalGuard guard; // column 0 sets nothing
            clickHeader(grid, 0);
            QVERIFY(!guard.sawDialog());
        }

        // The comma is the decimal mark, so 350,75 is stored as 35075 kopecks. A type without a
        // price is offered as "0".
        auto seen = answerName(u"350,75"_s);
        clickHeader(grid, 1);
        QCOMPARE(seen->title, u"Ремонт [Радиоприемник] категории [Импорт]"_s);
        QCOMPARE(seen->label, u"Цена ремонта"_s);
        QCOMPARE(seen->initial, u"0"_s);
        QCOMPARE(book.price(s.radio, s.import), std::optional<Money>(Money::fromKopecks(35075)));
        QCOMPARE(line(grid, u"Радиоприемник"_s)->text(1), u"350,75 руб."_s);

        // The price menu does the same; the field starts with the price there is.
        seen = answerName(u"0"_s);
        // Each action of the price menu carries the id of its category in its object name. A plain
        // "0" removes the price, so the record is gone and the cell goes back to a single space.
        window.findChild<QAction*>(u"priceFor%1"_s.arg(s.domestic))->trigger();
        QCOMPARE(seen->initial, u"200"_s);
        QCOMPARE(book.price(s.radio, s.domestic), std::nullopt);
        QCOMPARE(line(grid, u"Радиоприемник"_s)->text(2), u" "_s);

        // Unlike "0", the entry "0,0" stores a real price of zero, shown as "0 руб.". The two must
        // stay apart: one means there is no price, the other that the repair costs nothing.
        seen = answerName(u"0,0"_s);
        clickHeader(grid, 2);
        QCOMPARE(book.price(s.radio, s.domestic), std::optional<Money>(Money::fromKopecks(0)));
        QCOMPARE(line(grid, u"Радиоприемник"_s)->text(2), u"0 руб."_s);

        // Cancelling the dialog leaves the earlier 350,75 in place.
        seen = test::cancelModal();
        clickHeader(grid, 1);
        QVERIFY(seen->appeared);
        QCOMPARE(book.price(s.radio, s.import), std::optional<Money>(Money::fromKopecks(35075)));

        // A third decimal is refused with a message, and the price stays.
        const qsizetype shown = scripted().messages.size();
        seen = answerName(u"12,345"_s);
        clickHeader(grid, 1);
        QCOMPARE(scripted().messages.size(), shown + 1);
        QCOMPARE(scripted().messages.constLast().text, TypesBook::badPriceMessage());
        QCOMPARE(book.price(s.radio, s.import), std::optional<Money>(Money::fromKopecks(35075)));
    }

    // Desk B writes while desk A's entry is open: A's save is refused, told, and the grid
    // shows what desk B stored.
    void otherDesksChangeShowsInTheGrid_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("entry");
        // Pairs every engine with both kinds of entry, as names and prices are saved in different
        // ways but must refuse a stale save alike.
        for (const QString& engine : TestDatabase::engines())
            for (const QString& entry : {u"name"_s, u"price"_s})
                QTest::newRow(qPrintable(engine + u' ' + entry)) << engine << entry;
    }
    void otherDesksChangeShowsInTheGrid()
    {
        QFETCH(QString, engine);
        QFETCH(QString, entry);
        TestDatabase t(engine);
        const Seed s = seed(t.db());
        Settings settings(m_dir.filePath(u"desks.ini"_s));
        AppType window(t.db(), settings);
        window.show();
        // The typing below goes to an editor inside the grid, which needs the window to be active
        // to get the keyboard.
        test::makeActive(&window);
        auto* grid = window.findChild<QTreeWidget*>(u"pricesGrid"_s);
        grid->setCurrentItem(line(grid, u"Телевизор"_s));
        // A second connection to the same database plays the other desk.
        const auto deskB = t.secondDesk();
        const TypesBook book(t.db());

        if (entry == u"name") {
            // The editor has to be open before desk B writes. Only then is A's entry based on a
            // name that no longer stands.
            click(&window, u"renameButton"_s);
            deskB->exec(u"UPDATE Types SET Name = 'ТВ' WHERE Id = %1"_s.arg(s.tv));
            // No error text comes back, since the name itself is acceptable. The refusal shows up
            // later as a message, when the save finds the row changed.
            QCOMPARE(typeIntoEditor(grid, u"Телевизор ЖК"_s), std::nullopt);
            QTRY_COMPARE(scripted().messages.size(), 1);
            QCOMPARE(scripted().messages.constFirst().text,
                     RowChanged::changedText({u"Название типа устройства"_s}));
            QVERIFY(line(grid, u"ТВ"_s));
            QVERIFY(!line(grid, u"Телевизор ЖК"_s));
            QCOMPARE(t->scalar(u"SELECT Name FROM Types WHERE Id = %1"_s.arg(s.tv)).toString(), u"ТВ"_s);
        } else {
            // Desk B writes from inside the open dialog, after the window has read 1500,5 and
            // before Return saves 1700. Any earlier, and A would simply start from the new price;
            // any later, and there would be no conflict.
            auto seen = test::onNextModal([&](QWidget* dialog) {
                deskB->exec(u"UPDATE Prices SET Price = 1600 WHERE TypeId = %1"_s.arg(s.tv));
                auto* edit = dialog->findChild<QLineEdit*>(u"nameEdit"_s);
                edit->clear();
                test::typeText(edit, u"1700"_s);
                QTest::keyClick(edit, Qt::Key_Return);
            });
            clickHeader(grid, 1);
            QVERIFY(seen->appeared);
            // Proves that A's dialog had started from the old price, so the refusal is due to the
            // write made in between.
            QCOMPARE(seen->initial, u"1500,5"_s);
            QCOMPARE(scripted().messages.size(), 1);
            QCOMPARE(scripted().messages.constFirst().text, RowChanged::changedText({u"Цена ремонта"_s}));
            // The grid has been read again: it shows B's 1600, neither the old price nor the
            // refused 1700.
            QCOMPARE(line(grid, u"Телевизор"_s)->text(1), u"1600 руб."_s);
            QCOMPARE(book.price(s.tv, s.import), std::optional<Money>(Money::fromKopecks(160000)));
        }
        // Both kinds of entry report the conflict under the same caption and as a warning.
        QCOMPARE(scripted().messages.constFirst().caption, u"Типы устройств"_s);
        QVERIFY(scripted().messages.constFirst().warning);
    }

    void typesAreAddedRenamedAndDeleted_data() { test::addEngineColumn(); }
    void typesAreAddedRenamedAndDeleted()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        const Seed s = seed(t.db());
        // An order in the bin names the radio type, which later keeps that type from being
        // deleted.
        addOrder(t.db(), test::Order().type(s.radio).status(4).inBin());
        Settings settings(m_dir.filePath(u"prices.ini"_s));
        AppType window(t.db(), settings);
        window.show();
        test::makeActive(&window);
        auto* grid = window.findChild<QTreeWidget*>(u"pricesGrid"_s);
        const TypesBook book(t.db());

        auto seen = answerName(u"Магнитола"_s);
        click(&window, u"addTypeButton"_s);
        QCOMPARE(seen->title, u"Добавление нового типа устройств"_s);
        // This name is already taken, so the second attempt adds nothing: two seeded types and the
        // new one make three.
        answerName(u"Телевизор"_s);
        click(&window, u"addTypeButton"_s);
        QCOMPARE(grid->topLevelItemCount(), 3);
        QCOMPARE(grid->topLevelItem(0)->text(0), u"Магнитола"_s);
        QCOMPARE(book.types().size(), 3);

        grid->setCurrentItem(line(grid, u"Телевизор"_s));
        click(&window, u"renameButton"_s);
        // typeIntoEditor() gives back the text of a refusal, or nothing once the name is accepted.
        // The rename button is clicked once for all four entries, so the editor must stay open
        // after each refusal.
        QCOMPARE(typeIntoEditor(grid, u"Магнитола"_s), std::optional<QString>(u"такой тип уже существует"_s));
        QCOMPARE(typeIntoEditor(grid, QString()), std::optional<QString>(u"нужно ввести что-нибудь"_s));
        // The prompt shown for an empty entry can't be used as a name either, or confirming the
        // editor again would rename the type to it.
        QCOMPARE(typeIntoEditor(grid, u"нужно ввести что-нибудь"_s),
                 std::optional<QString>(u"нужно ввести что-нибудь"_s));
        QCOMPARE(typeIntoEditor(grid, u"Телевизор ЖК"_s), std::nullopt);
        QCOMPARE(t->scalar(u"SELECT Name FROM Types WHERE Id = %1"_s.arg(s.tv)).toString(),
                 u"Телевизор ЖК"_s);
        // The price is still shown after the rename, so it belongs to the type's id and not to its
        // name.
        QCOMPARE(line(grid, u"Телевизор ЖК"_s)->text(1), u"1500,5 руб."_s);

        // A type named by an order, even one in the bin, stays.
        grid->setCurrentItem(line(grid, u"Радиоприемник"_s));
        click(&window, u"deleteButton"_s);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(
            scripted().messages.at(0).text,
            u"Выбранный тип устройств уже используется в базе данных!\nМожет, стоит просто переименовать тип?"_s);
        QCOMPARE(scripted().messages.at(0).caption, u"Внимание"_s);
        // A type in use is refused outright; the user is not asked to confirm something that can't
        // be done.
        QVERIFY(scripted().questions.isEmpty());

        grid->setCurrentItem(line(grid, u"Телевизор ЖК"_s));
        // The answer is queued before the click, because the question is asked and answered while
        // the click is being handled.
        scripted().answers << true;
        click(&window, u"deleteButton"_s);
        QCOMPARE(scripted().questions.at(0).text, u"Вы действительно хотите удалить данный тип устройств?"_s);
        QCOMPARE(scripted().questions.at(0).defaultAnswer, DefaultAnswer::No);
        QCOMPARE(scripted().questions.at(0).caption, u"Удаление"_s);
        QVERIFY(!line(grid, u"Телевизор ЖК"_s));
        // The prices of a deleted type go with it. What remains is the 200 for the radio.
        QCOMPARE(book.price(s.tv, s.import), std::nullopt);
        QCOMPARE(book.prices().size(), 1);
    }

    void textExportListsTheTypes()
    {
        TestDatabase t;
        seed(t.db());
        Settings settings(m_dir.filePath(u"prices.ini"_s));
        AppType window(t.db(), settings);
        QList<int> progress;
        // The callbacks stand in for the progress bar and the spreadsheet export, so the test sees
        // what the window passes to them.
        window.setProgress([&progress](int p) { progress << p; });
        QStringList sheet;
        window.setSpreadsheetExport([&sheet](const QStringList& names) { sheet = names; });
        window.show();

        const QString path = m_dir.filePath(u"types.txt"_s);
        // The file dialog takes this path as the user's choice, so it must be queued before the
        // action is triggered.
        scripted().fileNames << path;
        window.findChild<QAction*>(u"actionExportText"_s)->trigger();
        QCOMPARE(scripted().fileDialogTitles,
                 QStringList({u"Экспорт списка типов устройств в текстовый файл"_s}));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is UTF-8 with CRLF line ends, and a blank line stands before each type and
        // before the closing line.
        QCOMPARE(QString::fromUtf8(file.readAll()), u"Список типов устройств\r\n\r\n"
                                                    u"\r\nРадиоприемник\r\n"
                                                    u"\r\nТелевизор\r\n"
                                                    u"\r\nСписок генерирован программой Корвель\r\n"_s);
        // Two types make steps of 50 percent, and the final 0 sets the bar back once the export is
        // done.
        QCOMPARE(progress, QList<int>({50, 100, 0}));
        // After the export the window must accept input again.
        QVERIFY(window.isEnabled());

        // The spreadsheet export receives the names alone, in the order of the grid and without
        // prices.
        window.findChild<QAction*>(u"actionExportSpreadsheet"_s)->trigger();
        QCOMPARE(sheet, QStringList({u"Радиоприемник"_s, u"Телевизор"_s}));
    }
};

KORVEL_TEST_MAIN(AppTypeTest)
#include "AppTypeTest.moc"
