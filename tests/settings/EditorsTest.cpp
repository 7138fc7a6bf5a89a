/*
 * Checks the editors for table columns and toolbar buttons, both through their models and through
 * clicks in the real dialogs. A test opens its own TestDatabase, edits, saves or exits, then reads
 * the Captions or ToolBar rows back and compares them with what it expects. Helpers turn those
 * rows into string lists, so one comparison covers content and order. Message boxes land in the
 * shared scripted interaction, which is emptied before each test.
 */
#include "data/Database.h"
#include "settings/Settings.h"
#include "settings/editors/ColumnChoice.h"
#include "settings/editors/ToolBarConfigDialog.h"
#include "settings/editors/ToolBarLayout.h"
#include "settings/editors/VisibleColumnsDialog.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;
using korvel::test::TestDatabase;

namespace {

using Placed = QList<QPair<QString, int>>;

// Captions state as (VisibleName, Visible, Position) of the visible rows, by position.
QStringList visibleCaptions(Database& db)
{
    QStringList list;
    QSqlQuery q = db.query(u"SELECT VisibleName FROM Captions WHERE Visible = true ORDER BY Position"_s);
    while (q.next())
        list << q.value(0).toString();
    return list;
}

// Takes the list by value, so the caller's order survives. Names are compared by the locale's
// rules, not by code points.
QStringList alphabetical(QStringList list)
{
    std::sort(list.begin(), list.end(),
              [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    return list;
}

QStringList names(const QList<ToolBarEntry>& entries)
{
    QStringList list;
    for (const ToolBarEntry& e : entries)
        list << (e.separator ? u"|"_s : e.buttonName);
    return list;
}

// Hides every button before placing the given ones, so leftovers of the initial layout cannot show
// up in a result. Positions are written as given: 1, 2 and 4 leave 3 unused, and such a gap is how
// a separator is stored.
void setToolBar(Database& db, const Placed& visible)
{
    db.exec(u"UPDATE ToolBar SET Visible = false, Position = 0"_s);
    for (const auto& [name, pos] : visible)
        db.exec(u"UPDATE ToolBar SET Visible = true, Position = %1 WHERE ButtonName = ?"_s.arg(pos), {name});
}

} // namespace

class EditorsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and data row; without it, messages left by an
    // earlier test would spoil the counts below.
    void init() { scripted().clear(); }

    void columnChoiceKeepsHiddenSortedAndStoresOrder()
    {
        TestDatabase t;
        ColumnChoice c = ColumnChoice::load(t.db());
        QCOMPARE(c.hidden(), alphabetical(c.hidden()));
        const QStringList before = c.visible();
        QCOMPARE(c.moveUp(0), -1);
        QCOMPARE(c.moveDown(int(c.visible().size()) - 1), -1);
        const int back = c.hide(0); // "Номер заказа" goes back in its alphabetical place
        QCOMPARE(c.hidden().at(back), before.first());
        QCOMPARE(c.hidden(), alphabetical(c.hidden()));
        // With columns A, B, C, D, hiding row 0 leaves B, C, D; moving row 1 up then gives C, B, D
        // and returns the new row 0. The expected list is built by the same two steps.
        QCOMPARE(c.moveUp(1), 0);
        c.save(t.db());
        QStringList expected = before.mid(1);
        expected.swapItemsAt(0, 1);
        QCOMPARE(visibleCaptions(t.db()), expected);
    }

    void columnDialogRefusesEmptyAndExitWritesNothing()
    {
        TestDatabase t;
        Settings s(t.dir().filePath(u"k.ini"_s));
        const QStringList before = visibleCaptions(t.db());
        {
            // The inner scope destroys this dialog before the table is read, so a write on closing
            // would be noticed too.
            VisibleColumnsDialog d(t.db(), s);
            while (d.visibleList()->count() > 0) {
                d.visibleList()->setCurrentRow(0);
                QTest::mouseClick(d.findChild<QToolButton*>(u"hideColumn"_s), Qt::LeftButton);
            }
            QTest::mouseClick(d.findChild<QPushButton*>(u"applyColumns"_s), Qt::LeftButton);
            QCOMPARE(scripted().messages.size(), 1);
            QCOMPARE(scripted().messages.first().text, u"Должна быть видима хотя бы одна колонка!"_s);
            QVERIFY(scripted().messages.first().warning);
            QVERIFY(d.result() != QDialog::Accepted);
            QTest::mouseClick(d.findChild<QPushButton*>(u"exitColumns"_s), Qt::LeftButton);
        }
        QCOMPARE(visibleCaptions(t.db()), before);

        VisibleColumnsDialog d(t.db(), s);
        const int hiddenRow =
            d.hiddenList()->row(d.hiddenList()->findItems(u"Модель"_s, Qt::MatchExactly).first());
        d.hiddenList()->setCurrentRow(hiddenRow);
        // visualItemRect() answers in viewport coordinates, so the mouse events go to the viewport
        // and not to the list itself.
        const QPoint at = d.hiddenList()->visualItemRect(d.hiddenList()->item(hiddenRow)).center();
        QTest::mouseClick(d.hiddenList()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(d.hiddenList()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(d.visibleList()->item(d.visibleList()->count() - 1)->text(), u"Модель"_s);
        QTest::mouseClick(d.findChild<QPushButton*>(u"applyColumns"_s), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(visibleCaptions(t.db()), before + QStringList{u"Модель"_s});
    }

    // The toolbar list closes with a separator that the editor list lacks. In the last row,
    // positions 2 and 5 leave 3 and 4 free, yet the whole gap counts as one separator, while the
    // unused 1 before the first button gives none.
    void toolbarShowsSeparatorsAtGaps_data()
    {
        QTest::addColumn<Placed>("rows");
        QTest::addColumn<QStringList>("toolbar");
        QTest::addColumn<QStringList>("editor");
        QTest::newRow("gap and the closing separator")
            << Placed{{u"actionAddDevice"_s, 1}, {u"actionDetails"_s, 2}, {u"actionFind"_s, 4}}
            << QStringList{u"actionAddDevice"_s, u"actionDetails"_s, u"|"_s, u"actionFind"_s, u"|"_s}
            << QStringList{u"actionAddDevice"_s, u"actionDetails"_s, u"|"_s, u"actionFind"_s};
        QTest::newRow("empty") << Placed{} << QStringList{} << QStringList{};
        QTest::newRow("first at 2 shows no leading separator")
            << Placed{{u"actionFind"_s, 2}, {u"actionExit"_s, 5}}
            << QStringList{u"actionFind"_s, u"|"_s, u"actionExit"_s, u"|"_s}
            << QStringList{u"actionFind"_s, u"|"_s, u"actionExit"_s};
    }
    void toolbarShowsSeparatorsAtGaps()
    {
        QFETCH(Placed, rows);
        QFETCH(QStringList, toolbar);
        QFETCH(QStringList, editor);
        TestDatabase t;
        setToolBar(t.db(), rows);
        QCOMPARE(names(ToolBarLayout::toolbar(t.db())), toolbar);
        QCOMPARE(names(ToolBarLayout::visible(t.db())), editor);
        QCOMPARE(ToolBarLayout::available(t.db()).first().name, u"разделитель"_s);
    }

    void toolbarEditingRulesAndSaving()
    {
        TestDatabase t;
        setToolBar(t.db(), {});
        ToolBarEditing e(ToolBarLayout::available(t.db()), ToolBarLayout::visible(t.db()));
        QVERIFY(!e.show(0)); // a separator cannot come first
        const int available = int(e.available().size());
        QVERIFY(e.show(1));
        QCOMPARE(e.available().size(), available - 1);
        QVERIFY(e.show(0));
        QVERIFY(!e.show(0));                                    // no two separators in a row
        QCOMPARE(e.available().first().name, u"разделитель"_s); // it stays for further use
        QVERIFY(e.show(1));
        QVERIFY(e.show(0)); // a trailing separator is not stored
        // The visible list is now button, separator, button, separator, so rows 0 and 2 hold the
        // buttons.
        const QString first = e.visible().at(0).buttonName;
        const QString second = e.visible().at(2).buttonName;
        ToolBarLayout::save(t.db(), e.visible());
        QCOMPARE(names(ToolBarLayout::visible(t.db())), (QStringList{first, u"|"_s, second}));
        // The first button takes 1, the separator only uses up 2, and the second button gets 3.
        QCOMPARE(t->scalar(u"SELECT Position FROM ToolBar WHERE ButtonName = ?"_s, {second}).toInt(), 3);
        // Taking the first button back leaves the separator first: stored as a gap before 3.
        QVERIFY(e.hide(0));
        QCOMPARE(e.moveUp(0), -1);
        ToolBarLayout::save(t.db(), e.visible());
        // A leading gap is not turned into a separator on reading, so the button comes back alone.
        QCOMPARE(names(ToolBarLayout::visible(t.db())), (QStringList{second}));
    }

    // Both editors show every name whole in either list, whichever side it is moved to.
    void listEditorsShowWholeNames()
    {
        TestDatabase t;
        Settings s(t.dir().filePath(u"k.ini"_s));
        // The callback returns a 16 by 16 picture whatever number it gets, so the width check
        // covers names that share their row with an icon.
        ToolBarConfigDialog toolbar(t.db(), s, [](int) {
            QPixmap picture(16, 16);
            picture.fill(Qt::darkGreen);
            return QIcon(picture);
        });
        VisibleColumnsDialog columns(t.db(), s);
        for (TwoListDialog* d : std::initializer_list<TwoListDialog*>{&toolbar, &columns}) {
            // The viewports get their real widths only once the window is laid out and shown, so
            // measuring waits until it is exposed.
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d));
            for (QListWidget* from : {d->leftList(), d->rightList()})
                for (int row = 0; row < from->count(); ++row)
                    for (QListWidget* in : {d->leftList(), d->rightList()}) {
                        const QListWidgetItem* item = from->item(row);
                        // The width needed is the row's left edge plus its size hint, taken in the
                        // list that holds it. It is compared with both viewports because a name
                        // can move across: 180 needed in a viewport of 175 fails, printing the
                        // name and both numbers.
                        const int needs = from->visualItemRect(item).left() +
                                          from->sizeHintForIndex(from->indexFromItem(item)).width();
                        QVERIFY2(
                            needs <= in->viewport()->width(),
                            qPrintable(
                                u"%1: %2 of %3"_s.arg(item->text()).arg(in->viewport()->width()).arg(needs)));
                    }
            d->hide();
        }
    }

    void toolbarDialogExitWritesNothing()
    {
        TestDatabase t;
        Settings s(t.dir().filePath(u"k.ini"_s));
        const QStringList before = names(ToolBarLayout::toolbar(t.db()));
        ToolBarConfigDialog d(t.db(), s, {});
        // Exit has to discard a real change, so the new database must already show at least one
        // entry for row 0 to exist.
        d.visibleList()->setCurrentRow(0);
        QTest::mouseClick(d.findChild<QToolButton*>(u"hideButton"_s), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton*>(u"exitButtons"_s), Qt::LeftButton);
        QCOMPARE(names(ToolBarLayout::toolbar(t.db())), before);
    }
};

// The macro installs the interaction that init() clears. A Q_OBJECT class defined in a .cpp needs
// its moc output included after it.
KORVEL_TEST_MAIN(EditorsTest)
#include "EditorsTest.moc"
