// A grid with its side bar, driven as the desk drives it: the bar and the current row move
// each other, the bar's range follows rows added and taken away, and title clicks sort.

#include "data/SideScroll.h"

#include "tests/support/TestMain.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>

using namespace Qt::StringLiterals;
using namespace korvel;

namespace {

// Lives for one test function. The view is a child of window, which deletes it, while model is
// declared before window and so is destroyed after it; keep that order so the view never outlives
// the rows it shows.
struct Grid
{
    explicit Grid(int rows) : model(rows, 2)
    {
        // Each item's text is its zero-based place, so row 2, column 1 reads "2.1". The model
        // takes ownership of the items.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 2; ++c)
                model.setItem(r, c, new QStandardItem(u"%1.%2"_s.arg(r).arg(c)));
        view = new QTableView(&window);
        view->setModel(&model);
        // Made once the view has its model and rows. The name given here is the one the first test
        // looks the bar up by.
        scroll = new SideScroll(view, u"bar"_s);
        window.setLayout(scroll->makeRow());
        window.resize(300, 200);
        window.show();
    }
    // Zero-based, or -1 when the view has no current cell, as after the last row is gone.
    int current() const { return view->currentIndex().isValid() ? view->currentIndex().row() : -1; }
    void clickTitle(int column)
    {
        QHeaderView* header = view->horizontalHeader();
        // The middle of the title, in the coordinates of the header's viewport. That is away from
        // the section's edges, where a press would start a resize instead of a click.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    QStandardItemModel model;
    QWidget window;
    QTableView* view = nullptr;
    SideScroll* scroll = nullptr;
};

} // namespace

class SideScrollTest : public QObject
{
    Q_OBJECT

private slots:
    void theBarAndTheCurrentRowMoveEachOther()
    {
        // The bar counts from 1 and the rows from 0, so a bar value is the current row plus one
        // throughout: with five rows the range is 1 to 5, and value 5 stands for row 4.
        Grid g(5);
        QScrollBar* bar = g.window.findChild<QScrollBar*>(u"bar"_s);
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QVERIFY(!g.view->verticalScrollBar()->isVisible());
        QCOMPARE(bar->minimum(), 1);
        QCOMPARE(bar->maximum(), 5);
        QCOMPARE(bar->pageStep(), 1);

        bar->setFocus();
        // One single step takes the bar from 1 to 2, which must make row 1 current.
        QTest::keyClick(bar, Qt::Key_Down);
        QCOMPARE(bar->value(), 2);
        QCOMPARE(g.current(), 1);
        bar->setValue(5);
        QCOMPARE(g.current(), 4);
        QVERIFY(g.view->selectionModel()->isRowSelected(4, {}));

        g.view->setFocus();
        // Now the other way round: the view moves from row 4 to row 3 and the bar must follow to
        // 4.
        QTest::keyClick(g.view, Qt::Key_Up);
        QCOMPARE(g.current(), 3);
        QCOMPARE(bar->value(), 4);
        g.scroll->setCurrentRow(0);
        QCOMPARE(bar->value(), 1);
        // A row out of range is left alone.
        g.scroll->setCurrentRow(5);
        QCOMPARE(g.current(), 0);
    }

    void theRangeFollowsTheRows()
    {
        Grid g(3);
        QScrollBar* bar = g.scroll->bar();
        g.model.appendRow({new QStandardItem(u"x"_s), new QStandardItem(u"y"_s)});
        QCOMPARE(bar->maximum(), 4);
        g.scroll->setCurrentRow(3);
        QCOMPARE(bar->value(), 4);
        // Takes away rows 1 to 3 of the four, the current one among them, so a single row is left
        // and the bar's range shrinks to 1.
        g.model.removeRows(1, 3);
        QCOMPARE(bar->maximum(), 1);
        g.model.removeRows(0, g.model.rowCount());
        // An empty grid keeps a bar of one step that moves nothing.
        QCOMPARE(bar->minimum(), 1);
        QCOMPARE(bar->maximum(), 1);
        QCOMPARE(bar->value(), 1);
        QCOMPARE(g.current(), -1);
    }

    void titleClicksSortAndTurnTheOrderOver()
    {
        Grid g(2);
        QSignalSpy sorted(g.scroll, &SideScroll::sortChanged);
        QHeaderView* header = g.view->horizontalHeader();
        QVERIFY(header->isSortIndicatorShown());
        // Each step builds on the state the one before it left. The grid starts sorted by column 0
        // ascending, so the first click there turns it to descending; going to column 1 and later
        // back to column 0 starts ascending again.
        const struct
        {
            int click;
            int column;
            bool ascending;
        } steps[] = {
            {0, 0, false},               // the sorted column: turned over
            {0, 0, true},  {1, 1, true}, // another column: ascending
            {1, 1, false}, {0, 0, true},
        };
        for (const auto& s : steps) {
            g.clickTitle(s.click);
            QCOMPARE(g.scroll->sortColumn(), s.column);
            QCOMPARE(g.scroll->ascending(), s.ascending);
            // The direction is the same order as a number: 1 for ascending, 2 for descending.
            QCOMPARE(g.scroll->sortDirection(), s.ascending ? 1 : 2);
            QCOMPARE(header->sortIndicatorSection(), s.column);
            QCOMPARE(header->sortIndicatorOrder(), s.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
            // Takes the signal out of the spy, so one click must send exactly one: a surplus would
            // be compared in the next step or found by the check after the loop.
            QCOMPARE(sorted.takeFirst(), (QVariantList{s.column, s.ascending}));
        }
        QVERIFY(sorted.isEmpty());

        // Set from outside (a stored sort), the mark shows it and nothing is asked for.
        g.scroll->setSort(1, false);
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QVERIFY(sorted.isEmpty());
        // The click turns over what setSort left, descending on column 1, which shows that setSort
        // changes the state clicks work from as well as the mark.
        g.clickTitle(1);
        QCOMPARE(g.scroll->ascending(), true);
    }
};

KORVEL_TEST_MAIN(SideScrollTest)
#include "SideScrollTest.moc"
