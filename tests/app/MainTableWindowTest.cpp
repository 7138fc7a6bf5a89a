/*
 * Drives a real MainWindow over a temporary register and checks its main table: lists, sorting,
 * filters, selection, geometry, rights and colours. A test fills the database, starts the window,
 * acts through clicks, keys or actions, and compares the window's state with SQL counts read over
 * the window's own connection. Long lists arrive in parts while the event loop runs, so a check
 * either waits for the whole list or deliberately looks before anything has waited. Questions and
 * messages go through one scripted object: answers are queued before the step that asks, and what
 * was shown is read back afterwards.
 */
#include "app/MainTableController.h"
#include "app/MainWindow.h"
#include "app/StatusPanel.h"
#include "data/Addition.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "register/MainTableModel.h"
#include "register/MainTableQuery.h"
#include "register/SampleRegister.h"
#include "register/gui/FilterPanel.h"
#include "register/gui/MainGrid.h"
#include "register/intake/AddingDialog.h"
#include "register/operations/DetailsDialog.h"
#include "settings/Settings.h"
#include "settings/editors/VisibleColumnsDialog.h"
#include "tests/app/TempProgram.h"
#include "tests/support/Interact.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <condition_variable>
#include <mutex>
#include <sqlite3.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;
using korvel::test::TempProgram;
using korvel::test::TestDatabase;

namespace {

// Stops a statement on a SQLite connection that runs longer than it may, so that a test of
// a query that must never run fails instead of hanging.
class Watchdog
{
public:
    // The thread sleeps until the destructor releases it or the limit passes, and interrupts the
    // connection at most once. A null connection is accepted: the thread then only waits.
    Watchdog(sqlite3* connection, std::chrono::seconds limit)
        : m_thread([this, connection, limit] {
              std::unique_lock lock(m_mutex);
              // The predicate is tested before the first wait and after each wake-up. A stop that
              // came before this thread got here is therefore seen, and a spurious wake-up does
              // not count as one. The result is false only when the limit ran out with m_stopped
              // still unset.
              if (!m_done.wait_for(lock, limit, [this] { return m_stopped; }) && connection)
                  sqlite3_interrupt(connection);
          })
    {}
    // Joining means that no interrupt can arrive once the guard is gone. The guard must be
    // destroyed while the connection is still open, because the thread uses the raw handle.
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            // The flag is set under the mutex so that the change cannot fall between the thread's
            // test of the predicate and its sleep. The notification would then be lost and join
            // would last until the limit.
            m_stopped = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stopped = false;
    // Declared last because members are initialised in declaration order: the thread starts at
    // once and uses the mutex, the condition and the flag, which must exist by then.
    std::thread m_thread;
};

} // namespace

// Qt Test runs the private slots one by one on a single object, with init before and cleanup after
// each of them. A slot with a _data partner runs once for each row of that partner, again with
// init and cleanup around every row. The members hold what the current run has opened.
class MainTableWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempProgram> m_program;
    // Set only for the PostgreSQL row of the Captions test; the other tests work on the SQLite
    // file in the program's folder.
    std::unique_ptr<TestDatabase> m_server;
    std::unique_ptr<MainWindow> m_window;

    // A register of sample orders; the window shows every month and year unless told.
    MainWindow& startWindow(int orders = 300, bool autoFilter = false)
    {
        {
            // The inner scope closes this connection before the window opens the same file. With 0
            // orders the database is still opened but no sample is put in.
            auto db = Database::openSqlite(m_program->folder.defaultDatabasePath());
            if (orders > 0)
                SampleRegister::fill(*db, orders);
        }
        // Stored before the window is created, so that its start already finds the setting.
        m_program->settings().set(keys::AutoFilterApply, autoFilter);
        m_window = std::make_unique<MainWindow>(m_program->folder);
        // QVERIFY cannot be used here: it leaves with a plain return, which a function returning a
        // reference does not allow. Ending the program also keeps later lines from using a window
        // that did not start.
        if (!m_window->start())
            qFatal("the main window did not start");
        // A fixed size gives the tests the same geometry to click in. The window is not shown
        // here; a test that needs real exposure or focus calls show itself.
        m_window->resize(900, 500);
        return *m_window;
    }

    // Goes through m_window, so it is valid only after that is set. A test that makes windows of
    // its own has to ask those for their grids.
    MainGrid* grid() { return m_window->mainTable()->grid(); }
    // The whole list, once the window has read it.
    int rows()
    {
        // Waiting runs the event loop, which is what lets the rest of the list arrive. On a
        // timeout the count so far is returned with a warning, so the caller's comparison fails
        // instead of the test hanging. Do not call this where a test means to look at a half-read
        // list.
        if (!QTest::qWaitFor([this] { return !grid()->model()->isFetching(); }))
            qWarning("the main table is still reading its list");
        return grid()->model()->rowCount();
    }
    // Also used for single keys and statuses, not just counts. A NULL result, such as MIN(Id) over
    // no rows, comes back as 0.
    int count(const QString& sql) { return m_window->database().scalar(sql).toInt(); }
    // The text is the current row counted from 1, then the total, as in "1 : 300"; an empty list
    // reads "0 : 0".
    QString record() { return m_window->statusPanel()->recordLabel()->text(); }

private slots:
    void init()
    {
        // Answers and messages left by the previous test would otherwise be used or counted in
        // this one.
        scripted().clear();
        m_program = std::make_unique<TempProgram>();
    }
    void cleanup()
    {
        // The window goes first because it holds the database connection; only then can the server
        // database and the folder with the SQLite file be removed. The test object lives on
        // between tests, so its members have to be emptied here.
        m_window.reset();
        m_server.reset();
        m_program.reset();
    }

    // Compares each mode's list with a count of the same rule written in SQL. Modes 1 to 4 are the
    // order's status without erased orders, and mode 5 is the erased orders of any status.
    void modesListTheirOrders()
    {
        MainWindow& w = startWindow();
        for (int mode = 1; mode <= 5; ++mode) {
            QTest::mouseClick(w.modeButton(mode), Qt::LeftButton);
            QCOMPARE(w.state().selectionMode, mode);
            // Mode 3 gives "Status = 3 AND Erased = false AND Attention2 = false"; mode 1 gives
            // "Status = 1 AND Erased = false", since the second argument is then empty.
            const QString where = mode == 5 ? u"Erased = true"_s
                                            : u"Status = %1 AND Erased = false%2"_s.arg(mode).arg(
                                                  mode == 3 ? u" AND Attention2 = false"_s : QString());
            QCOMPARE(rows(), count(u"SELECT COUNT(*) FROM MainTable WHERE "_s + where));
            // The label must start with 1, so this also requires the sample to hold at least one
            // order in each mode: an empty list would read "0 : 0".
            QCOMPARE(record(), u"1 : %1"_s.arg(rows()));
        }
        // The menu items press the matching button.
        w.action(u"actionModeRepaired"_s)->trigger();
        // Mode 5 was the last one pressed, so a checked button 2 can only come from the menu item.
        QVERIFY(w.modeButton(2)->isChecked());
        QCOMPARE(w.state().selectionMode, 2);
    }

    // A long list shows its first screen at once and the rest while the window runs; the
    // record label then counts every row, and a refresh keeps the current order even when
    // it lies beyond the first screen, unless the user moved on meanwhile.
    void longListKeepsItsCurrentOrder()
    {
        // The list has to be much longer than the first screen, or the order chosen below could
        // already be there right after a refresh and nothing would need restoring.
        MainWindow& w = startWindow(3000);
        QTest::mouseClick(w.modeButton(ModeArchive), Qt::LeftButton);
        const int total = rows();
        QVERIFY2(total > 2 * MainTableModel::FirstScreenRows, qPrintable(QString::number(total)));
        QCOMPARE(record(), u"1 : %1"_s.arg(total));

        // Rows count from 0, so this is the third row from the end. With 600 rows it is row 597,
        // and the record label reads "598 : 600".
        const int deep = total - 3;
        grid()->setCurrentRow(deep);
        // The key is remembered as well as the row, because a refresh replaces the rows and the
        // order has to be found again by its key.
        const qint64 id = grid()->currentOrder();
        w.refreshMainTable();
        // Checked before anything runs the event loop, while the model holds just its first
        // screen. A call of rows() placed above this line would load the rest and make the check
        // fail.
        QCOMPARE(grid()->model()->rowCount(), grid()->model()->firstScreenRows());
        // The retry runs the event loop, so the remaining rows arrive and the remembered order can
        // become current again.
        QTRY_COMPARE(grid()->currentOrder(), id);
        QCOMPARE(grid()->currentRow(), deep);
        QCOMPARE(rows(), total);
        QCOMPARE(record(), u"%1 : %2"_s.arg(deep + 1).arg(total));

        w.refreshMainTable();
        // The move comes while the rest is still to be read. It has to cancel the pending return
        // to the deep row, so row 5 must still be current once the whole list is there.
        grid()->setCurrentRow(5);
        QCOMPARE(rows(), total);
        QCOMPARE(grid()->currentRow(), 5);
    }

    // What is read before a list is first shown fills the grid of a window as tall as the
    // screen, and no more than a few screens' worth.
    void firstScreenFillsAMaximisedGrid()
    {
        MainWindow& w = startWindow(3000);
        // Maximised and exposed before the mode is chosen, so that the archive is first read for a
        // viewport of the full height.
        w.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.modeButton(ModeArchive), Qt::LeftButton);
        // Taken straight after the click, before any wait lets further rows in.
        const int first = grid()->model()->rowCount();
        QTableView* view = grid()->view();
        // Makes sure that the viewport is really tall, with room for more than 20 rows; on a small
        // one the next check would prove little.
        QVERIFY2(view->viewport()->height() > 20 * MainGrid::RowHeight,
                 qPrintable(QString::number(view->viewport()->height())));
        // rowAt gives -1 where no row lies, so a row at the viewport's last pixel line means that
        // the first read filled the grid to the bottom.
        QVERIFY2(view->rowAt(view->viewport()->height() - 1) >= 0, qPrintable(QString::number(first)));
        QVERIFY2(first < MainTableModel::FirstScreenRows, qPrintable(QString::number(first)));
        // The rest must still follow; otherwise the whole list was read at once and the checks
        // above say nothing about a first part.
        QVERIFY(rows() > first);
    }

    // The orders whose guarantee ended since the last start go to the archive once the
    // window is on the screen, and one whose guarantee runs again comes back; a list of
    // them already shown is read again.
    void warrantyPassRunsOnceTheWindowIsShown()
    {
        const QDate today = QDate::currentDate();
        qint64 ended = 0;
        qint64 running = 0;
        {
            auto db = Database::openSqlite(m_program->folder.defaultDatabasePath());
            SampleRegister::fill(*db, 300);
            // The order under warranty with the lowest key; its warranty is made to end yesterday,
            // so the pass should move it from status 3 to 4.
            ended =
                db->scalar(
                      u"SELECT MIN(Id) FROM MainTable WHERE Status = 3 AND Erased = false AND Attention2 = false"_s)
                    .toLongLong();
            // The opposite case: an archived order whose warranty is made to run for ten more
            // days, so it should go from status 4 back to 3.
            running =
                db->scalar(
                      u"SELECT MIN(Id) FROM MainTable WHERE Status = 4 AND Erased = false AND Attention2 = false"_s)
                    .toLongLong();
            // A query that finds no order gives 0 here, and the test could not mean anything
            // without both orders.
            QVERIFY(ended > 0 && running > 0);
            // Both dates are changed by UPDATE, which works on existing rows only, so the sample
            // must already hold a Sended row for each of the two orders.
            db->exec(u"UPDATE Sended SET GuarantyDate = ? WHERE HardwareId = ?"_s,
                     {today.addDays(-1), ended});
            db->exec(u"UPDATE Sended SET GuarantyDate = ? WHERE HardwareId = ?"_s,
                     {today.addDays(10), running});
        }
        m_program->settings().set(keys::AutoFilterApply, false);
        // Started but not yet shown. The checks up to show() describe the register as it was
        // before the pass.
        m_window = std::make_unique<MainWindow>(m_program->folder);
        QVERIFY(m_window->start());
        MainWindow& w = *m_window;
        const QString status = u"SELECT Status FROM MainTable WHERE Id = %1"_s;
        QCOMPARE(count(status.arg(ended)), 3); // the first screen did not wait for it
        // Puts the warranty list in the grid before the pass runs, so that the pass has a visible
        // list to bring up to date.
        w.setSelectionMode(ModeWarranty);
        // Called only for its wait; the position of an order is reliable once the whole list has
        // been read.
        rows();
        QVERIFY(grid()->model()->rowOfOrder(ended) >= 0);
        QCOMPARE(grid()->model()->rowOfOrder(running), -1);

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The pass runs from the event loop some time after the window appears, hence the retry.
        // The other order is then checked without one: its change must be there as soon as the
        // first is.
        QTRY_COMPARE(count(status.arg(ended)), 4);
        QCOMPARE(count(status.arg(running)), 3);
        // The database is already changed at this point; these two wait for the grid to read the
        // list again.
        QTRY_COMPARE(grid()->model()->rowOfOrder(ended), -1);
        QTRY_VERIFY(grid()->model()->rowOfOrder(running) >= 0);
        QCOMPARE(
            rows(),
            count(
                u"SELECT COUNT(*) FROM MainTable WHERE Status = 3 AND Erased = false AND Attention2 = false"_s));
    }

    // Checks the entries of the year and month menus, then that choosing one changes the state,
    // the label and the list together.
    void monthAndYearMenus()
    {
        MainWindow& w = startWindow();
        QMenu* years = w.statusPanel()->yearMenu();
        const QList<QAction*> items = years->actions();
        // The first year on the menu is that of the oldest intake. The dialect writes the
        // expression, because engines take the year out of a date in different ways.
        const int first =
            count(u"SELECT MIN(%1) FROM MainTable"_s.arg(w.database().dialect().yearOf(u"GetDate"_s)));
        const int last = QDate::currentDate().year();
        QCOMPARE(items.first()->text(), u"все года"_s);
        QVERIFY(items.at(1)->isSeparator());
        // The two extra entries are "все года" and the separator; the years follow with both ends
        // included. From 2022 to 2025 that makes 2 + 2025 - 2022 + 1 = 6.
        QCOMPARE(items.size(), 2 + last - first + 1);
        QCOMPARE(items.last()->text(), QString::number(last) + u" год"_s);
        QCOMPARE(items.last()->statusTip(), u"Фильтровать записи только по %1 году"_s.arg(last));

        items.last()->trigger();
        QCOMPARE(w.state().yearFilter, last);
        QCOMPARE(w.statusPanel()->yearLabel()->text(), QString::number(last) + u" год"_s);
        QMenu* months = w.statusPanel()->monthMenu();
        QAction* december = months->actions().last();
        QCOMPARE(december->text(), u"12 - декабрь"_s);
        december->trigger();
        QCOMPARE(w.statusPanel()->monthLabel()->text(), u"декабрь"_s);
        // The window is still in the mode it started in, status 1. The comparison also holds when
        // December of this year has no orders yet: both sides are then 0.
        QCOMPARE(rows(), count(u"SELECT COUNT(*) FROM MainTable WHERE Status = 1 AND Erased = false AND "
                               u"GetDate >= '%1-12-01' AND GetDate <= '%1-12-31'"_s.arg(last)));
        // The first entry takes the month filter away, which the state keeps as 0.
        months->actions().first()->trigger();
        QCOMPARE(w.statusPanel()->monthLabel()->text(), u"все месяца"_s);
        QCOMPARE(w.state().monthFilter, 0);
    }

    // The first click on a title sorts ascending (1), a second on the same title flips to
    // descending (2), and a click on another title starts again from ascending.
    void titleClickSortsAndFlips()
    {
        MainWindow& w = startWindow();
        QHeaderView* header = grid()->view()->horizontalHeader();
        auto clickTitle = [&](int column) {
            // sectionViewportPosition allows for sideways scrolling, so the click lands on the
            // title where it is drawn, five pixels inside its left edge.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, 5));
        };
        clickTitle(1); // intake date
        QCOMPARE(w.state().sortColumn, 1);
        QCOMPARE(w.state().sortDirection, 1);
        QCOMPARE(header->sortIndicatorSection(), 1);
        // The edit role gives a real date; the displayed text would not compare in date order.
        const QDate firstAsc = grid()->model()->index(0, 1).data(Qt::EditRole).toDate();
        clickTitle(1);
        QCOMPARE(w.state().sortDirection, 2);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // Descending order puts the latest date first. Equality is allowed for a sample whose
        // dates are all the same.
        QVERIFY(grid()->model()->index(0, 1).data(Qt::EditRole).toDate() >= firstAsc);
        clickTitle(0);
        QCOMPARE(w.state().sortColumn, 0);
        QCOMPARE(w.state().sortDirection, 1);
    }

    // A register's Captions table holds a sort expression for every column; a copy can bring
    // any text there. The title click sorts by the program's own expression for the column
    // and runs nothing of what the table holds: no statement of its own on the server, no
    // endless query on a file.
    void titleClickRunsNoSqlOfTheCaptionsTable_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("planted");
        // The recursion has no end condition: it yields 1, 2, 3 and so on, and max needs the last
        // of them. If the text reached the sort, the click would not return by itself.
        QTest::newRow("sqlite, an endless query")
            << u"sqlite"_s
            << u"(WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT max(n) FROM r)"_s;
        // Added only where the tests have a PostgreSQL engine to use. If the planted text ran as
        // SQL, its first semicolon would end the sort and the next statement would create the
        // table "planted", which the test looks for after each click.
        if (TestDatabase::engines().contains(u"postgresql"_s))
            QTest::newRow("postgresql, statements of its own")
                << u"postgresql"_s
                << u"MainTable.Id; CREATE TABLE planted (x int); SELECT 1 FROM MainTable ORDER BY MainTable.Id"_s;
    }
    void titleClickRunsNoSqlOfTheCaptionsTable()
    {
        QFETCH(QString, engine);
        QFETCH(QString, planted);
        if (engine == u"postgresql") {
            // Replaces the program made by init with one that is pointed at the server database
            // below.
            m_program = std::make_unique<TempProgram>(false);
            m_server = std::make_unique<TestDatabase>(engine);
            SampleRegister::fill(m_server->db(), 300);
            m_program->useServer(m_server->db().params());
            m_program->settings().set(keys::AutoFilterApply, false);
            // Planted before the window starts, so that the window reads its captions with this
            // text already in them.
            m_server->db().exec(u"UPDATE Captions SET SQL = ? WHERE FieldName = 'ClientName'"_s, {planted});
            m_window = std::make_unique<MainWindow>(m_program->folder);
            QVERIFY(m_window->start());
        } else {
            {
                // Opening the file is enough for the Captions table to be there. The scope closes
                // the connection before startWindow fills the same register and opens its window.
                auto db = Database::openSqlite(m_program->folder.defaultDatabasePath());
                db->exec(u"UPDATE Captions SET SQL = ? WHERE FieldName = 'ClientName'"_s, {planted});
            }
            startWindow();
        }
        MainWindow& w = *m_window;
        Database& db = w.database();
        // Confirms that neither the sample nor the window's start replaced the planted text;
        // without this the clicks might be tested against an ordinary caption.
        QCOMPARE(db.scalar(u"SELECT SQL FROM Captions WHERE FieldName = 'ClientName'"_s).toString(), planted);
        // The column is looked up by field name, because its position in the grid follows from the
        // register's captions.
        const QList<GridColumn> columns = grid()->model()->columns();
        int client = -1;
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i).fieldName == u"ClientName")
                client = i;
        QVERIFY(client > 0);

        QTest::mouseClick(w.modeButton(ModeArchive), Qt::LeftButton);
        QHeaderView* header = grid()->view()->horizontalHeader();
        // Lives to the end of the function, so the 20 seconds cover both clicks and their
        // comparisons together, not each one. An interrupted statement ends with an error, and the
        // comparisons below then fail.
        const Watchdog watchdog(db.sqliteHandle(), std::chrono::seconds(20));
        // Two clicks on the same title: the first sorts ascending, the second flips to descending.
        for (int direction : {1, 2}) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(client) + 5, 5));
            QCOMPARE(w.state().sortColumn, client);
            QCOMPARE(w.state().sortDirection, direction);
            // to_regclass gives NULL for a name that no table has, so true means that the planted
            // CREATE TABLE was not run.
            if (engine == u"postgresql")
                QVERIFY(db.scalar(u"SELECT to_regclass('public.planted') IS NULL"_s).toBool());
            // The rows in the order of the program's own sort by the client's name.
            QList<qint64> expected;
            // Built from the same state the window uses, with its current mode, filters and
            // direction, but with the sort field given as a plain name. The grid must then match
            // it row by row.
            QSqlQuery q = db.query(MainTableQuery::build(w.state(), u"ClientName"_s, db.dialect()));
            while (q.next())
                expected << q.value(u"Id"_s).toLongLong();
            // With only a few rows, two different sorts could agree by chance.
            QVERIFY(expected.size() > 10);
            QCOMPARE(rows(), int(expected.size()));
            for (int r = 0; r < rows(); ++r)
                QCOMPARE(grid()->model()->orderId(r), expected.at(r));
        }
        QVERIFY(scripted().messages.isEmpty());
    }

    // Works through the panel as a user would: marks in the tree, the warning for an empty choice,
    // the clause made by "применить", and sliding in and out. The steps build on each other, since
    // the marks carry over from one to the next.
    void filterPanelNarrowsTheTable()
    {
        MainWindow& w = startWindow();
        FilterPanel* panel = w.mainTable()->filterPanel();
        QTreeWidget* tree = panel->tree();
        QCOMPARE(tree->topLevelItem(0)->text(0), u"Мастер (4)"_s);
        QVERIFY(tree->topLevelItem(1)->text(0).startsWith(u"Тип оборудования ("_s));
        // The tree has to be on the screen, slid in and expanded before the items have rectangles
        // that can be clicked.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        panel->slideIn();
        tree->expandAll();
        auto at = [&](QTreeWidgetItem* item) {
            // Scrolling comes first: the rectangle is in viewport coordinates and moves with the
            // scroll position, and an item out of view would give a point outside the viewport.
            tree->scrollToItem(item);
            return tree->visualItemRect(item).center();
        };
        auto click = [&](QTreeWidgetItem* item) {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at(item));
        };
        auto marked = [](QTreeWidgetItem* item) {
            return item->data(0, Qt::CheckStateRole).toInt() == Qt::Checked;
        };
        auto applyButton = panel->findChild<QPushButton*>(u"filterApply"_s);

        // One click marks or unmarks; a double click changes the mark once; so does the space bar.
        QTreeWidgetItem* firstType = tree->topLevelItem(1)->child(2);
        // Everything is marked to begin with, so one click unmarks. The marks then go: double
        // click on, double click off, click on, space off, and the group's first entry on again.
        click(firstType);
        QVERIFY(!marked(firstType));
        // A double click as the window system sends it: press, release, then (on some systems
        // only) a second press, the double click, and a release.
        auto doubleClick = [&](QTreeWidgetItem* item, bool secondPress) {
            // The first press and release are a full click of their own. The panel must still
            // count the whole sequence as one change, with or without the extra press.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at(item));
            if (secondPress)
                QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, at(item));
            // Sent by hand because QTest::mouseDClick sends a fixed sequence of its own, while
            // this test needs it both with and without the second press.
            QMouseEvent dbl(QEvent::MouseButtonDblClick, at(item), tree->viewport()->mapToGlobal(at(item)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tree->viewport(), &dbl);
            QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at(item));
        };
        doubleClick(firstType, false);
        QVERIFY(marked(firstType));
        doubleClick(firstType, true);
        QVERIFY(!marked(firstType));
        click(firstType);
        QVERIFY(marked(firstType));
        // The space bar acts on the current item, so the item has to be made current first.
        tree->setCurrentItem(firstType);
        QTest::keyClick(tree, Qt::Key_Space);
        QVERIFY(!marked(firstType));
        click(tree->topLevelItem(1)->child(0)); // "Не фильтровать по типу"
        QVERIFY(marked(firstType));

        // Nothing marked among the masters: warned, and nothing changes.
        const int before = rows();
        // The second entry of this group clears all the masters; the entries from the third on are
        // the masters themselves.
        click(tree->topLevelItem(0)->child(1));
        QTest::mouseClick(applyButton, Qt::LeftButton);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages.first().text,
                 u"В фильтре по мастеру должен быть выделен хотя бы один человек!"_s);
        QCOMPARE(rows(), before);
        QVERIFY(w.state().filterClause.isEmpty());

        // One master only.
        QTreeWidgetItem* master = tree->topLevelItem(0)->child(2);
        // All masters were unmarked above and the refused "применить" left them so, which makes
        // this the only one marked.
        click(master);
        QTest::mouseClick(applyButton, Qt::LeftButton);
        // The item carries the master's key in its user role; for key 3 the clause reads
        // "(MasterId in (3))".
        const qint64 id = master->data(0, Qt::UserRole).toLongLong();
        QCOMPARE(w.state().filterClause, u"(MasterId in (%1))"_s.arg(id));
        QCOMPARE(
            rows(),
            count(u"SELECT COUNT(*) FROM MainTable WHERE Status = 1 AND Erased = false AND MasterId = "_s +
                  QString::number(id)));

        // "стандарт" marks everything again but keeps the clause until "применить".
        QTest::mouseClick(panel->findChild<QPushButton*>(u"filterStandard"_s), Qt::LeftButton);
        QCOMPARE(w.state().filterClause, u"(MasterId in (%1))"_s.arg(id));
        // With everything marked the clause becomes empty instead of naming each key.
        QTest::mouseClick(applyButton, Qt::LeftButton);
        QVERIFY(w.state().filterClause.isEmpty());

        // The panel slides in and out.
        panel->slideOut();
        QVERIFY(!panel->isShown());
        w.action(u"actionToggleFilterPanel"_s)->trigger();
        // Compared without waiting, so the panel must be in its final place when the trigger
        // returns.
        QCOMPARE(panel->x(), FilterPanel::ShownLeft);
        QTest::mouseClick(panel->findChild<QPushButton*>(u"filterHide"_s), Qt::LeftButton);
        QCOMPARE(panel->x(), FilterPanel::HiddenLeft);
    }

    // Opens at its fixed size, grows with the grid and the filter panel, and opens next time
    // where and as large as it was left; a place off every screen is not kept.
    void windowGrowsAndOpensWhereItWasLeft()
    {
        // Uses its own local windows, several of them in turn on one folder, because the place and
        // size are handed on from one closed window to the next start.
        auto opening = std::make_unique<MainWindow>(m_program->folder);
        QVERIFY(opening->start());
        const QSize openingSize = opening->size();
        QCOMPARE(openingSize.width(), 756);
        QCOMPARE(opening->minimumSize(), openingSize);
        opening->show();
        QVERIFY(QTest::qWaitForWindowExposed(opening.get()));
        const int panelHeight = opening->mainTable()->filterPanel()->height();
        QCOMPARE(panelHeight, FilterPanel::BaseHeight);
        // Closing asks for confirmation, and a question with no queued answer counts as "нет".
        // Each close in this test therefore needs its own answer beforehand.
        scripted().answers.enqueue(true);
        QVERIFY(opening->close());
        opening.reset();

        MainWindow w(m_program->folder);
        QVERIFY(w.start());
        QCOMPARE(w.size(), openingSize);

        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        // Larger than the opening size but kept inside the screen's usable area. On a screen with
        // 1900 usable pixels the width is the smaller of 1880 and 756 + 200, so 956.
        const QRect wanted(room.left() + 10, room.top() + 20,
                           qMin(room.width() - 20, openingSize.width() + 200),
                           qMin(room.height() - 30, openingSize.height() + 100));
        // Stops here on a screen too low for the window to grow, where the checks below could not
        // hold.
        QVERIFY(wanted.height() > openingSize.height());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Measured after the window is exposed, when the layout has given the widgets their real
        // sizes.
        const QSize gridBefore = w.mainTable()->grid()->size();
        const QSize modeButton = w.modeButton(1)->size();
        w.setGeometry(wanted);
        // The window system may apply a new geometry a little later, so this is retried.
        QTRY_COMPARE(w.geometry(), wanted);
        QTRY_VERIFY(w.mainTable()->grid()->width() > gridBefore.width() &&
                    w.mainTable()->grid()->height() > gridBefore.height());
        // The panel grows by exactly as many pixels as the grid: if the grid goes from 300 to 400,
        // the panel is 100 higher than before.
        QCOMPARE(w.mainTable()->filterPanel()->height(),
                 panelHeight + w.mainTable()->grid()->height() - gridBefore.height());
        QCOMPARE(w.modeButton(1)->size(), modeButton);
        QCOMPARE(w.statusPanel()->geometry().bottom(), w.centralWidget()->height() - 1);

        scripted().answers.enqueue(true);
        QVERIFY(w.close());
        // The third window must take over position and size as they were left, which is why the
        // whole geometry is compared and not just the size.
        MainWindow next(m_program->folder);
        QVERIFY(next.start());
        QCOMPARE(next.geometry(), wanted);
        scripted().answers.enqueue(true);
        QVERIFY(next.close());

        // Left on a screen that is gone: it opens in the middle at its opening size.
        Settings settings = m_program->settings();
        // Only the left edge is changed, so the stored size is still the enlarged one. That makes
        // the next check meaningful: the window must return to its opening size, not just move.
        settings.set(keys::WindowLeft, room.right() + 5000);
        MainWindow moved(m_program->folder);
        QVERIFY(moved.start());
        QCOMPARE(moved.size(), openingSize);
        QVERIFY(room.contains(moved.geometry().center()));
    }

    // A scanner types digits and Enter into whatever has the focus; a person types slower,
    // into the receipt field. Either way the order's mode and month are shown and it is selected.
    void scannedReceiptSelectsItsOrderFromAnyMode_data()
    {
        // The delay is in milliseconds between two keys; with 0 the keys follow each other without
        // the event loop running in between.
        QTest::addColumn<int>("delay");
        QTest::addColumn<bool>("onTheGrid");
        QTest::newRow("scanner on the grid") << 0 << true;
        QTest::newRow("typed after Ctrl+F") << 120 << false;
    }

    void scannedReceiptSelectsItsOrderFromAnyMode()
    {
        QFETCH(int, delay);
        QFETCH(bool, onTheGrid);
        // With the automatic filter on, the archived order is outside the list because of its
        // mode, so the lookup has to change the mode as well as the month and year.
        MainWindow& w = startWindow(300, true); // this month only, in repair
        w.show();
        // Keys are sent to the focus widget, and there is none until the window is active.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto type = [&](const QString& text) {
            for (QChar c : text) {
                // The focus widget is asked for again at each key, because a digit typed on the
                // grid may move the focus to the receipt field and the next one has to follow it.
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
                if (delay > 0)
                    QTest::qWait(delay);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        auto start = [&] {
            if (onTheGrid)
                grid()->view()->setFocus();
            else
                QTest::keySequence(&w, QKeySequence(u"Ctrl+F"_s));
        };
        const qint64 archived = count(u"SELECT MIN(Id) FROM MainTable WHERE Status = 4 AND Erased = false"_s);
        const QDate intake =
            w.database().scalar(u"SELECT GetDate FROM MainTable WHERE Id = ?"_s, {archived}).toDate();
        QVERIFY(grid()->model()->rowOfOrder(archived) < 0);
        // The archived order's receipt carries the key of an order in view, as numbers drift
        // from keys once one intake takes a number of its own.
        const qint64 inView = grid()->model()->orderId(0);
        // The number is first taken from whichever order has it, so that it then belongs to the
        // archived order alone. If the order in view has key 7, receipt 7 now means the archived
        // order: a search by key would wrongly stay on row 0, a search by receipt number finds the
        // archive.
        w.database().exec(u"UPDATE MainTable SET DocNum = NULL WHERE DocNum = ?"_s, {inView});
        w.database().exec(u"UPDATE MainTable SET DocNum = ? WHERE Id = ?"_s, {inView, archived});

        start();
        type(QString::number(inView));
        // The window has to move to the order's own mode, and to the month and year of its intake,
        // for the order to be in the list at all.
        QCOMPARE(w.state().selectionMode, int(ModeArchive));
        QCOMPARE(w.state().monthFilter, intake.month());
        QCOMPARE(w.state().yearFilter, intake.year());
        QCOMPARE(w.statusPanel()->yearLabel()->text(), u"%1 год"_s.arg(intake.year()));
        QVERIFY(w.modeButton(ModeArchive)->isChecked());
        QCOMPARE(grid()->currentOrder(), archived);
        // Being current is not enough; the row must also be scrolled to where the user sees it.
        QVERIFY(grid()->view()->viewport()->rect().intersects(
            grid()->view()->visualRect(grid()->view()->currentIndex())));
        // The field is left empty so that the next scan does not add its digits to this one.
        QVERIFY(w.receiptEdit()->text().isEmpty());
        QVERIFY(scripted().messages.isEmpty());

        // Letters, a number too long for any order, and an unknown one: told, nothing moves.
        const MainState before = w.state();
        const QList<std::pair<QString, QString>> wrong = {
            {u"12ab"_s, u"Номер квитанции состоит только из цифр: \"12ab\" не подходит."_s},
            {u"98765432109876"_s,
             u"Номер квитанции слишком длинный: заказа с таким номером быть не может."_s},
            {u"999999"_s, u"Заказ с номером квитанции 999999 не найден!"_s},
        };
        for (const auto& [typed, message] : wrong) {
            // Cleared for each input, so that exactly one message can be expected from each.
            scripted().clear();
            start();
            type(typed);
            QCOMPARE(scripted().messages.size(), 1);
            QCOMPARE(scripted().messages.first().text, message);
            QCOMPARE(w.state().selectionMode, before.selectionMode);
            QCOMPARE(w.state().monthFilter, before.monthFilter);
            QCOMPARE(grid()->currentOrder(), archived);
        }
    }

    // A receipt of an order deep in a long list that is still being read selects it without
    // reading the rest first: it is the current order at once, and its row becomes current
    // when it arrives. An order the list does not hold switches to its mode as before.
    void receiptDeepInALongListWaitsForNoList()
    {
        MainWindow& w = startWindow(3000);
        QTest::mouseClick(w.modeButton(ModeArchive), Qt::LeftButton);
        const int total = rows();
        const qint64 deepest = grid()->model()->orderId(total - 1);
        const QString receipt =
            w.database().scalar(u"SELECT DocNum FROM MainTable WHERE Id = ?"_s, {deepest}).toString();
        // From here to the retry below nothing runs the event loop, so the model still holds only
        // its first screen.
        w.refreshMainTable();
        QVERIFY(grid()->model()->isFetching());
        w.mainTable()->findReceipt(receipt);
        // Still fetching after the search: findReceipt did not wait for the list to be completed.
        QVERIFY(grid()->model()->isFetching());
        QCOMPARE(w.state().selectionMode, int(ModeArchive));
        QCOMPARE(grid()->currentOrder(), deepest);
        // The order's fields are available too, although its row has not been read into the grid
        // yet.
        QCOMPARE(w.mainTable()->currentOrder().value(u"Id"_s).toLongLong(), deepest);
        // Now the rest may arrive; the row must become current and be the last one, where the
        // order stood before the refresh.
        QTRY_COMPARE(grid()->model()->orderId(grid()->currentRow()), deepest);
        QCOMPARE(grid()->currentRow(), total - 1);

        // Moving away while the rest arrives is the user's choice.
        w.refreshMainTable();
        // This leaves a selection waiting for its row, and the move to row 3 must drop it. The
        // check is repeated after the whole list has been read, when a selection still pending
        // would show itself.
        w.mainTable()->selectOrder(deepest);
        grid()->setCurrentRow(3);
        const qint64 chosen = grid()->model()->orderId(3);
        QCOMPARE(grid()->currentOrder(), chosen);
        QCOMPARE(rows(), total);
        QCOMPARE(grid()->currentOrder(), chosen);

        // An order in repair is not in the archive: its own list is shown.
        const qint64 inRepair = count(u"SELECT MIN(Id) FROM MainTable WHERE Status = 1 AND Erased = false"_s);
        // Refreshed once more so that the search again meets a list that is still being read, this
        // time one that will not hold the order.
        w.refreshMainTable();
        w.mainTable()->findReceipt(
            w.database().scalar(u"SELECT DocNum FROM MainTable WHERE Id = ?"_s, {inRepair}).toString());
        QCOMPARE(w.state().selectionMode, int(ModeInRepair));
        QTRY_COMPARE(grid()->model()->orderId(grid()->currentRow()), inRepair);
    }

    // A second program on the same file takes an order in: this desk lists it within a
    // second, keeping its current order; with a dialog open, only after it closes.
    void otherDesksOrdersShowWithoutARefresh()
    {
        MainWindow& w = startWindow();
        w.show();
        const int before = rows();
        const qint64 current = grid()->model()->orderId(2);
        grid()->setCurrentRow(2);
        // A connection of its own on the same file stands for the second program; the window hears
        // of the change only through the database.
        auto other = Database::openSqlite(m_program->folder.defaultDatabasePath());
        QElapsedTimer sinceCommit;
        // The new order has to fall in the mode the window shows, or the row count would not
        // change.
        other->append(u"MainTable"_s, OrderRow().model(u"KV"_s).values());
        sinceCommit.start();
        // rows() is evaluated again at each retry, so the limit of one second covers noticing the
        // change and reading the list.
        QTRY_COMPARE_WITH_TIMEOUT(rows(), before + 1, 1000);
        qInfo("commit to the refreshed grid: %lld ms", sinceCommit.elapsed());
        QCOMPARE(grid()->currentOrder(), current);

        QDialog dialog(&w);
        dialog.setModal(true);
        // Opened with show and not exec, so that it is modal to the window while the test keeps
        // running.
        dialog.show();
        other->append(u"MainTable"_s, OrderRow().model(u"KV"_s).values());
        // Longer than the second within which the first order had to appear, so an unchanged count
        // means that the refresh was held back.
        QTest::qWait(1200);
        QCOMPARE(rows(), before + 1);
        dialog.close();
        QTRY_COMPARE_WITH_TIMEOUT(rows(), before + 2, 1500);
    }

    void emptyTableShowsThePanelAndGreysOrderCommands()
    {
        // Starts with no orders at all, then adds one and checks that the panel and the commands
        // change over.
        MainWindow& w = startWindow(0);
        w.show();
        QVERIFY(grid()->noRecordsPanel()->isVisible());
        QCOMPARE(record(), u"0 : 0"_s);
        QVERIFY(!w.action(u"actionProperties"_s)->isEnabled());
        QVERIFY(!w.action(u"actionDelete"_s)->isEnabled());
        QVERIFY(w.action(u"actionAddDevice"_s)->isEnabled());
        w.database().append(u"MainTable"_s, OrderRow().model(u"KV"_s).docNum(1).values());
        w.refreshMainTable();
        // Checked without a wait, since the first screen is read within the refresh itself.
        QVERIFY(!grid()->noRecordsPanel()->isVisible());
        QVERIFY(w.action(u"actionProperties"_s)->isEnabled());
        // One order is now selected, but the issue command stays greyed because that order is in
        // repair.
        QVERIFY(!w.action(u"actionIssue"_s)->isEnabled());
    }

    // Every toolbar button is as usable as the menu command it runs, whatever changed the list:
    // the mode, the month or year chosen in the status bar, a title click, the filter panel,
    // an empty list. A greyed button does nothing when clicked.
    void toolBarButtonsFollowTheirCommands()
    {
        MainWindow& w = startWindow();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Goes through the whole toolbar and compares each button's widget with the command it
        // names. A failed check leaves only this lambda; the test is then marked as failed but
        // goes on, and the text in "after" says which step it was.
        auto agree = [&](const char* after) {
            for (QAction* button : w.commandBar()->actions()) {
                if (button->isSeparator())
                    continue;
                // The property holds the name of the command the button runs, so every button that
                // is not a separator must carry it.
                const QString name = button->property("buttonName").toString();
                QAction* command = w.action(name);
                QVERIFY2(command, qPrintable(name));
                // The widget is checked, not its action, because the widget is what the user
                // clicks.
                QWidget* widget = w.commandBar()->widgetForAction(button);
                QVERIFY2(widget->isEnabled() == command->isEnabled(),
                         qPrintable(u"%1 after %2: button %3, command %4"_s.arg(
                             name, QString::fromLatin1(after), widget->isEnabled() ? u"on"_s : u"off"_s,
                             command->isEnabled() ? u"on"_s : u"off"_s)));
            }
        };
        // Uses real clicks on the drop button and on the menu entry, so that the list changes the
        // way it does for a user and not through a triggered action.
        auto chooseFrom = [&](QToolButton* drop, QMenu* menu, int item) {
            QTest::mouseClick(drop, Qt::LeftButton);
            QTRY_VERIFY(menu->isVisible());
            QAction* a = menu->actions().at(item);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            QTRY_VERIFY(!menu->isVisible());
        };
        QHeaderView* header = grid()->view()->horizontalHeader();
        auto clickTitle = [&](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, 5));
        };
        StatusPanel* status = w.statusPanel();
        // The count includes "все года" and the separator, so years - 1 is the last entry, the
        // current year, and entry 2 is the oldest one.
        const int years = status->yearMenu()->actions().size();

        // Each mode goes through the same five changes and ends with all years and all months, so
        // the next mode starts from the full list.
        for (int mode = 1; mode <= 5; ++mode) {
            QTest::mouseClick(w.modeButton(mode), Qt::LeftButton);
            agree("mode");
            chooseFrom(status->yearButton(), status->yearMenu(), years - 1);
            QCOMPARE(w.state().yearFilter, QDate::currentDate().year());
            agree("year");
            chooseFrom(status->monthButton(), status->monthMenu(), 0);
            agree("month");
            clickTitle(1);
            agree("title click");
            chooseFrom(status->yearButton(), status->yearMenu(), 0);
            agree("all years");
        }
        // In repair, "выдать" and the issue receipt are greyed on the toolbar as in the menu.
        QTest::mouseClick(w.modeButton(ModeInRepair), Qt::LeftButton);
        // Entry 0 is all months and entry 1 the separator, so January is entry 2, and month n is
        // entry n + 1.
        chooseFrom(status->monthButton(), status->monthMenu(), 2);
        QCOMPARE(w.state().monthFilter, 1);
        // Gives nullptr for a name that is not on the toolbar. The callers use the result
        // directly, so they may only ask for buttons that are there.
        auto widgetOf = [&](const QString& name) -> QWidget* {
            for (QAction* button : w.commandBar()->actions())
                if (button->property("buttonName").toString() == name)
                    return w.commandBar()->widgetForAction(button);
            return nullptr;
        };
        QVERIFY(!widgetOf(u"actionIssue"_s)->isEnabled());
        QVERIFY(!widgetOf(u"actionDocSending"_s)->isEnabled());
        QSignalSpy issued(w.action(u"actionIssue"_s), &QAction::triggered);
        QTest::mouseClick(widgetOf(u"actionIssue"_s), Qt::LeftButton);
        QCOMPARE(issued.size(), 0);

        // The filter panel's "применить", and a month of a year that has no orders in repair.
        w.mainTable()->filterPanel()->slideIn();
        QTest::mouseClick(w.mainTable()->filterPanel()->findChild<QPushButton*>(u"filterApply"_s),
                          Qt::LeftButton);
        agree("filter");
        // Walks through the months of the oldest year until one has an empty list. The toolbar is
        // checked after each step, the last of them with no order left to work on.
        chooseFrom(status->yearButton(), status->yearMenu(), 2);
        for (int month = 1; month <= 12 && rows() > 0; ++month) {
            chooseFrom(status->monthButton(), status->monthMenu(), month + 1);
            agree("month of the first year");
        }
        // Holds only if the sample leaves at least one month of that year without orders in
        // repair.
        QCOMPARE(rows(), 0);
        QVERIFY(!widgetOf(u"actionProperties"_s)->isEnabled());
        QVERIFY(!widgetOf(u"actionDelete"_s)->isEnabled());
        QVERIFY(widgetOf(u"actionAddDevice"_s)->isEnabled());
    }

    // Enter on a row opens the order as a double click does; Delete runs the delete command
    // with its question, whose "нет" is the default where the deletion is for good.
    void enterAndDeleteOnTheGrid()
    {
        MainWindow& w = startWindow();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The properties dialog itself is tested with the intake; here only that it is asked for.
        disconnect(w.action(u"actionProperties"_s), nullptr, nullptr, nullptr);
        QSignalSpy properties(w.action(u"actionProperties"_s), &QAction::triggered);
        QTableView* view = grid()->view();
        // The click gives the grid the focus as well as the current row; the keys below depend on
        // both.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(2, 1)).center());
        QCOMPARE(grid()->currentRow(), 2);
        const qint64 order = grid()->currentOrder();
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(properties.size(), 1);
        // Qt reports Return and the keypad's Enter as different keys, so each is tried.
        QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(properties.size(), 2);

        auto erased = [&](qint64 id) {
            return count(u"SELECT COUNT(*) FROM MainTable WHERE Id = %1 AND Erased = true"_s.arg(id));
        };
        // No answer is queued, and the scripted question then counts as refused.
        QTest::keyClick(view, Qt::Key_Delete); // answered "нет"
        QCOMPARE(scripted().questions.size(), 1);
        QCOMPARE(scripted().questions.last().text, u"Вы действительно хотите удалить аппарат в корзину?"_s);
        QCOMPARE(erased(order), 0);
        scripted().answers.enqueue(true);
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(erased(order), 1);

        QTest::mouseClick(w.modeButton(ModeBin), Qt::LeftButton);
        QVERIFY(rows() > 0);
        // The click on the mode button was outside the grid, so the focus is given back before the
        // keys are sent.
        view->setFocus();
        w.mainTable()->selectOrder(order);
        QTest::keyClick(view, Qt::Key_Return); // properties are not for the bin
        QCOMPARE(properties.size(), 2);
        // Again unanswered: the question must have "нет" as its default, and the order must still
        // be in the register afterwards.
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(scripted().questions.last().text, u"Вы действительно хотите удалить аппарат из корзины?"_s);
        QCOMPARE(scripted().questions.last().defaultAnswer, DefaultAnswer::No);
        QCOMPARE(count(u"SELECT COUNT(*) FROM MainTable WHERE Id = %1"_s.arg(order)), 1);

        // Over an empty list neither key does anything.
        const int asked = int(scripted().questions.size());
        // Set directly in the state, bypassing the panel, as a quick way to an empty list: no
        // order has the key 0.
        w.state().filterClause = u"(MainTable.Id = 0)"_s;
        w.refreshMainTable();
        QCOMPARE(rows(), 0);
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(properties.size(), 2);
        QCOMPARE(int(scripted().questions.size()), asked);
    }

    // Every title of the grid reads whole at its stored width, with room for the sort mark:
    // the label is measured by the style that draws it.
    void everyTitleReadsWhole()
    {
        {
            auto db = Database::openSqlite(m_program->folder.defaultDatabasePath());
            // Makes every column visible before the window starts, so that the check below covers
            // all captions and not just the usual ones.
            db->exec(u"UPDATE Captions SET Visible = true"_s);
        }
        startWindow(20);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QHeaderView* header = grid()->view()->horizontalHeader();
        QCOMPARE(header->count(), count(u"SELECT COUNT(*) FROM Captions"_s));
        for (int i = 0; i < header->count(); ++i) {
            const QString title = grid()->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            // The option describes the section as the header would when drawing it, with the sort
            // mark switched on. The style then takes the mark and its margins off the section and
            // returns what is left for the text.
            QStyleOptionHeader opt;
            opt.initFrom(header);
            opt.state |= QStyle::State_Horizontal;
            opt.orientation = Qt::Horizontal;
            opt.rect = QRect(0, 0, header->sectionSize(i), header->height());
            opt.text = title;
            opt.sortIndicator = QStyleOptionHeader::SortDown;
            const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, header);
            // A title 70 pixels wide therefore needs a label area of at least 70, which means a
            // section wider than that.
            QVERIFY2(header->fontMetrics().horizontalAdvance(title) <= label.width(),
                     qPrintable(u"%1: %2 wide"_s.arg(title).arg(header->sectionSize(i))));
        }
    }

    // The selected row stays readable whatever colours are configured: a warning colour is
    // kept on it while it reads on the selection, and the selection's text colour gives way to
    // black or white where it does not read either. Windows colour values are BGR.
    void theSelectedRowReadsInAnyColours_data()
    {
        // In these values the lowest byte is red and the highest blue: 0xFF0000 is blue, 0x00FFFF
        // yellow. The last column tells whether the warning colour may stay as the text colour on
        // the given selection.
        QTest::addColumn<int>("selectedBack"); // -1: not set
        QTest::addColumn<int>("noMaster");     // Attention1, -1: not set; -2: the order has a master
        QTest::addColumn<bool>("warningKept");
        QTest::newRow("blue no-master text on the desktop's blue selection") << -1 << 0xFF0000 << false;
        QTest::newRow("yellow selection with the default white text") << 0x00FFFF << -2 << false;
        QTest::newRow("blue no-master text on a yellow selection") << 0x00FFFF << 0xFF0000 << true;
        QTest::newRow("default black no-master text on a yellow selection") << 0x00FFFF << -1 << true;
        QTest::newRow("near-white no-master text on a silver selection") << 0xC0C0C0 << 0xFEFEFE << false;
    }
    void theSelectedRowReadsInAnyColours()
    {
        QFETCH(int, selectedBack);
        QFETCH(int, noMaster);
        QFETCH(bool, warningKept);
        Settings settings = m_program->settings();
        // A value of -1 leaves the setting unwritten, so that the program's default is what gets
        // tested. Both must be stored before the window starts.
        if (selectedBack >= 0)
            settings.set(keys::SelectedBackColor, selectedBack);
        if (noMaster >= 0)
            settings.set(keys::Attention1Color, noMaster);
        MainWindow& w = startWindow(60);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(rows() > 1);
        const qint64 order = grid()->model()->orderId(1);
        // MasterId 0 means no master, which brings in the warning colour; for -2 an existing user
        // is set, so the normal selection text is used. Both attention flags are cleared so that
        // no other warning takes part.
        w.database().exec(
            u"UPDATE MainTable SET MasterId = %1, Attention1 = false, Attention2 = false WHERE Id = %2"_s.arg(
                noMaster == -2 ? u"(SELECT MIN(Id) FROM Users)"_s : u"0"_s, QString::number(order)));
        w.refreshMainTable();
        w.mainTable()->selectOrder(order);
        QTableView* view = grid()->view();
        // The selection is drawn as it is for a grid in use; without the focus a style may take
        // its inactive colours.
        view->setFocus();
        // One pixel is cut off on each side so that grid lines and the focus frame are not counted
        // as text: a cell of 100 by 20 gives an image of 98 by 18.
        const QRect cell =
            view->visualRect(grid()->model()->index(grid()->currentRow(), 2)).adjusted(1, 1, -1, -1);
        const QImage image = view->viewport()->grab(cell).toImage();
        // The background is the colour most pixels have; the ink the one that stands out most.
        QHash<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        // value() gives 0 for a colour that was not counted, so the first colour met replaces this
        // starting value.
        QRgb background = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(background))
                background = it.key();
        // The first colour is taken as it comes, then replaced by anything that contrasts more
        // with the background. The smoothed edges of letters lie between ink and background, so
        // they lose to the ink itself.
        QColor ink;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (!ink.isValid() ||
                ContrastRatio(QColor(it.key()), QColor(background)) > ContrastRatio(ink, QColor(background)))
                ink = QColor(it.key());
        QVERIFY2(ContrastRatio(ink, QColor(background)) >= MinimumContrast,
                 qPrintable(u"%1 on %2"_s.arg(ink.name(), QColor(background).name())));
        if (selectedBack >= 0)
            QCOMPARE(QColor(background), ColorFromWindows(selectedBack));
        // Rows with -2 have no warning colour to look for. For -1 the default, black, is expected.
        if (noMaster != -2) {
            const QColor warning = ColorFromWindows(noMaster >= 0 ? noMaster : 0);
            // A ratio of 1 means equal brightness; anything below 1.5 passes as the warning
            // colour, which leaves room for smoothed text. When the warning must give way, the ink
            // has to differ from it by at least that much.
            QCOMPARE(warningKept, ContrastRatio(ink, warning) < 1.5);
        }
    }

    void aNewOrderIsSelectedAfterTheIntake()
    {
        MainWindow& w = startWindow();
        // Starts from the middle of the list, so the new order cannot be current merely because
        // the selection had stayed there.
        grid()->setCurrentRow(rows() / 2);
        const qint64 before = grid()->currentOrder();
        // The action opens a modal dialog and does not return until it closes. The steps are
        // therefore scheduled first and run inside the dialog's own event loop.
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<AddingDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            // The dialog is moved on by its step number; the model is asked for at step 2 and the
            // client's name at step 3. Each next() has to lead onwards, so a required field must
            // be filled before its step is left.
            while (d->step() < 2)
                d->next();
            QTest::keyClicks(d->findChild<QLineEdit*>(u"modelEdit"_s), u"Vega"_s);
            while (d->step() < 3)
                d->next();
            // QTest::keyClicks turns characters into Latin-1 keys, which works for "Vega" but not
            // for a Cyrillic name.
            test::typeKeys(d->findChild<QLineEdit*>(u"nameEdit"_s), u"Новикова"_s);
            // On past the photo step, which may be skipped.
            while (d->step() < d->lastStep())
                d->next();
            // The dialog is on its last step now, and one more next() completes the intake.
            d->next();
        });
        w.action(u"actionAddDevice"_s)->trigger();
        // The new order has the highest key in the register; the comparison that follows shows
        // that it is not the order selected before.
        const qint64 created = count(u"SELECT MAX(Id) FROM MainTable"_s);
        QVERIFY(created != before);
        QCOMPARE(grid()->currentOrder(), created);
        QCOMPARE(w.mainTable()->currentOrder().value(u"Model"_s).toString(), u"Vega"_s);
    }

    void configuredColoursFromTheStart()
    {
        // The low byte 0xFF is red, 0xC0 green and the high byte 0x00 blue, so the same colour in
        // Qt's order is (0xFF, 0xC0, 0x00).
        m_program->settings().set(keys::BackgroundColor, 0x00C0FF); // Windows' BGR: orange
        startWindow();
        const QColor orange(0xFF, 0xC0, 0x00);
        QCOMPARE(grid()->view()->palette().color(QPalette::Base), orange);
        QCOMPARE(m_window->mainTable()->filterPanel()->tree()->palette().color(QPalette::Base), orange);
    }

    void columnWidthsSurviveARestart()
    {
        startWindow();
        // An odd width, so that finding it again after the restart cannot be mistaken for a
        // standard value.
        grid()->view()->horizontalHeader()->resizeSection(2, 321);
        // The first window is destroyed completely before the second starts, so the width can only
        // come from what was stored.
        m_window.reset();
        m_window = std::make_unique<MainWindow>(m_program->folder);
        QVERIFY(m_window->start());
        QCOMPARE(grid()->view()->columnWidth(2), 321);
    }

    // The grid resizes the column while the mouse moves but writes the width to Captions just
    // once, on release.
    void aDraggedBorderIsStoredOnceWhenTheDragEnds()
    {
        startWindow();
        QHeaderView* header = grid()->view()->horizontalHeader();
        const QString caption = grid()->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString();
        auto stored = [&] {
            return m_window->database()
                .scalar(u"SELECT Width FROM Captions WHERE FieldCaption = ?"_s, {caption})
                .toInt();
        };
        const int before = stored();
        QSignalSpy writes(grid(), &MainGrid::columnResized);
        // The last pixel of the section, where the header takes a press as the start of a resize.
        // With a section at 150 that is 80 wide, this is 229.
        const int border = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
        const int y = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(border, y));
        for (int dx = 5; dx <= 40; dx += 5)
            QTest::mouseMove(header->viewport(), QPoint(border + dx, y));
        // The column must already have followed the mouse, or the missing writes below would prove
        // nothing.
        QVERIFY(header->sectionSize(2) > before);
        QCOMPARE(writes.size(), 0);
        QCOMPARE(stored(), before);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(border + 40, y));
        QCOMPARE(writes.size(), 1);
        QCOMPARE(stored(), header->sectionSize(2));
    }

    void columnChooserReordersTheGrid()
    {
        MainWindow& w = startWindow();
        // Scheduled before the trigger, which does not return until the dialog is closed. Moving
        // the second entry up swaps the first two columns, and apply passes the order on to the
        // grid.
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<VisibleColumnsDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->visibleList()->setCurrentRow(1);
            d->moveUp();
            d->apply();
        });
        w.action(u"actionVisibleColumns"_s)->trigger();
        QCOMPARE(grid()->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 u"Дата приема"_s);
        QCOMPARE(grid()->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), u"№"_s);
    }

    void orderCommandsCheckRightsAndAskFirst()
    {
        MainWindow& w = startWindow(0);
        Database& db = w.database();
        // The values are given by position, in the order of the table's columns.
        const qint64 master =
            db.append(u"Users"_s, {u"Белов"_s, u"Андрей"_s, u"Сергеевич"_s, u""_s, u""_s, 2, 40.0});
        // Returns the new order's key; a masterId of 0 leaves the order without a master.
        auto addOrder = [&](qint64 masterId) {
            return db.append(u"MainTable"_s, OrderRow().masterId(masterId).model(u"KV"_s).values());
        };
        const qint64 unassigned = addOrder(0);
        w.refreshMainTable();
        w.mainTable()->selectOrder(unassigned);

        // No master yet: told so, nothing recorded.
        w.action(u"actionMarkRepaired"_s)->trigger();
        QCOMPARE(scripted().messages.last().text,
                 u"Вы все еще не поставили мастера, ответственного за ремонт данного устройства!"_s);
        QCOMPARE(count(u"SELECT COUNT(*) FROM Repaired"_s), 0);

        // The chief may not delete; the question comes first for the others, and "нет" keeps it.
        w.state().accountType = 3;
        w.action(u"actionDelete"_s)->trigger();
        QCOMPARE(scripted().messages.last().caption, u"Ошибка"_s);
        QVERIFY(scripted().questions.isEmpty());
        w.state().accountType = 2;
        w.action(u"actionDelete"_s)->trigger();
        QCOMPARE(scripted().questions.last().text, u"Вы действительно хотите удалить аппарат в корзину?"_s);
        QCOMPARE(count(u"SELECT COUNT(*) FROM Deleted"_s), 0);
        scripted().answers.enqueue(true);
        w.action(u"actionDelete"_s)->trigger();
        QCOMPARE(count(u"SELECT COUNT(*) FROM MainTable WHERE Erased = true"_s), 1);
        // The order left the list of orders in repair because it is now marked as erased; it is
        // still in the table.
        QCOMPARE(rows(), 0);

        // In the bin the same command deletes for good, and restore brings an order back.
        const qint64 other = addOrder(master);
        w.refreshMainTable();
        w.mainTable()->selectOrder(other);
        scripted().answers.enqueue(true);
        w.action(u"actionDelete"_s)->trigger();
        w.setSelectionMode(ModeBin);
        // Both orders are in the bin now: the one erased above and the one just added.
        QCOMPARE(rows(), 2);
        w.mainTable()->selectOrder(other);
        // Restoring needs no queued answer, so the one queued below is left for the final
        // deletion.
        w.action(u"actionRestore"_s)->trigger();
        QCOMPARE(count(u"SELECT COUNT(*) FROM MainTable WHERE Id = %1 AND Erased = false"_s.arg(other)), 1);
        w.mainTable()->selectOrder(unassigned);
        scripted().answers.enqueue(true);
        w.action(u"actionDelete"_s)->trigger();
        QCOMPARE(scripted().questions.last().text, u"Вы действительно хотите удалить аппарат из корзины?"_s);
        QCOMPARE(scripted().questions.last().defaultAnswer, DefaultAnswer::No);
        // Only the restored order is left. The Deleted table is empty as well: neither the
        // restored order nor the one removed for good may leave an entry there.
        QCOMPARE(count(u"SELECT COUNT(*) FROM MainTable"_s), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM Deleted"_s), 0);
    }

    void refusedCommandsShowTheirMessageAndOpenNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("accountType");
        QTest::addColumn<QString>("caption");
        const QList<std::tuple<const char16_t*, int, const char16_t*>> rows = {
            {u"actionSettings", 2, u"Настройка программы"},
            {u"actionSettings", 3, u"Настройка программы"},
            {u"actionAccounts", 2, u"Политика безопасности"},
            {u"actionAccounts", 3, u"Политика безопасности"},
            {u"actionStaff", 2, u"Работники организации"},
            {u"actionYearReport", 2, u"Отчеты"},
            {u"actionSalary", 2, u"Отчеты"},
            {u"actionDetails", 3, u"Ошибка"},
            {u"actionDelete", 3, u"Ошибка"},
            {u"actionRestore", 3, u"Ошибка"},
            {u"actionMarkRepaired", 3, u"Ошибка"},
            {u"actionIssue", 3, u"Ошибка"},
            {u"actionReturnToRework", 3, u"Ошибка"},
            {u"actionWarrantyReturn", 3, u"Ошибка"},
        };
        // The row name is made from the command and the account type, as in "actionSettings for
        // 2", so a failure shows which pair it was.
        for (const auto& [command, type, caption] : rows)
            QTest::addRow("%s for %d", qPrintable(QString::fromUtf16(command)), type)
                << QString::fromUtf16(command) << type << QString::fromUtf16(caption);
    }
    void refusedCommandsShowTheirMessageAndOpenNothing()
    {
        QFETCH(QString, command);
        QFETCH(int, accountType);
        QFETCH(QString, caption);
        MainWindow& w = startWindow(60);
        w.state().accountType = accountType;
        const int orders = count(u"SELECT COUNT(*) FROM MainTable"_s);
        // A dialog that opens anyway is closed and recorded, so the test fails instead of hanging.
        auto seen = test::onNextModal([](QWidget* dialog) { dialog->close(); });
        QAction* action = w.action(command);
        action->setEnabled(true); // rights are checked by the command, whatever the menus show
        action->trigger();
        // Ends the watch before the result is read, so that it does not act on a dialog belonging
        // to a later step.
        seen->stop = true;
        QVERIFY(!seen->appeared);
        QVERIFY(scripted().questions.isEmpty());
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages.first().caption, caption);
        QVERIFY(scripted().messages.first().warning);
        // Only the beginning is compared, as the rest of the text may differ between commands; the
        // caption is checked in full from the data row.
        QVERIFY(scripted().messages.first().text.startsWith(u"У Вас отсутствуют права"_s));
        QCOMPARE(count(u"SELECT COUNT(*) FROM MainTable"_s), orders);
    }

    void theHintFollowsThePartsList()
    {
        MainWindow& w = startWindow();
        // Parts are shown for orders in mode 2, the repaired ones, so the first order of that list
        // is used.
        QTest::mouseClick(w.modeButton(2), Qt::LeftButton);
        QVERIFY(rows() > 0);
        grid()->setCurrentRow(0);
        const qint64 order = grid()->currentOrder();
        const int parts = count(u"SELECT COUNT(*) FROM Details WHERE HardwareId = %1"_s.arg(order));
        QVERIFY(grid()->hintForRow(0).contains(u"использовано %1 деталей"_s.arg(parts)));
        // The part is written while the dialog is open, and the dialog is then left with reject.
        // The hint must be brought up to date even so: with 2 parts before, it has to say 3
        // afterwards.
        QTimer::singleShot(0, [&w, order] {
            auto* d = qobject_cast<DetailsDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            // What the part entry writes; the dialog is not what is tested here.
            w.database().append(u"Details"_s, {order, u"резистор"_s, 10.0});
            d->reject();
        });
        w.action(u"actionDetails"_s)->trigger();
        QVERIFY(grid()->hintForRow(0).contains(u"использовано %1 деталей"_s.arg(parts + 1)));
    }

    void doubleClickOpensTheOrderAndHintTellsItsStory()
    {
        startWindow();
        // The properties dialog itself is tested with the intake; here only that it is asked for.
        disconnect(m_window->action(u"actionProperties"_s), nullptr, nullptr, nullptr);
        QSignalSpy properties(m_window->action(u"actionProperties"_s), &QAction::triggered);
        QTableView* view = grid()->view();
        const QPoint at = view->visualRect(view->model()->index(0, 2)).center();
        // The first click only selects the row; the double click after it must ask for the
        // properties exactly once.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(properties.size(), 1);
        const QString hint = grid()->hintForRow(0);
        // The hint begins with the order's number, compared here with the key of the same row.
        QVERIFY(hint.startsWith(u"Заказ №%1 от "_s.arg(grid()->model()->orderId(0))));
        QVERIFY(hint.contains(u" ремонт устройство\r"_s));
    }
};

// Supplies the program's entry point. The moc file is included after it because the class with
// Q_OBJECT is defined in this source file and not in a header.
KORVEL_TEST_MAIN(MainTableWindowTest)
#include "MainTableWindowTest.moc"
