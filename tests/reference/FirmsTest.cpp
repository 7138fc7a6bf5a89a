/*
 * Drives the window that keeps firms grouped by category, and checks its tree, menus, dialogs and
 * exports against the database. The tests act through buttons, actions and the in-place name
 * editor, then compare the tree lines with what the books or direct queries return. Firms are read
 * into the tree only when a category is expanded, so a test expands a category before it selects a
 * firm in it. Messages, questions, file names and answers go through the shared scripted() record,
 * so answers are queued before the action that asks for them.
 */
#include "reference/Firms.h"
#include "reference/AppType.h"
#include "reference/FirmsBook.h"
#include "reference/TypesBook.h"
#include "settings/Settings.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/Interact.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QFile>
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
using korvel::test::nameEditor;
using korvel::test::NoModalGuard;
using korvel::test::scripted;
using korvel::test::TestDatabase;
using korvel::test::trigger;
using korvel::test::typeIntoEditor;

namespace {

// Expected text of every refusal in the test for the chief's rights.
const QString noRights = u"У Вас отсутствуют права на использование данной функции!"_s;

// Two categories: video with Sony (two orders) and Akai, audio with no firms.
struct Seed
{
    qint64 video = 0;
    qint64 audio = 0;
    qint64 sony = 0;
    qint64 akai = 0;
};

// Video is added before audio, while the tree sorts by name and shows audio first. This lets a
// test tell table order from tree order. One of Sony's two orders is in the bin, so the tests also
// show that such an order counts as use.
Seed seed(Database& db)
{
    FirmsBook book(db);
    Seed s;
    s.video = *book.addCategory(u"Видеотехника"_s);
    s.audio = *book.addCategory(u"Аудиотехника"_s);
    s.sony = *book.addFirm(s.video, u"Sony"_s);
    s.akai = *book.addFirm(s.video, u"Akai"_s);
    addOrder(db, test::Order().firm(s.sony));
    addOrder(db, test::Order().firm(s.sony).status(4).inBin());
    return s;
}

// Takes the direct children only, in tree order. Column 0 holds the name and column 1 the count.
QStringList childTexts(const QTreeWidgetItem* item, int column = 0)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(column);
    return texts;
}

// Without the recursive flag findItems looks at the top level only, so a firm with the same text
// is not found. Returns null when there is no such category.
QTreeWidgetItem* topLine(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.constFirst();
}

// Searches all levels and skips lines without a parent, so a category of the same name is never
// returned. A firm whose category has not been expanded has no line yet, and the result is null.
QTreeWidgetItem* firmLine(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    for (QTreeWidgetItem* item : found)
        if (item->parent())
            return item;
    return nullptr;
}

} // namespace

// The temporary directory is shared by all tests of the class, so each window gets the same
// settings path but its own database.
class FirmsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Runs before each engine's pass as well, so message and question counts can be compared as
    // absolute numbers.
    void init() { scripted().clear(); }

    // Supplies the engine rows, so the function of the same name runs once for each of them.
    void treeShowsCategoriesAndReadsFirmsOnExpanding_data() { test::addEngineColumn(); }
    void treeShowsCategoriesAndReadsFirmsOnExpanding()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        const Seed s = seed(t.db());
        Settings settings(m_dir.filePath(u"korvel2.ini"_s));
        Firms window(t.db(), settings, 1);
        QList<int> progress;
        // Records every value the window reports, so the whole sequence can be compared and not
        // just the last value.
        window.setProgress([&progress](int p) { progress << p; });
        window.show();
        auto* tree = window.findChild<QTreeWidget*>(u"firmsTree"_s);

        QCOMPARE(tree->topLevelItemCount(), 2);
        // Audio comes first by name, though it was added second.
        QTreeWidgetItem* audio = tree->topLevelItem(0);
        QTreeWidgetItem* video = tree->topLevelItem(1);
        QCOMPARE(audio->text(0), u"Аудиотехника"_s);
        // For a category the second column is the number of its firms.
        QCOMPARE(audio->text(1), u"0"_s);
        QCOMPARE(video->text(1), u"2"_s);
        // The placeholder child stands in until the firms are read. The count beside the category
        // is already right at this point.
        QCOMPARE(childTexts(video), QStringList({u"пусто"_s}));
        QVERIFY(!video->isExpanded());

        tree->expandItem(video);
        QCOMPARE(childTexts(video), QStringList({u"Akai"_s, u"Sony"_s}));
        // For a firm the second column is the number of orders, the one in the bin included. Akai
        // has none and shows an empty cell, not a zero.
        QCOMPARE(childTexts(video, 1), QStringList({QString(), u"2"_s}));
        // Two firms give one step of 50 percent each, and the closing 0 clears the progress.
        QCOMPARE(progress, QList<int>({50, 100, 0}));
        tree->expandItem(audio);
        // A category without firms keeps its placeholder after it has been expanded.
        QCOMPARE(childTexts(audio), QStringList({u"пусто"_s}));

        // The popup menu follows the selected line.
        auto* deleteFirm = window.findChild<QAction*>(u"actionDeleteFirm"_s);
        auto* deleteCategory = window.findChild<QAction*>(u"actionDeleteCategory"_s);
        auto* renameFirm = window.findChild<QAction*>(u"actionRenameFirm"_s);
        auto* renameCategory = window.findChild<QAction*>(u"actionRenameCategory"_s);
        auto* moveMenu = window.findChild<QMenu*>(u"moveMenu"_s);
        // Akai sorts first, so child 1 is Sony.
        tree->setCurrentItem(video->child(1));
        QCOMPARE(deleteFirm->text(), u"Удалить фирму [Sony]"_s);
        QVERIFY(deleteFirm->isEnabled());
        QCOMPARE(renameFirm->text(), u"Переименовать фирму [Sony]"_s);
        // With a firm selected the category actions lose the name in brackets and are disabled.
        // With a category selected, as below, the firm actions do the same.
        QCOMPARE(deleteCategory->text(), u"Удалить категорию"_s);
        QVERIFY(!deleteCategory->isEnabled());
        QVERIFY(!renameCategory->isEnabled());
        QVERIFY(moveMenu->isEnabled());
        tree->setCurrentItem(video);
        QCOMPARE(deleteCategory->text(), u"Удалить категорию [Видеотехника]"_s);
        QCOMPARE(renameCategory->text(), u"Переименовать категорию [Видеотехника]"_s);
        QVERIFY(deleteCategory->isEnabled());
        QCOMPARE(deleteFirm->text(), u"Удалить фирму"_s);
        QVERIFY(!deleteFirm->isEnabled());
        QVERIFY(!moveMenu->isEnabled());

        // One move item per category in table order.
        QStringList moveTargets;
        for (QAction* a : moveMenu->actions())
            moveTargets << a->text();
        // The menu puts video first, the reverse of the tree, because it follows the order of
        // adding.
        QCOMPARE(moveTargets, QStringList({u"[Видеотехника]"_s, u"[Аудиотехника]"_s}));

        // Moving Sony reloads the tree with new counts.
        tree->expandItem(video);
        tree->setCurrentItem(firmLine(tree, u"Sony"_s));
        // The object name of a move action ends in the id of the target category.
        trigger(&window, u"moveTo%1"_s.arg(s.audio));
        QCOMPARE(FirmsBook(t.db()).firms(s.audio).size(), 1);
        // The lines are looked up again by name, because the reload may have replaced the items
        // behind the earlier pointers.
        QCOMPARE(topLine(tree, u"Аудиотехника"_s)->text(1), u"1"_s);
        QCOMPARE(topLine(tree, u"Видеотехника"_s)->text(1), u"1"_s);
    }

    void addingGoesThroughTheNameDialog_data() { test::addEngineColumn(); }
    void addingGoesThroughTheNameDialog()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        Settings settings(m_dir.filePath(u"korvel2.ini"_s));
        Firms window(t.db(), settings, 3); // the chief may add
        window.show();
        auto* tree = window.findChild<QTreeWidget*>(u"firmsTree"_s);
        QCOMPARE(tree->topLevelItemCount(), 0);
        {
            // The guard sits in its own block so that it is gone before the first dialog the test
            // does expect.
            NoModalGuard guard; // no line selected: nothing to add a firm to
            click(&window, u"addFirmButton"_s);
            QVERIFY(!guard.sawDialog());
        }

        // The answer is arranged before the click, and the title and label can be read from the
        // returned record once the dialog has been shown.
        auto seen = answerName(u"Видеотехника"_s);
        click(&window, u"addCategoryButton"_s);
        QCOMPARE(seen->title, u"Добавление новой категории"_s);
        QCOMPARE(seen->label, u"Название"_s);
        QCOMPARE(tree->topLevelItemCount(), 1);
        // The move menu gains an entry together with the new category.
        QCOMPARE(window.findChild<QMenu*>(u"moveMenu"_s)->actions().size(), 1);
        answerName(u"Видеотехника"_s);
        trigger(&window, u"actionAddCategory"_s);
        QCOMPARE(tree->topLevelItemCount(), 1); // silently ignored
        answerName(u"Аудиотехника"_s);
        click(&window, u"addCategoryButton"_s);

        tree->setCurrentItem(topLine(tree, u"Видеотехника"_s));
        seen = answerName(u"Sony"_s);
        click(&window, u"addFirmButton"_s);
        QCOMPARE(seen->title, u"Добавление новой фирмы"_s);
        // With the placeholder of a category selected the firm goes to that category.
        QTreeWidgetItem* audio = topLine(tree, u"Аудиотехника"_s);
        // Audio has no firms yet, so its first child is the placeholder.
        tree->setCurrentItem(audio->child(0));
        answerName(u"Рубин"_s);
        click(&window, u"addFirmButton"_s);
        // Names are unique over the whole book.
        tree->setCurrentItem(topLine(tree, u"Аудиотехника"_s));
        answerName(u"Sony"_s);
        click(&window, u"addFirmButton"_s);
        // An empty name is refused inside the dialog.
        answerName(QString());
        click(&window, u"addFirmButton"_s);
        // One message in all, the one for the empty name. The repeated category and the repeated
        // firm were dropped without any.
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages.at(0).text, u"Вы не заполнили обязательные поля!"_s);
        QCOMPARE(scripted().messages.at(0).caption, u"Внимание"_s);
        QVERIFY(scripted().messages.at(0).warning);

        const FirmsBook book(t.db());
        // The book lists categories in the order of adding, so index 0 is video and index 1 is
        // audio.
        const QList<CategoryRow> categories = book.categories();
        QCOMPARE(categories.size(), 2);
        QCOMPARE(book.firms(categories.at(0).id).size(), 1);
        QCOMPARE(book.firms(categories.at(0).id).at(0).name, u"Sony"_s);
        QCOMPARE(book.firms(categories.at(1).id).size(), 1);
        QCOMPARE(book.firms(categories.at(1).id).at(0).name, u"Рубин"_s);
        // Only Рубин is counted, since the second Sony was refused although it was meant for
        // another category.
        QCOMPARE(topLine(tree, u"Аудиотехника"_s)->text(1), u"1"_s);
    }

    void renamingInPlaceRefusesDuplicatesAndEmptyNames_data() { test::addEngineColumn(); }
    void renamingInPlaceRefusesDuplicatesAndEmptyNames()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        const Seed s = seed(t.db());
        Settings settings(m_dir.filePath(u"korvel2.ini"_s));
        Firms window(t.db(), settings, 1);
        window.show();
        // The in-place editor needs keyboard focus, and for that the window has to be active.
        test::makeActive(&window);
        auto* tree = window.findChild<QTreeWidget*>(u"firmsTree"_s);
        const FirmsBook book(t.db());
        // Queries the table by id, so the check does not depend on the window or on the book.
        const auto firmName = [&](qint64 id) {
            return t->scalar(u"SELECT Name FROM Firms WHERE Id = %1"_s.arg(id)).toString();
        };

        tree->expandItem(topLine(tree, u"Видеотехника"_s));
        tree->setCurrentItem(firmLine(tree, u"Sony"_s));
        click(&window, u"renameFirmButton"_s);
        QVERIFY(nameEditor(tree));
        // After a refusal the editor stays open and the returned text is the reason. An empty
        // optional means that the name was accepted.
        QCOMPARE(typeIntoEditor(tree, u"Akai"_s), std::optional<QString>(u"такая запись уже существует"_s));
        QCOMPARE(typeIntoEditor(tree, QString()),
                 std::optional<QString>(u"введите что-нибудь или нажмите ESC"_s));
        // The text of the notice is itself refused as a name, so a user who confirms it unchanged
        // does not store it.
        QCOMPARE(typeIntoEditor(tree, u"такая запись уже существует"_s),
                 std::optional<QString>(u"такая запись уже существует"_s));
        // Three refusals in a row have left the stored name alone.
        QCOMPARE(firmName(s.sony), u"Sony"_s);
        QCOMPARE(typeIntoEditor(tree, u"Sony Corporation"_s), std::nullopt);
        QCOMPARE(firmName(s.sony), u"Sony Corporation"_s);
        QVERIFY(firmLine(tree, u"Sony Corporation"_s));

        // Escape leaves everything as it was; its own name is accepted unchecked.
        tree->setCurrentItem(firmLine(tree, u"Akai"_s));
        trigger(&window, u"actionRenameFirm"_s);
        QLineEdit* editor = nameEditor(tree);
        QVERIFY(editor);
        QTest::keyClicks(editor, u"XYZ"_s);
        QTest::keyClick(editor, Qt::Key_Escape);
        // Pending events are run first, so that the closing of the editor is complete before the
        // test looks for it.
        QApplication::processEvents();
        QVERIFY(!nameEditor(tree));
        QCOMPARE(firmName(s.akai), u"Akai"_s);
        click(&window, u"renameFirmButton"_s);
        // The table already holds Akai as this very line, so a plain check for duplicates would
        // refuse it.
        QCOMPARE(typeIntoEditor(tree, u"Akai"_s), std::nullopt);

        // Renaming a category from one of its firms edits the category line.
        click(&window, u"renameCategoryButton"_s);
        // Akai was current before the click. The current line moves to its parent, and the editor
        // opens there.
        QCOMPARE(tree->currentItem()->text(0), u"Видеотехника"_s);
        QCOMPARE(typeIntoEditor(tree, u"Аудиотехника"_s),
                 std::optional<QString>(u"такая запись уже существует"_s));
        QCOMPARE(typeIntoEditor(tree, u"Видео"_s), std::nullopt);
        QCOMPARE(*book.categoryName(s.video), u"Видео"_s);
        // The entry in the move menu follows the new name. Video is at index 0 because it was
        // added first.
        QCOMPARE(window.findChild<QMenu*>(u"moveMenu"_s)->actions().at(0)->text(), u"[Видео]"_s);

        // Double click renames a firm; on the placeholder nothing starts.
        tree->expandItem(topLine(tree, u"Аудиотехника"_s));
        // Audio is empty, so its only child is the placeholder.
        QTreeWidgetItem* empty = topLine(tree, u"Аудиотехника"_s)->child(0);
        tree->setCurrentItem(empty);
        click(&window, u"renameFirmButton"_s);
        QVERIFY(!nameEditor(tree));
        // The attempt on the placeholder is ignored without a message.
        QVERIFY(scripted().messages.isEmpty());
    }

    void theChiefMayNotRenameOrDelete_data() { test::addEngineColumn(); }
    void theChiefMayNotRenameOrDelete()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        const Seed s = seed(t.db());
        Settings settings(m_dir.filePath(u"korvel2.ini"_s));
        // The last argument decides what the user may do: with 3 renaming and deleting are
        // refused, while the tests that pass 1 can do both.
        Firms window(t.db(), settings, 3);
        window.show();
        auto* tree = window.findChild<QTreeWidget*>(u"firmsTree"_s);
        tree->expandItem(topLine(tree, u"Видеотехника"_s));
        tree->setCurrentItem(firmLine(tree, u"Akai"_s));

        click(&window, u"renameFirmButton"_s);
        trigger(&window, u"actionRenameFirm"_s);
        click(&window, u"renameCategoryButton"_s);
        click(&window, u"deleteButton"_s);
        trigger(&window, u"actionDeleteFirm"_s);
        // The rectangle is in viewport coordinates, which is what the clicks on the viewport need.
        const QPoint akai = tree->visualItemRect(firmLine(tree, u"Akai"_s)).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, akai);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, akai);
        tree->setCurrentItem(topLine(tree, u"Видеотехника"_s));
        trigger(&window, u"actionRenameCategory"_s);
        trigger(&window, u"actionDeleteCategory"_s);
        // Five refusals come from the buttons and actions on the firm, one from the click followed
        // by the double click, and two from the category actions: 5 + 1 + 2 = 8.
        QCOMPARE(scripted().messages.size(), 8);
        for (const auto& m : scripted().messages) {
            QCOMPARE(m.text, noRights);
            QCOMPARE(m.caption, u"Ошибка"_s);
            QVERIFY(m.warning);
        }
        QVERIFY(!nameEditor(tree));
        // The refusal comes before the editor opens and before any question is asked, so nothing
        // is left half done.
        QVERIFY(scripted().questions.isEmpty());
        QCOMPARE(FirmsBook(t.db()).firms(s.video).size(), 2);

        // Moving is allowed.
        tree->setCurrentItem(firmLine(tree, u"Akai"_s));
        trigger(&window, u"moveTo%1"_s.arg(s.audio));
        QCOMPARE(FirmsBook(t.db()).firms(s.audio).size(), 1);
    }

    void deletingRefusesWhatIsInUseAndCascades_data() { test::addEngineColumn(); }
    void deletingRefusesWhatIsInUseAndCascades()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        const Seed s = seed(t.db());
        TypesBook types(t.db());
        const qint64 tv = *types.addType(u"Телевизор"_s);
        // The type gets a price in both categories, so the test can show that deleting audio
        // removes its own price and keeps the one for video.
        types.setPrice(types.watchPrice(tv, s.video), tv, s.video, u"500"_s);
        types.setPrice(types.watchPrice(tv, s.audio), tv, s.audio, u"300"_s);
        // A firm without orders, so audio is free to be deleted and has a firm to take with it.
        const qint64 lonely = *FirmsBook(t.db()).addFirm(s.audio, u"Рубин"_s);
        Settings settings(m_dir.filePath(u"korvel2.ini"_s));
        Firms window(t.db(), settings, 1);
        window.show();
        auto* tree = window.findChild<QTreeWidget*>(u"firmsTree"_s);

        // A category with one firm in use stays, though its other firm is free.
        tree->setCurrentItem(topLine(tree, u"Видеотехника"_s));
        click(&window, u"deleteButton"_s);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(
            scripted().messages.at(0).text,
            u"Извините, но одна или несколько фирм категории уже используются в основном справочнике!"_s);
        QCOMPARE(scripted().messages.at(0).caption, u"Внимание"_s);
        // Use is checked before the user is asked, so a refusal shows a message and no question.
        QVERIFY(scripted().questions.isEmpty());

        tree->expandItem(topLine(tree, u"Видеотехника"_s));
        tree->setCurrentItem(firmLine(tree, u"Sony"_s));
        trigger(&window, u"actionDeleteFirm"_s);
        // The messages add up over the whole test, so this refusal is the second and stands at
        // index 1.
        QCOMPARE(scripted().messages.size(), 2);
        QCOMPARE(
            scripted().messages.at(1).text,
            u"Извините, но сейчас фирму удалить невозможно в связи с ее использованием в главной таблице.\n"
            u"Попробуйте просто переименовать фирму."_s);

        // A free firm: "нет" keeps it, "да" deletes it and its line.
        tree->setCurrentItem(firmLine(tree, u"Akai"_s));
        // The first click takes "нет" and the second "да", in the order they were queued.
        scripted().answers << false << true;
        click(&window, u"deleteButton"_s);
        QVERIFY(firmLine(tree, u"Akai"_s));
        click(&window, u"deleteButton"_s);
        QCOMPARE(scripted().questions.size(), 2);
        QCOMPARE(scripted().questions.at(0).text, u"Вы действительно хотите удалить фирму из справочника?"_s);
        QCOMPARE(scripted().questions.at(0).defaultAnswer, DefaultAnswer::No);
        QCOMPARE(scripted().questions.at(0).caption, u"Внимание"_s);
        QVERIFY(!firmLine(tree, u"Akai"_s));
        // A query that finds no row gives an invalid value, which shows that the record itself is
        // gone and not just its line.
        QVERIFY(!t->scalar(u"SELECT Id FROM Firms WHERE Id = %1"_s.arg(s.akai)).isValid());

        // A free category goes with its firms and its prices for every type.
        tree->setCurrentItem(topLine(tree, u"Аудиотехника"_s));
        scripted().answers << true;
        // Audio was never expanded here, so its firm has no line in the tree, yet the deletion has
        // to remove it from the table.
        trigger(&window, u"actionDeleteCategory"_s);
        QCOMPARE(scripted().questions.last().text,
                 u"Вы действительно хотите удалить всю категорию с прилагающимися к ней фирмами?"_s);
        QCOMPARE(scripted().questions.last().defaultAnswer, DefaultAnswer::No);
        QVERIFY(!topLine(tree, u"Аудиотехника"_s));
        QVERIFY(!t->scalar(u"SELECT Id FROM Firms WHERE Id = %1"_s.arg(lonely)).isValid());
        QCOMPARE(types.price(tv, s.audio), std::nullopt);
        // The price "500" entered for video is stored as 50000 kopecks and is untouched.
        QCOMPARE(types.price(tv, s.video), std::optional<Money>(Money::fromKopecks(50000)));
        // Only video is left as a target for moving.
        QCOMPARE(window.findChild<QMenu*>(u"moveMenu"_s)->actions().size(), 1);
    }

    void quickSearchOpensTheFirmsCategory_data() { test::addEngineColumn(); }
    void quickSearchOpensTheFirmsCategory()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        const Seed s = seed(t.db());
        // Added before the window is built. Its category stays closed, so the search must find a
        // firm that the tree has not read yet.
        FirmsBook(t.db()).addFirm(s.audio, u"Рубин"_s);
        Settings settings(m_dir.filePath(u"korvel2.ini"_s));
        Firms window(t.db(), settings, 1);
        window.show();
        test::makeActive(&window);
        auto* tree = window.findChild<QTreeWidget*>(u"firmsTree"_s);
        auto* search = window.findChild<QLineEdit*>(u"searchEdit"_s);
        QTreeWidgetItem* video = topLine(tree, u"Видеотехника"_s);
        QTreeWidgetItem* audio = topLine(tree, u"Аудиотехника"_s);
        // Video is opened first so that the test can see the search close it.
        tree->expandItem(video);

        // The field must have the focus now, because the last check is about losing it.
        search->setFocus();
        // Lower-case letters find Рубин, so the case does not matter.
        test::typeText(search, u"ру"_s);
        QVERIFY(!video->isExpanded());
        QVERIFY(audio->isExpanded());
        QCOMPARE(tree->currentItem()->text(0), u"Рубин"_s);

        search->clear();
        test::typeText(search, u"Xerox"_s);
        // A text without a match leaves the current line and the open category as they were.
        QCOMPARE(tree->currentItem()->text(0), u"Рубин"_s);
        QVERIFY(audio->isExpanded());

        tree->setFocus();
        // Moving the focus to the tree empties the search field.
        QCOMPARE(search->text(), QString());
    }

    void textExportWritesEveryLine_data() { test::addEngineColumn(); }
    void textExportWritesEveryLine()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        seed(t.db());
        Settings settings(m_dir.filePath(u"korvel2.ini"_s));
        Firms window(t.db(), settings, 3);
        QList<int> progress;
        window.setProgress([&progress](int p) { progress << p; });
        QList<ListLine> sheet;
        // The window hands its lines to this callback, so the test can compare them without a
        // spreadsheet program.
        window.setSpreadsheetExport([&sheet](const QList<ListLine>& lines) { sheet = lines; });
        window.show();

        // No file name has been queued, which stands for a cancelled dialog. Its title is recorded
        // all the same.
        trigger(&window, u"actionExportText"_s); // cancelled: nothing written
        QCOMPARE(scripted().fileDialogTitles, QStringList({u"Экспорт списка фирм в текстовый файл"_s}));

        const QString path = m_dir.filePath(u"firms.txt"_s);
        scripted().fileNames << path;
        trigger(&window, u"actionExportText"_s);
        QFile file(path);
        // Opened without the text flag, so the line ends are compared as the bytes that were
        // written.
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Neither category was expanded, yet the firms are written, so the export does not depend
        // on what the tree has loaded. Each category follows a blank line, its firms are indented
        // by four spaces, and an empty category gets the placeholder text.
        QCOMPARE(QString::fromUtf8(file.readAll()), u"Фирмы-производители оборудования\r\n\r\n"
                                                    u"\r\nАудиотехника\r\n    пусто\r\n"
                                                    u"\r\nВидеотехника\r\n    Akai\r\n    Sony\r\n"
                                                    u"\r\nСписок генерирован программой Корвель\r\n"_s);
        // Only the last six values are compared, so progress reported earlier does not matter. Two
        // categories, two firms and one placeholder make five lines of 20 percent each.
        QCOMPARE(progress.mid(progress.size() - 6),
                 QList<int>({20, 40, 60, 80, 100, 0})); // five tree lines, then cleared
        // The window must accept input again once the export is over.
        QVERIFY(window.isEnabled());

        trigger(&window, u"actionExportSpreadsheet"_s);
        // The number is the level: 1 for a category, 2 for a firm or the placeholder. The order is
        // the same as in the text file.
        QCOMPARE(sheet, QList<ListLine>({{1, u"Аудиотехника"_s},
                                         {2, u"пусто"_s},
                                         {1, u"Видеотехника"_s},
                                         {2, u"Akai"_s},
                                         {2, u"Sony"_s}}));
        QVERIFY(window.isEnabled());
    }
};

// As the class with Q_OBJECT is defined in a source file, its moc output is included at the end,
// where the class is already known.
KORVEL_TEST_MAIN(FirmsTest)
#include "FirmsTest.moc"
