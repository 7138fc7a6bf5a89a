// Two desks on one register: one is the program's main window, the other a thread with a
// connection of its own. What the other desk commits shows at this one within a second,
// in the main table and in an open reference book, and nothing the user looks at moves: the
// current row, the rows in view and the sort stay. On SQLite the desks share a file; on
// PostgreSQL (KORVEL_TEST_PG) a server. The delay from commit to the refreshed grid is
// printed.

#include "app/MainTableController.h"
#include "app/MainWindow.h"
#include "app/StatusPanel.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "data/Schema.h"
#include "reference/Clients.h"
#include "reference/Firms.h"
#include "register/GridColumns.h"
#include "register/MainTableModel.h"
#include "register/SampleRegister.h"
#include "register/gui/MainGrid.h"
#include "settings/Settings.h"
#include "tests/app/TempProgram.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TempProgram;
using korvel::test::TestDatabase;

namespace {

// The other desk: work done on a connection of its own in a thread of its own, committed
// when this returns.
void atOtherDesk(const ConnectionParams& params, const std::function<void(Database&)>& work)
{
    QString failure;
    QThread* desk = QThread::create([&] {
        try {
            Database db(params);
            db.open();
            work(db);
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
    });
    desk->start();
    desk->wait();
    delete desk;
    if (!failure.isEmpty())
        QFAIL(qPrintable(failure));
}

qint64 newOrder(Database& db, int docNum, int status)
{
    return db.append(u"MainTable"_s,
                     OrderRow().status(status).model(u"KV-%1"_s.arg(docNum)).docNum(docNum).values());
}

// Runs check while the command's modal window is open, then closes it.
template <typename Window> void whileOpen(QAction* command, const std::function<void(Window&)>& check)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        const auto close = qScopeGuard([window] {
            if (window)
                window->reject();
        });
        QVERIFY(window);
        ran = true;
        check(*window);
    });
    command->trigger();
    QVERIFY(ran);
}

} // namespace

class LiveRefreshTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempProgram> m_program;
    std::unique_ptr<TestDatabase> m_server;
    std::unique_ptr<MainWindow> m_window;
    ConnectionParams m_params; // what the other desk opens

    MainWindow& startDesk(const QString& engine)
    {
        m_program = std::make_unique<TempProgram>(engine == u"sqlite");
        if (engine == u"sqlite") {
            m_params.engine = u"sqlite"_s;
            m_params.path = m_program->folder.defaultDatabasePath();
            auto db = Database::openSqlite(m_params.path);
            SampleRegister::fill(*db, 600);
        } else {
            m_server = std::make_unique<TestDatabase>(engine);
            m_params = m_server->db().params();
            SampleRegister::fill(m_server->db(), 600);
            m_program->useServer(m_params);
        }
        m_program->settings().set(keys::AutoFilterApply, false); // every month and year
        m_window = std::make_unique<MainWindow>(m_program->folder);
        if (!m_window->start())
            qFatal("the main window did not start");
        m_window->resize(900, 500);
        m_window->show();
        return *m_window;
    }

    MainGrid* grid() { return m_window->mainTable()->grid(); }

private slots:
    void cleanup()
    {
        m_window.reset();
        m_server.reset();
        m_program.reset();
    }

    void engines_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString& e : TestDatabase::engines())
            QTest::newRow(qPrintable(e)) << e;
    }

    // The archive, sorted by order number from the highest down and scrolled to the middle:
    // the other desk adds an order that sorts to the top and sends one that was in view above
    // the current row to the recycle bin.
    void mainTableFollowsTheOtherDesk_data() { engines_data(); }
    void mainTableFollowsTheOtherDesk()
    {
        QFETCH(QString, engine);
        MainWindow& w = startDesk(engine);
        w.setSelectionMode(ModeArchive);
        const QList<GridColumn>& columns = grid()->model()->columns();
        int byNumber = -1;
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (columns.at(i).fieldName == u"Id")
                byNumber = int(i);
        QVERIFY(byNumber >= 0);
        // A title click sorts by it, the next from the highest down.
        for (int click = 0; click < 2 && (w.state().sortColumn != byNumber || w.state().sortDirection != 2);
             ++click)
            emit grid()->sortRequested(byNumber);
        QCOMPARE(w.state().sortDirection, 2);

        // The other desk's thread is waited for below with this one's events stopped: a list
        // still being read would hold the shared file's read lock against its commit.
        QTRY_VERIFY(!grid()->model()->isFetching());
        QTableView* view = grid()->view();
        const int rows = grid()->model()->rowCount();
        QVERIFY2(rows > 60, qPrintable(QString::number(rows)));
        view->scrollTo(grid()->model()->index(40, 0), QAbstractItemView::PositionAtTop);
        const int topRow = view->rowAt(0);
        grid()->setCurrentRow(topRow + 3);
        const qint64 current = grid()->currentOrder();
        const qint64 top = grid()->topOrder();
        const qint64 gone = grid()->model()->orderId(topRow + 1);
        QVERIFY(top != 0 && current != 0 && gone != 0);

        qint64 added = 0;
        atOtherDesk(m_params, [&](Database& db) {
            db.transaction([&] {
                added = newOrder(db, 999999, ModeArchive);
                db.exec(u"UPDATE MainTable SET Erased = ? WHERE Id = %1"_s.arg(gone), {true});
            });
        });
        QElapsedTimer sinceCommit;
        sinceCommit.start();
        QTRY_VERIFY_WITH_TIMEOUT(grid()->model()->rowOfOrder(added) >= 0, 1000);
        qInfo("%s: commit to the refreshed main grid: %lld ms", qPrintable(engine), sinceCommit.elapsed());
        QTRY_VERIFY(!grid()->model()->isFetching());
        QCOMPARE(grid()->model()->rowCount(), rows); // one came, one went
        QCOMPARE(grid()->model()->rowOfOrder(gone), -1);
        QCOMPARE(grid()->model()->rowOfOrder(added), 0);
        QCOMPARE(grid()->currentOrder(), current);
        QCOMPARE(grid()->topOrder(), top);
        QCOMPARE(w.state().sortColumn, byNumber);
        QCOMPARE(w.state().sortDirection, 2);
        QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), byNumber);
        QCOMPARE(view->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(w.statusPanel()->recordLabel()->text(),
                 u"%1 : %2"_s.arg(grid()->currentRow() + 1).arg(rows));
    }

    // The clients book is open: the other desk's new client is listed within a second, the
    // current client and the rows in view stay; with a client's card open over the book the
    // list waits until the card closes. On the server a change of another table leaves it be.
    void openClientsBookFollowsTheOtherDesk_data() { engines_data(); }
    void openClientsBookFollowsTheOtherDesk()
    {
        QFETCH(QString, engine);
        MainWindow& w = startDesk(engine);
        whileOpen<Clients>(w.action(u"actionClients"_s), [&](Clients& book) {
            auto* view = book.findChild<QTableView*>(u"clientsGrid"_s);
            QAbstractItemModel* model = view->model();
            const int rows = model->rowCount();
            QVERIFY(rows > 20);
            view->setCurrentIndex(model->index(10, 0));
            const QString current = model->index(10, 0).data().toString();
            const QString top = model->index(view->rowAt(0), 0).data().toString();

            // "Аа…" sorts first, above the current client.
            atOtherDesk(m_params, [](Database& db) {
                db.append(u"Clients"_s, {u"Аабаев Аарон"_s, u""_s, u""_s, u""_s, false, false});
            });
            QElapsedTimer sinceCommit;
            sinceCommit.start();
            QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), rows + 1, 1000);
            qInfo("%s: commit to the refreshed clients book: %lld ms", qPrintable(engine),
                  sinceCommit.elapsed());
            QCOMPARE(model->index(0, 0).data().toString(), u"Аабаев Аарон"_s);
            QCOMPARE(view->currentIndex().data().toString(), current);
            QCOMPARE(model->index(view->rowAt(0), 0).data().toString(), top);

            if (engine == u"postgresql") {
                QSignalSpy reread(model, &QAbstractItemModel::rowsRemoved);
                atOtherDesk(m_params, [](Database& db) { db.append(u"Types"_s, {u"Паяльник"_s}); });
                QTest::qWait(1200);
                QCOMPARE(reread.size(), 0);
            }

            QDialog card(&book);
            card.setModal(true);
            card.show();
            QTRY_COMPARE(QApplication::activeModalWidget(), &card);
            atOtherDesk(m_params, [](Database& db) {
                db.append(u"Clients"_s, {u"Аабаева Ада"_s, u""_s, u""_s, u""_s, false, false});
            });
            QTest::qWait(1200);
            QCOMPARE(model->rowCount(), rows + 1);
            card.close();
            QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), rows + 2, 1500);
            QCOMPARE(view->currentIndex().data().toString(), current);
        });
        // The main window, waiting behind the book, reads its table once the book is gone.
        QTRY_VERIFY_WITH_TIMEOUT(w.isEnabled(), 1000);
    }

    // The firms book with a category opened: another desk's new firm in it shows there, the
    // category stays open and the current firm current.
    void openFirmsBookKeepsItsOpenCategory_data() { engines_data(); }
    void openFirmsBookKeepsItsOpenCategory()
    {
        QFETCH(QString, engine);
        MainWindow& w = startDesk(engine);
        whileOpen<Firms>(w.action(u"actionFirms"_s), [&](Firms& book) {
            auto* tree = book.findChild<QTreeWidget*>(u"firmsTree"_s);
            QTreeWidgetItem* category = nullptr;
            for (int i = 0; i < tree->topLevelItemCount() && !category; ++i)
                if (tree->topLevelItem(i)->text(1).toInt() > 1)
                    category = tree->topLevelItem(i);
            QVERIFY(category);
            const QString categoryName = category->text(0);
            tree->expandItem(category);
            const int firms = category->childCount();
            tree->setCurrentItem(category->child(1));
            const QString current = category->child(1)->text(0);
            const qint64 categoryId = category->data(0, Qt::UserRole).toLongLong();

            atOtherDesk(m_params, [&](Database& db) { db.append(u"Firms"_s, {categoryId, u"Аалто"_s}); });
            QTRY_VERIFY_WITH_TIMEOUT(
                tree->topLevelItemCount() > 0 &&
                    tree->findItems(u"Аалто"_s, Qt::MatchExactly | Qt::MatchRecursive).size() == 1,
                1000);
            const QList<QTreeWidgetItem*> again = tree->findItems(categoryName, Qt::MatchExactly);
            QCOMPARE(again.size(), 1);
            QVERIFY(again.first()->isExpanded());
            QCOMPARE(again.first()->childCount(), firms + 1);
            QCOMPARE(tree->currentItem()->text(0), current);
            QCOMPARE(tree->currentItem()->parent(), again.first());
        });
    }

    // The other books in a tree: types and prices, masters, accounts.
    void otherOpenBooksFollowTheOtherDesk_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("shown");
        for (const QString& e : TestDatabase::engines()) {
            QTest::addRow("%s: types", qPrintable(e))
                << e << u"actionTypes"_s << u"Types"_s << QVariantList{u"Аэрогриль"_s} << u"Аэрогриль"_s;
            QTest::addRow("%s: masters", qPrintable(e))
                << e << u"actionStaff"_s << u"Users"_s
                << QVariantList{u"Аалтонен"_s, u"Ааро"_s, u"Ааронович"_s, u""_s, u""_s, 1, 0.0}
                << u"Аалтонен"_s;
            QTest::addRow("%s: accounts", qPrintable(e))
                << e << u"actionAccounts"_s << u"Passwords"_s << QVariantList{u"приемщица"_s, u""_s, 2}
                << u"приемщица"_s;
        }
    }
    void otherOpenBooksFollowTheOtherDesk()
    {
        QFETCH(QString, engine);
        QFETCH(QString, command);
        QFETCH(QString, table);
        QFETCH(QVariantList, values);
        QFETCH(QString, shown);
        MainWindow& w = startDesk(engine);
        whileOpen<QDialog>(w.action(command), [&](QDialog& book) {
            auto* tree = book.findChild<QTreeWidget*>();
            QVERIFY(tree && tree->topLevelItemCount() > 1);
            tree->setCurrentItem(tree->topLevelItem(1));
            const QString current = tree->currentItem()->text(0);
            const auto lines = [&] {
                return tree->findItems(shown, Qt::MatchContains | Qt::MatchRecursive).size();
            };
            QCOMPARE(lines(), 0);
            atOtherDesk(m_params, [&](Database& db) { db.append(table, values); });
            QTRY_COMPARE_WITH_TIMEOUT(lines(), 1, 1000);
            QCOMPARE(tree->currentItem()->text(0), current);
        });
    }

    // A type being renamed in place: the list waits for the edit to end.
    void anEditInPlaceIsNotDisturbed_data() { engines_data(); }
    void anEditInPlaceIsNotDisturbed()
    {
        QFETCH(QString, engine);
        MainWindow& w = startDesk(engine);
        whileOpen<QDialog>(w.action(u"actionTypes"_s), [&](QDialog& book) {
            auto* tree = book.findChild<QTreeWidget*>(u"pricesGrid"_s);
            const int types = tree->topLevelItemCount();
            tree->setCurrentItem(tree->topLevelItem(0));
            tree->editItem(tree->topLevelItem(0), 0);
            const QPointer<QLineEdit> editor = tree->viewport()->findChild<QLineEdit*>();
            QVERIFY(editor);
            editor->setText(u"Телевизор цветной"_s);
            atOtherDesk(m_params, [](Database& db) { db.append(u"Types"_s, {u"Аэрогриль"_s}); });
            QTest::qWait(1200);
            QCOMPARE(tree->topLevelItemCount(), types);
            QVERIFY(editor && editor->isVisible());
            QCOMPARE(editor->text(), u"Телевизор цветной"_s);
            tree->closePersistentEditor(tree->topLevelItem(0)); // the edit is dropped
            QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItemCount(), types + 1, 1500);
        });
    }
};

KORVEL_TEST_MAIN(LiveRefreshTest)
#include "LiveRefreshTest.moc"
