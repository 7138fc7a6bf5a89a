#include "data/Database.h"
#include "data/OrderRow.h"
#include "data/Schema.h"
#include "register/CommandAvailability.h"
#include "register/FilterSelection.h"
#include "register/MainTableModel.h"
#include "register/MainTableQuery.h"
#include "register/OrderAttribute.h"
#include "register/OrderHint.h"
#include "register/WarrantyPass.h"
#include "settings/Settings.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include "register/SampleRegister.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <optional>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TestDatabase;

namespace {

// The fixture's dates are laid out around this day: one guarantee ends on it, another the day
// after, and two repairs were finished 7 and 8 days before. Changing it shifts those cases and the
// text the hint test expects.
const QDate today(2026, 12, 15);

// Orders of every kind; names tell what each one is.
struct Register
{
    // Masters, firms, types and the client come first because the orders need their keys, and
    // order() falls back on client when no other is given. The lists the tests expect follow the
    // sequence of the order() calls here.
    explicit Register(const QString& engine) : t(engine)
    {
        Database& db = t.db();
        masterA = db.append(u"Users"_s, {u"Белов"_s, u"Андрей"_s, u"Сергеевич"_s, u""_s, u""_s, 2, 40.0});
        masterB = db.append(u"Users"_s, {u"Орлов"_s, u"Николай"_s, u"Иванович"_s, u""_s, u""_s, 1, 9000.0});
        const qint64 cat = db.append(u"Categories"_s, {u"Импорт"_s});
        sony = db.append(u"Firms"_s, {cat, u"Sony"_s});
        lg = db.append(u"Firms"_s, {cat, u"LG"_s});
        tv = db.append(u"Types"_s, {u"Телевизор"_s});
        oven = db.append(u"Types"_s, {u"Микроволновая печь"_s});
        client = db.append(u"Clients"_s,
                           {u"Иванов И.И."_s, u"ул.Мира 1"_s, u"21-21-21"_s, u"31-31-31"_s, false, false});
        // The second argument is the status: 1 in repair, 2 repaired, 3 issued under guarantee, 4
        // archived. Selection modes 1 to 4 show the same numbers, while mode 5, the bin, goes by
        // Erased instead.
        inRepair = order(masterA, 1, QDate(2026, 12, 1), tv, sony, u"KV-1"_s);
        // Both without a master (0) and urgent, so the colour test can see which of the two rules
        // wins.
        unassigned = order(0, 1, QDate(2026, 11, 20), oven, lg, u"MW-2"_s, true);
        repairedLong = order(masterB, 2, QDate(2026, 11, 2), tv, lg, u"LG-3"_s);
        // Eight days before today is the first wait long enough to be highlighted; repairedShort
        // below sits exactly on seven and is not.
        db.append(u"Repaired"_s, {repairedLong, today.addDays(-8), 700.0, u"пайка"_s});
        repairedShort = order(masterB, 2, QDate(2026, 12, 2), tv, sony, u"KV-4"_s);
        db.append(u"Repaired"_s, {repairedShort, today.addDays(-7), 500.0, u"пайка"_s});
        expired = order(masterA, 3, QDate(2025, 10, 1), tv, sony, u"KV-5"_s);
        // A guarantee that ends today already counts as over, so WarrantyPass sends this order to
        // the archive. The next order is archived but covered until tomorrow, and goes the other
        // way.
        db.append(u"Sended"_s, {expired, QDate(2025, 10, 10), today});
        revived = order(masterA, 4, QDate(2025, 11, 1), oven, sony, u"MW-6"_s);
        db.append(u"Sended"_s, {revived, QDate(2025, 11, 10), today.addDays(1)});
        returned = order(masterA, 3, QDate(2026, 6, 1), tv, lg, u"LG-7"_s);
        // Attention2 marks an order returned under warranty. The warranty list leaves it out
        // although its status is 3.
        db.setField(u"MainTable"_s, returned, u"Attention2"_s, true);
        db.append(u"Sended"_s, {returned, QDate(2026, 6, 10), QDate(2027, 6, 10)});
        binned = order(masterA, 2, QDate(2026, 12, 3), tv, sony, u"KV-8"_s);
        // The status stays 2, so this order tests that an erased one shows up in the bin and no
        // longer among the repaired.
        db.setField(u"MainTable"_s, binned, u"Erased"_s, true);
        // Master 777, type 888, firm 999 and client 999 name no rows. A query that used an inner
        // join to any of these tables would lose the order.
        orphan = order(777, 1, QDate(2026, 12, 4), 888, 999, u"X-9"_s, false, 999);
    }

    qint64 order(qint64 master, int status, const QDate& got, qint64 type, qint64 firm, const QString& model,
                 bool urgent = false, qint64 clientId = -1)
    {
        return t->append(u"MainTable"_s, OrderRow()
                                             .masterId(master)
                                             .clientId(clientId < 0 ? client : clientId)
                                             .status(status)
                                             .getDate(got)
                                             .type(type)
                                             .firm(firm)
                                             .model(model)
                                             .number(u"SN"_s)
                                             .attention1(urgent)
                                             .docNum(++docNum)
                                             .values());
    }

    // Lists the keys the model shows, top to bottom. fetchAll() is needed because on SQLite
    // refresh() reads only the first screen of a long list. Colours are left empty, as only the
    // keys matter here.
    QList<qint64> ids(const MainState& state)
    {
        MainTableModel model;
        model.setColumns(GridColumns::visible(t.db()));
        model.refresh(t.db(), state, {}, today);
        model.fetchAll();
        QList<qint64> list;
        for (int r = 0; r < model.rowCount(); ++r)
            list << model.orderId(r);
        return list;
    }

    TestDatabase t;
    int docNum = 0;
    qint64 masterA = 0, masterB = 0, sony = 0, lg = 0, tv = 0, oven = 0, client = 0;
    qint64 inRepair = 0, unassigned = 0, repairedLong = 0, repairedShort = 0, expired = 0, revived = 0,
           returned = 0, binned = 0, orphan = 0;
};

// A year, month or clause left at its default filters nothing: stateFor(3, 0, 10) takes October of
// any year. Sort column and direction keep MainState's defaults until a test sets them on the
// result.
MainState stateFor(int mode, int year = 0, int month = 0, const QString& clause = {})
{
    MainState s;
    s.selectionMode = mode;
    s.yearFilter = year;
    s.monthFilter = month;
    s.filterClause = clause;
    return s;
}

// What each statement on a SQLite connection cost, read from the engine as it ends.
class StatementCosts
{
public:
    struct Cost
    {
        QString sql;
        int steps = 0; // virtual-machine steps: they grow with every row a statement visits
        // Sort operations; zero when the rows came in order from a table or an index, or when no
        // order was asked for.
        int sorts = 0;
    };

    // SQLite keeps one trace callback per connection, so a second StatementCosts on the same
    // connection would silence the first. Statements that ended earlier are not recorded.
    explicit StatementCosts(const Database& db) : m_handle(db.sqliteHandle())
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_PROFILE, &StatementCosts::ended, this);
    }
    // Has to run while the connection is still open. The empty mask removes the callback, which
    // would otherwise be called with a destroyed object.
    ~StatementCosts() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    // SQLite holds the address of this object. A copy would receive no calls, and its destructor
    // would end the recording of the original.
    StatementCosts(const StatementCosts&) = delete;
    StatementCosts& operator=(const StatementCosts&) = delete;

    // Hands over what was recorded since the last call and leaves an empty list behind.
    QList<Cost> take() { return std::exchange(m_costs, {}); }

private:
    // Static because SQLite calls it as a plain C function; the object comes back as self. For a
    // profile event the third argument is the prepared statement, and its text and counters are
    // copied out here, as it may be gone later. The last 0 in each status call reads a counter
    // without setting it back.
    static int ended(unsigned, void* self, void* statement, void*)
    {
        auto* s = static_cast<sqlite3_stmt*>(statement);
        static_cast<StatementCosts*>(self)->m_costs.append(
            {QString::fromUtf8(sqlite3_sql(s)), sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 0),
             sqlite3_stmt_status(s, SQLITE_STMTSTATUS_SORT, 0)});
        return 0;
    }

    sqlite3* m_handle;
    QList<Cost> m_costs;
};

} // namespace

class MainTableTest : public QObject
{
    Q_OBJECT

    // The clients' connections to the test's database (the server's own workers, such as
    // autovacuum's, are no desk's).
    static int backends(const Database& db)
    {
        return db
            .scalar(u"SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                    u"AND backend_type = 'client backend'"_s)
            .toInt();
    }

    static void addEngines()
    {
        // This helper stands above the slots section, so QtTest does not run it as a test of its
        // own.
        QTest::addColumn<QString>("engine");
        for (const QString& e : TestDatabase::engines())
            QTest::newRow(qPrintable(e)) << e;
    }

private slots:
    void modesAndFiltersSelectTheRightOrders_data() { addEngines(); }
    void modesAndFiltersSelectTheRightOrders()
    {
        QFETCH(QString, engine);
        Register r(engine);
        using L = QList<qint64>;
        // With no sort set the rows come in key order, so each expected list follows the sequence
        // in which the fixture made its orders.
        QCOMPARE(r.ids(stateFor(1)), (L{r.inRepair, r.unassigned, r.orphan}));
        QCOMPARE(r.ids(stateFor(2)), (L{r.repairedLong, r.repairedShort}));
        // The order returned under warranty is hidden from the warranty list.
        QCOMPARE(r.ids(stateFor(3)), (L{r.expired}));
        QCOMPARE(r.ids(stateFor(4)), (L{r.revived}));
        QCOMPARE(r.ids(stateFor(5)), (L{r.binned}));
        QCOMPARE(r.ids(stateFor(1, 2026, 12)), (L{r.inRepair, r.orphan}));
        QCOMPARE(r.ids(stateFor(1, 2026, 11)), (L{r.unassigned}));
        // The fixture has orders from 2025, but with status 3 and 4, so repair mode finds none.
        QCOMPARE(r.ids(stateFor(1, 2025)), L{});
        // A month without a year matches that month in any year; here it finds the order of 1
        // October 2025.
        QCOMPARE(r.ids(stateFor(3, 0, 10)), (L{r.expired}));
        QCOMPARE(r.ids(stateFor(1, 0, 0, u"(MasterId in (%1))"_s.arg(r.masterA))), (L{r.inRepair}));
    }

    void gridQueryListsWhatTheFullQueryLists_data() { addEngines(); }
    void gridQueryListsWhatTheFullQueryLists()
    {
        QFETCH(QString, engine);
        Register r(engine);
        auto ids = [&](const QString& sql) {
            QList<qint64> list;
            QSqlQuery q = r.t->query(sql);
            while (q.next())
                list << q.value(u"Id"_s).toLongLong();
            return list;
        };
        for (int mode = 1; mode <= 5; ++mode) {
            MainState s = stateFor(mode);
            s.sortDirection = 2;
            // Sorting by a column the grid does not show still works.
            const QString sort = u"ClientAddress"_s;
            // Orders of the fixture's one client share an address, so the two queries must agree
            // not only on the sort column but also on how they break ties.
            QCOMPARE(ids(MainTableQuery::buildForGrid(s, sort, r.t->dialect(), {u"Id"_s, u"Model"_s})),
                     ids(MainTableQuery::build(s, sort, r.t->dialect())));
        }
    }

    // The grid's own reading (names joined by the model, the year as a date range) shows
    // what the full query of every column gives, row for row, sorted or not by a name.
    void gridCellsMatchTheFullQuery_data() { addEngines(); }
    void gridCellsMatchTheFullQuery()
    {
        QFETCH(QString, engine);
        Register r(engine);
        Database& db = r.t.db();
        // A surname with empty first name and patronymic, for initials that have nothing to show.
        const qint64 initialsOnly = db.append(u"Users"_s, {u"Пустов"_s, u""_s, u""_s, u""_s, u""_s, 1, 0.0});
        // The last day of 2025 with a firm that does not exist, then the first day of 2026 with an
        // empty model. The two sit on either side of the year boundary and give the device name a
        // missing part and an empty one.
        r.order(initialsOnly, 1, QDate(2025, 12, 31), r.tv, 999, u"NO-FIRM"_s);
        r.order(initialsOnly, 1, QDate(2026, 1, 1), r.oven, r.lg, u""_s);
        // Must come before GridColumns::visible(), so that the grid has every caption's column and
        // each field can be compared.
        db.exec(u"UPDATE Captions SET Visible = true"_s);
        MainTableModel model;
        model.setColumns(GridColumns::visible(db));
        const QList<GridColumn>& columns = model.columns();
        QCOMPARE(columns.size(), Schema::captions().size());
        auto indexOf = [&](const QString& field) {
            for (int i = 0; i < columns.size(); ++i)
                if (columns.at(i).fieldName == field)
                    return i;
            return -1;
        };
        // A date may come as a QDate or as text such as 2026-12-01, so when either side is a QDate
        // both are compared as dates, using the first ten characters of the text. Two missing
        // dates are both invalid and therefore match. For other values a null and an empty text
        // count as different.
        auto same = [](const QVariant& grid, const QVariant& full) {
            if (grid.typeId() == QMetaType::QDate || full.typeId() == QMetaType::QDate)
                return grid.toDate() == QDate::fromString(full.toString().left(10), Qt::ISODate) ||
                       grid.toDate() == full.toDate();
            return grid.toString() == full.toString() && grid.isNull() == full.isNull();
        };
        // The filter panel's clause names MainTable's columns bare.
        const QString firmFilter = u"(Firm in (%1, 999))"_s.arg(r.sony);
        // Five modes, three year settings and eight sort columns make 120 views. Only 2026 also
        // gets the firm filter, which includes 999 so that the orphan order stays in.
        for (int mode = 1; mode <= 5; ++mode)
            for (int year : {0, 2025, 2026})
                for (const QString& sortBy :
                     {u"Id"_s, u"Name"_s, u"MasterName"_s, u"ClientName"_s, u"FirmName"_s, u"ClientHPhone"_s,
                      u"RepairDate"_s, u"Model"_s}) {
                    MainState s = stateFor(mode, year, 0, year == 2026 ? firmFilter : QString());
                    s.sortColumn = indexOf(sortBy);
                    // The rows are read straight after refresh(), without fetchAll(). That works
                    // only while each view of this small fixture fits into FirstScreenRows; a
                    // larger fixture would need the rest fetched first.
                    model.refresh(db, s, {}, today);
                    QSqlQuery full = db.query(MainTableQuery::build(
                        s, GridColumns::sortSqlFor(columns, s.sortColumn), db.dialect()));
                    int row = 0;
                    while (full.next()) {
                        // Checked before orderId(row), so a list that is too short fails here and
                        // is not read past its end. The count after the loop catches one that is
                        // too long.
                        QVERIFY(row < model.rowCount());
                        QCOMPARE(model.orderId(row), full.value(u"Id"_s).toLongLong());
                        for (int c = 0; c < columns.size(); ++c) {
                            const QString field = columns.at(c).fieldName;
                            const QVariant grid = model.index(row, c).data(Qt::EditRole);
                            const QVariant expected = full.value(field);
                            QVERIFY2(same(grid, expected),
                                     qPrintable(u"mode %1, year %2, by %3, order %4, %5: '%6' against '%7'"_s
                                                    .arg(mode)
                                                    .arg(year)
                                                    .arg(sortBy)
                                                    .arg(model.orderId(row))
                                                    .arg(field, grid.toString(), expected.toString())));
                        }
                        ++row;
                    }
                    QCOMPARE(model.rowCount(), row);
                }
        // The names themselves, as the list shows them.
        model.refresh(db, stateFor(1, 2025), {}, today);
        // Of the orders from 2025 only the one of 31 December is in repair.
        QCOMPARE(model.rowCount(), 1);
        // Empty first names still leave the two dots of the initials.
        QCOMPARE(model.index(0, indexOf(u"MasterName"_s)).data().toString(), u"Пустов .."_s);
        // The type and the model are there, but firm 999 is not, and that one missing part leaves
        // the whole device name empty.
        QCOMPARE(model.index(0, indexOf(u"Name"_s)).data().toString(), QString());
        model.refresh(db, stateFor(2), {}, today);
        QCOMPARE(model.index(model.rowOfOrder(r.repairedLong), indexOf(u"MasterName"_s)).data().toString(),
                 u"Орлов Н.И."_s);
        QCOMPARE(model.index(model.rowOfOrder(r.repairedLong), indexOf(u"Name"_s)).data().toString(),
                 u"Телевизор LG LG-3"_s);
    }

    // The year filter takes the first and the last day of the year and nothing around them;
    // a month of it likewise.
    void yearFilterKeepsToTheCalendarYear_data() { addEngines(); }
    void yearFilterKeepsToTheCalendarYear()
    {
        QFETCH(QString, engine);
        Register r(engine);
        const qint64 lastOf2025 = r.order(r.masterA, 1, QDate(2025, 12, 31), r.tv, r.sony, u"A"_s);
        const qint64 firstOf2026 = r.order(r.masterA, 1, QDate(2026, 1, 1), r.tv, r.sony, u"B"_s);
        const qint64 firstOf2027 = r.order(r.masterA, 1, QDate(2027, 1, 1), r.tv, r.sony, u"C"_s);
        using L = QList<qint64>;
        QCOMPARE(r.ids(stateFor(1, 2025)), (L{lastOf2025}));
        QCOMPARE(r.ids(stateFor(1, 2027)), (L{firstOf2027}));
        // The fixture's own orders in repair are from November and December, so January holds just
        // the one added above.
        QCOMPARE(r.ids(stateFor(1, 2026, 1)), (L{firstOf2026}));
        QCOMPARE(r.ids(stateFor(1, 2025, 12)), (L{lastOf2025}));
        // A month of a year from its first day (the fixture's 1 December) to its last.
        const qint64 lastOfNovember = r.order(r.masterA, 1, QDate(2026, 11, 30), r.tv, r.sony, u"D"_s);
        // 30 November lies a day before the month, and 1 January 2027 a day after it; neither may
        // appear.
        QCOMPARE(r.ids(stateFor(1, 2026, 12)), (L{r.inRepair, r.orphan}));
        QCOMPARE(r.ids(stateFor(1, 2026, 11)), (L{r.unassigned, lastOfNovember}));
        // Without a year, December takes in 2025 too. That order comes last because it was added
        // after the fixture's and the list is in key order.
        QCOMPARE(r.ids(stateFor(1, 0, 12)), (L{r.inRepair, r.orphan, lastOf2025}));
    }

    void orphanOrderIsListedWithEmptyNames_data() { addEngines(); }
    void orphanOrderIsListedWithEmptyNames()
    {
        QFETCH(QString, engine);
        Register r(engine);
        MainTableModel model;
        // Attached before the columns are set, so the tester also follows what setColumns() and
        // refresh() signal, and reports a broken model rule as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setColumns(GridColumns::visible(r.t.db()));
        model.refresh(r.t.db(), stateFor(1), {}, today);
        const int row = model.rowOfOrder(r.orphan);
        QVERIFY(row >= 0);
        QStringList texts;
        for (int c = 0; c < model.columnCount(); ++c)
            texts << model.index(row, c).data().toString();
        // Key, intake date and the three names of device, client and master, which are the columns
        // shown by default. The names are empty, even though the order has the model X-9.
        QCOMPARE(texts,
                 (QStringList{QString::number(r.orphan), u"04.12.2026"_s, QString(), QString(), QString()}));
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), u"№"_s);
    }

    void sortingFollowsTheColumnAndDirection_data() { addEngines(); }
    void sortingFollowsTheColumnAndDirection()
    {
        QFETCH(QString, engine);
        Register r(engine);
        MainState s = stateFor(1);
        // sortColumn is an index into the visible columns, counted from 0, so the numbers in this
        // test hold only for the default set of columns.
        s.sortColumn = 1; // intake date
        QCOMPARE(r.ids(s), (QList<qint64>{r.unassigned, r.inRepair, r.orphan}));
        s.sortDirection = 2;
        QCOMPARE(r.ids(s), (QList<qint64>{r.orphan, r.inRepair, r.unassigned}));
        s.sortColumn = 4; // master's name; the order without one sorts first ascending
        s.sortDirection = 1;
        const QList<qint64> byMaster = r.ids(s);
        // Two orders have no master's name, one with master 0 and one with 777. Their order
        // between themselves is left open; only the order of Белов is pinned, at the end.
        QCOMPARE(byMaster.size(), 3);
        QCOMPARE(byMaster.last(), r.inRepair);
    }

    // The builders take the program's own sort expressions only: any other text, as a
    // copy's Captions table could hand them, never reaches the statement, which then sorts
    // by order number.
    void foreignSortTextNeverReachesTheStatement_data() { addEngines(); }
    void foreignSortTextNeverReachesTheStatement()
    {
        QFETCH(QString, engine);
        Register r(engine);
        const Dialect& d = r.t->dialect();
        MainState s = stateFor(1);
        for (const QString& foreign :
             {u"MainTable.Id; CREATE TABLE planted (x int); SELECT 1 FROM MainTable ORDER BY MainTable.Id"_s,
              u"(WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT max(n) FROM r)"_s,
              u"clientname"_s}) {
            for (int direction : {1, 2}) {
                s.sortDirection = direction;
                for (const QString& sql : {MainTableQuery::build(s, foreign, d),
                                           MainTableQuery::buildForGrid(s, foreign, d, {u"ClientName"_s}),
                                           MainTableQuery::buildIds(s, foreign, d)}) {
                    QVERIFY2(!sql.contains(foreign), qPrintable(sql));
                    QVERIFY2(
                        sql.endsWith(u"ORDER BY MainTable.Id "_s + (direction == 1 ? u"ASC"_s : u"DESC"_s)),
                        qPrintable(sql));
                    QList<qint64> listed;
                    QSqlQuery q = r.t->query(sql);
                    while (q.next())
                        listed << q.value(0).toLongLong();
                    QList<qint64> expected{r.inRepair, r.unassigned, r.orphan};
                    if (direction == 2)
                        std::reverse(expected.begin(), expected.end());
                    QCOMPARE(listed, expected);
                }
            }
        }
    }

    // A long list shows its first screen at once and the rest arrives while the window
    // runs, in the query's order, whether the engine reads that order from an index or the
    // order is worked out first (by ranking clients or masters, or from the keys alone).
    // Work that needs the whole list reads the rest itself, and a refresh or a release in
    // the middle leaves nothing half-read or open.
    void longListArrivesWhileTheWindowRuns_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("sortBy");
        QTest::addColumn<int>("direction");
        for (const QString& e : TestDatabase::engines()) {
            QTest::newRow(qPrintable(e + u" intake date descending"_s)) << e << u"GetDate"_s << 2;
            QTest::newRow(qPrintable(e + u" client"_s)) << e << u"ClientName"_s << 1;
            QTest::newRow(qPrintable(e + u" client descending"_s)) << e << u"ClientName"_s << 2;
            QTest::newRow(qPrintable(e + u" master descending"_s)) << e << u"MasterName"_s << 2;
            QTest::newRow(qPrintable(e + u" device"_s)) << e << u"Name"_s << 1;
            QTest::newRow(qPrintable(e + u" device descending"_s)) << e << u"Name"_s << 2;
            QTest::newRow(qPrintable(e + u" model"_s)) << e << u"Model"_s << 1;
        }
    }
    void longListArrivesWhileTheWindowRuns()
    {
        QFETCH(QString, engine);
        QFETCH(QString, sortBy);
        QFETCH(int, direction);
        Register r(engine);
        Database& db = r.t.db();
        // Names that differ only in case or in the dots of Ё, one name for two clients, an
        // empty and a missing name, and a client that does not exist.
        QList<qint64> clients;
        for (const QVariant& name :
             {QVariant(u"Петров П.П."_s), QVariant(u"петров П.П."_s), QVariant(u"Ёлкин"_s),
              QVariant(u"Елкин"_s), QVariant(u"Петров П.П."_s), QVariant(u""_s),
              QVariant(QMetaType::fromType<QString>()), QVariant(u"Lee"_s)})
            clients << db.append(u"Clients"_s, {name, u""_s, u""_s, u""_s, false, false});
        clients << 999999;
        const qint64 unnamedMaster = db.append(
            u"Users"_s, {QVariant(QMetaType::fromType<QString>()), u"Ян"_s, u"Ли"_s, u""_s, u""_s, 1, 0.0});
        const QList<qint64> masters{r.masterA, r.masterB, 0, unnamedMaster};
        // Devices alike but for case and Ё, in the type, the firm or the model; a firm and a
        // type that do not exist, a nameless firm, an empty model and a missing one.
        const QList<qint64> types{r.tv, r.oven, db.append(u"Types"_s, {u"телевизор"_s}), 888};
        const QList<qint64> firms{r.sony, r.lg, db.append(u"Firms"_s, {1, u"sony"_s}),
                                  db.append(u"Firms"_s, {1, QVariant(QMetaType::fromType<QString>())}), 999};
        const QStringList models{u"M-1"_s, u"m-1"_s, u"ёлка"_s, u"елка"_s, u"Елка"_s, u""_s,
                                 u"10"_s,  u"9"_s,   u"Zeta"_s, u"α"_s,    u"M-1 "_s};
        const int added = MainTableModel::FirstScreenRows * 5 + 7;
        db.transaction([&] {
            for (int i = 0; i < added; ++i) {
                const qint64 id =
                    r.order(masters.at(i % masters.size()), 1, today.addDays(-(i % 400)),
                            types.at(i % 7 % types.size()), firms.at(i % 9 % firms.size()),
                            models.at(i % models.size()), false, clients.at(i % clients.size()));
                if (i % 23 == 0)
                    db.setField(u"MainTable"_s, id, u"Model"_s, QVariant(QMetaType::fromType<QString>()));
            }
        });
        db.exec(u"UPDATE Captions SET Visible = true WHERE FieldName = 'Model'"_s);
        MainState s = stateFor(1);
        s.sortDirection = direction;
        const QList<GridColumn> columns = GridColumns::visible(db);
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i).fieldName == sortBy)
                s.sortColumn = i;
        QCOMPARE(columns.at(s.sortColumn).fieldName, sortBy);
        QList<qint64> expected;
        {
            const QString sort = GridColumns::sortSqlFor(columns, s.sortColumn);
            QSqlQuery q = db.query(MainTableQuery::build(s, sort, db.dialect()));
            while (q.next())
                expected << q.value(u"Id"_s).toLongLong();
        }
        const bool onSqlite = engine == u"sqlite";

        MainTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setColumns(columns);
        QSignalSpy finished(&model, &MainTableModel::fetchFinished);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        std::optional<StatementCosts> costs;
        if (onSqlite)
            costs.emplace(db);
        model.refresh(db, s, {}, today);
        QCOMPARE(model.rowCount(), MainTableModel::FirstScreenRows);
        QVERIFY(model.isFetching());
        // On the server the rest comes from a cursor on a connection of the list's own.
        if (!onSqlite)
            QCOMPARE(backends(db), 2);
        QTRY_VERIFY(!model.isFetching());
        // However it is sorted, the engine never sorts the list's wide rows: the first
        // screen would wait for all of them.
        if (costs) {
            const QList<StatementCosts::Cost> run = costs->take();
            QVERIFY(!run.isEmpty());
            for (const StatementCosts::Cost& c : run)
                QVERIFY2(c.sorts == 0 || !c.sql.contains(u"RepairDate"_s), qPrintable(c.sql));
        }
        costs.reset();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!inserted.isEmpty());
        QList<qint64> listed;
        for (int row = 0; row < model.rowCount(); ++row)
            listed << model.orderId(row);
        QCOMPARE(listed, expected);

        // A refresh in the middle starts over, with no row twice.
        model.refresh(db, s, {}, today);
        model.refresh(db, s, {}, today);
        QTRY_VERIFY(!model.isFetching());
        QCOMPARE(model.rowCount(), int(expected.size()));

        // Finding an order not read yet reads the rest of the list.
        model.refresh(db, s, {}, today);
        QCOMPARE(model.rowOfOrder(expected.last()), int(expected.size()) - 1);
        QVERIFY(!model.isFetching());
        QCOMPARE(model.rowCount(), int(expected.size()));
        model.refresh(db, s, {}, today);
        model.fetchAll();
        QCOMPARE(model.rowCount(), int(expected.size()));

        // An order that leaves the list, or is deleted, before its row is read is not listed;
        // the others keep their places.
        model.refresh(db, s, {}, today);
        const qint64 issued = expected.at(expected.size() - 3);
        const qint64 deleted = expected.at(expected.size() - 2);
        db.setField(u"MainTable"_s, issued, u"Status"_s, 3);
        db.exec(u"DELETE FROM MainTable WHERE Id = %1"_s.arg(deleted));
        model.fetchAll();
        listed.clear();
        for (int row = 0; row < model.rowCount(); ++row)
            listed << model.orderId(row);
        // The server's list is the register as it was when it was asked for, as when it was
        // read whole; the next refresh (the other desk's change calls one) shows the change.
        QList<qint64> left = expected;
        if (onSqlite) {
            left.removeOne(issued);
            left.removeOne(deleted);
        }
        QCOMPARE(listed, left);

        // Letting go of the list closes its statement, so the connection can be closed.
        model.refresh(db, s, {}, today);
        model.setColumns({});
        QVERIFY(!model.isFetching());
        if (onSqlite)
            QVERIFY(sqlite3_next_stmt(db.sqliteHandle(), nullptr) == nullptr);
        else // the server ends a connection's process a moment after the client closed it
            QTRY_COMPARE(backends(db), 1);
    }

    // A server that takes no second connection (the register's limit reached) still lists,
    // whole, on the main connection.
    void aServerThatTakesNoSecondConnectionStillLists()
    {
        if (!TestDatabase::engines().contains(u"postgresql"_s))
            QSKIP("KORVEL_TEST_PG is not set");
        Register r(u"postgresql"_s);
        Database& db = r.t.db();
        db.transaction([&] {
            for (int i = 0; i < MainTableModel::FirstScreenRows * 2; ++i)
                r.order(r.masterA, 1, today, r.tv, r.sony, u"M"_s);
        });
        const QList<qint64> expected = r.ids(stateFor(1));
        QVERIFY(expected.size() > MainTableModel::FirstScreenRows);
        const QString name = db.scalar(u"SELECT current_database()"_s).toString();
        // Said from the admin database: the server refuses it for the database a connection is on.
        Database admin(TestDatabase::serverParams());
        admin.open();
        admin.exec(u"ALTER DATABASE \"%1\" ALLOW_CONNECTIONS false"_s.arg(name));
        const auto allow =
            qScopeGuard([&] { admin.exec(u"ALTER DATABASE \"%1\" ALLOW_CONNECTIONS true"_s.arg(name)); });
        MainTableModel model;
        model.setColumns(GridColumns::visible(db));
        model.refresh(db, stateFor(1), {}, today);
        QVERIFY(!model.isFetching());
        QList<qint64> listed;
        for (int row = 0; row < model.rowCount(); ++row)
            listed << model.orderId(row);
        QCOMPARE(listed, expected);
        QTRY_COMPARE(backends(db), 1);
    }

    // A list refreshed inside the program's own transaction shows what it wrote there, on
    // the server too, where the list is otherwise read on a connection of its own.
    void listInsideATransactionShowsItsOwnWrites_data() { addEngines(); }
    void listInsideATransactionShowsItsOwnWrites()
    {
        QFETCH(QString, engine);
        Register r(engine);
        Database& db = r.t.db();
        MainTableModel model;
        model.setColumns(GridColumns::visible(db));
        db.transaction([&] {
            const qint64 added = r.order(r.masterA, 1, today, r.tv, r.sony, u"new"_s);
            model.refresh(db, stateFor(1), {}, today);
            model.fetchAll();
            QVERIFY(model.rowOfOrder(added) >= 0);
        });
    }

    // The rows of a list ordered first are read by their keys, only those still listed; on
    // SQLite without the mode's index, which would be a second lookup per row.
    void rowsAreReadByTheirKeys_data() { addEngines(); }
    void rowsAreReadByTheirKeys()
    {
        QFETCH(QString, engine);
        Register r(engine);
        Database& db = r.t.db();
        // Of the four keys, repairedLong has status 2 and so does not belong to mode 1, and 424242
        // names no order. Only the other two may come back.
        const QString sql =
            MainTableQuery::buildForGridRows(stateFor(1), db.dialect(), {u"Name"_s, u"ClientName"_s},
                                             {r.inRepair, r.repairedLong, r.orphan, 424242});
        // A set, because the rows are fetched by key and may come in any sequence.
        QSet<qint64> read;
        QSqlQuery q = db.query(sql);
        while (q.next())
            read << q.value(u"Id"_s).toLongLong();
        QCOMPARE(read, (QSet<qint64>{r.inRepair, r.orphan}));
        if (engine != u"sqlite")
            return;
        // The fourth column of EXPLAIN QUERY PLAN holds the description, for example SEARCH
        // MainTable USING INTEGER PRIMARY KEY. Only the lines that name MainTable are judged; the
        // other tables may be reached through an index.
        QStringList plan;
        QSqlQuery p = db.query(u"EXPLAIN QUERY PLAN "_s + sql);
        while (p.next())
            plan << p.value(3).toString();
        const QString main = plan.filter(u"MainTable"_s).join(u'\n');
        QVERIFY2(main.contains(u"INTEGER PRIMARY KEY"_s) && !main.contains(u"INDEX"_s),
                 qPrintable(plan.join(u'\n')));
    }

    void colourRulesApplyInOrder_data() { addEngines(); }
    void colourRulesApplyInOrder()
    {
        QFETCH(QString, engine);
        Register r(engine);
        // In this sequence the colours stand for no master, urgent, waiting long and returned
        // under warranty.
        const RowColors colors{Qt::red, Qt::blue, Qt::magenta, Qt::darkGreen};
        MainTableModel model;
        model.setColumns(GridColumns::visible(r.t.db()));
        // Refreshes on each call, because the test changes orders in between and the model shows
        // what it last read. An invalid QColor means that no rule applied.
        auto colorOf = [&](const MainState& s, qint64 id) {
            model.refresh(r.t.db(), s, colors, today);
            return model.index(model.rowOfOrder(id), 2).data(Qt::ForegroundRole).value<QColor>();
        };
        // Urgent without a master: the missing master wins.
        QCOMPARE(colorOf(stateFor(1), r.unassigned), QColor(Qt::red));
        QVERIFY(!colorOf(stateFor(1), r.inRepair).isValid());
        r.t->setField(u"MainTable"_s, r.inRepair, u"Attention1"_s, true);
        QCOMPARE(colorOf(stateFor(1), r.inRepair), QColor(Qt::blue));
        MainState longWait = stateFor(2);
        longWait.longWaitHighlight = true;
        // Repaired on 7 December, eight days before today, which is over the limit; 8 December,
        // seven days before, is not.
        QCOMPARE(colorOf(longWait, r.repairedLong), QColor(Qt::magenta)); // 8 days
        QVERIFY(!colorOf(longWait, r.repairedShort).isValid());           // 7 days
        QVERIFY(!colorOf(stateFor(2), r.repairedLong).isValid());         // highlight off
        // Urgency does not colour in the warranty list; the warranty case colours everywhere.
        r.t->setField(u"MainTable"_s, r.expired, u"Attention1"_s, true);
        QVERIFY(!colorOf(stateFor(3), r.expired).isValid());
        r.t->setField(u"MainTable"_s, r.unassigned, u"Attention2"_s, true);
        // This order is still urgent and without a master, so the result shows the warranty colour
        // beating both of those rules.
        QCOMPARE(colorOf(stateFor(1), r.unassigned), QColor(Qt::darkGreen));
    }

    // The repair date is read per order only where the long-wait colour can apply, or where
    // it is shown or sorted by: elsewhere its subquery would cost as much as the rest of the row.
    void repairDateIsReadOnlyWhereItIsUsed_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("highlight");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("sortSql");
        QTest::addColumn<bool>("reads");
        const QStringList shown{u"Id"_s, u"Name"_s, u"ClientName"_s};
        QTest::newRow("repaired, highlight on") << 2 << true << shown << QString() << true;
        QTest::newRow("repaired, highlight off") << 2 << false << shown << QString() << false;
        QTest::newRow("archive, highlight on") << 4 << true << shown << QString() << false;
        QTest::newRow("in repair, shown")
            << 1 << false << (shown + QStringList{u"RepairDate"_s}) << QString() << true;
        QTest::newRow("archive, sorted by it") << 4 << false << shown << u"RepairDate"_s << true;
    }
    void repairDateIsReadOnlyWhereItIsUsed()
    {
        QFETCH(int, mode);
        QFETCH(bool, highlight);
        QFETCH(QStringList, fields);
        QFETCH(QString, sortSql);
        QFETCH(bool, reads);
        MainState s = stateFor(mode);
        s.longWaitHighlight = highlight;
        const SqliteDialect dialect;
        const QString list = MainTableQuery::buildForGrid(s, sortSql, dialect, fields);
        QCOMPARE(list.contains(u"FROM Repaired"_s), reads);
        const QString byKey = MainTableQuery::buildForGridRows(s, dialect, fields, {1, 2});
        QCOMPARE(byKey.contains(u"FROM Repaired"_s), reads && sortSql.isEmpty());
    }

    void warrantyPassMovesBothWays_data() { addEngines(); }
    void warrantyPassMovesBothWays()
    {
        QFETCH(QString, engine);
        Register r(engine);
        // Has the issued status but no row in Sended. With no guarantee that could end, it must
        // stay where it is.
        const qint64 unissued = r.order(r.masterA, 3, QDate(2026, 1, 1), r.tv, r.sony, u"NO-SENDED"_s);
        // Issued twice: the guarantee of the first issue is over, the second's runs.
        const qint64 twiceIssued = r.order(r.masterA, 3, QDate(2025, 1, 1), r.tv, r.sony, u"TWICE"_s);
        const qint64 twiceArchived = r.order(r.masterA, 4, QDate(2025, 1, 1), r.tv, r.sony, u"TWICE-A"_s);
        for (const qint64 id : {twiceIssued, twiceArchived}) {
            // Taken alone, this row would put the order in the archive. The second one runs until
            // 15 June 2027 and has to decide, both for the order still issued and for the one
            // already archived.
            r.t->append(u"Sended"_s, {id, QDate(2025, 1, 10), QDate(2025, 7, 10)});
            r.t->append(u"Sended"_s, {id, QDate(2026, 1, 10), today.addMonths(6)});
        }
        // A guarantee of an order in repair again moves nothing; one that names no order
        // (a stray row) must not stop the pass.
        const qint64 inRepair = r.order(r.masterA, 1, QDate(2026, 11, 1), r.tv, r.sony, u"AGAIN"_s);
        r.t->append(u"Sended"_s, {inRepair, QDate(2026, 1, 10), today.addMonths(6)});
        // In SQL a comparison with NULL is neither true nor false, and a single NULL in a NOT IN
        // list keeps the whole condition from ever being true, so a row like this can upset a
        // query that otherwise works.
        r.t->append(u"Sended"_s, {QVariant(), QDate(2026, 1, 10), today.addMonths(6)});
        WarrantyPass::run(r.t.db(), today);
        auto status = [&](qint64 id) {
            return r.t->scalar(u"SELECT Status FROM MainTable WHERE Id = %1"_s.arg(id)).toInt();
        };
        QCOMPARE(status(r.expired), 4); // the guarantee ends today
        QCOMPARE(status(r.revived), 3);
        QCOMPARE(status(r.returned), 3);
        QCOMPARE(status(unissued), 3);
        QCOMPARE(status(twiceIssued), 3);
        QCOMPARE(status(twiceArchived), 3);
        QCOMPARE(status(inRepair), 1);
    }

    // After a long pause many guarantees end at once; a revised end can bring many back. Each
    // side is more than one statement's worth, interleaved with orders that stay.
    void warrantyPassMovesMany_data() { addEngines(); }
    void warrantyPassMovesMany()
    {
        QFETCH(QString, engine);
        Register r(engine);
        // Without this first run, the fixture's expired and revived orders would add two to the
        // count checked below.
        WarrantyPass::run(r.t.db(), today); // what the fixture leaves to move
        QList<qint64> ended, revived, stay;
        r.t->transaction([&] {
            for (int i = 0; i < 1800; ++i) {
                // Three kinds in turn, 600 of each. Kind 0 is issued and its guarantee has ended,
                // so it goes to the archive; kind 1 is archived with a running guarantee and comes
                // back; kind 2 is issued with a running guarantee and stays.
                const int kind = i % 3;
                const qint64 id =
                    r.order(r.masterA, kind == 1 ? 4 : 3, QDate(2025, 1, 1), r.tv, r.sony, u"M"_s);
                // Kind 0 ends between today and 39 days ago, so the last day itself is covered, as
                // with i = 0. The others end tomorrow at the earliest; i = 1 ends in two days.
                const QDate end = kind == 0 ? today.addDays(-(i % 40)) : today.addDays(1 + (i % 40));
                r.t->append(u"Sended"_s, {id, QDate(2025, 1, 10), end});
                (kind == 0 ? ended : kind == 1 ? revived : stay) << id;
            }
        });
        // run() returns the number of orders it moved: 600 to the archive and 600 back make 1200.
        // The second run has to find nothing left to do.
        QCOMPARE(WarrantyPass::run(r.t.db(), today), int(ended.size() + revived.size()));
        QCOMPARE(WarrantyPass::run(r.t.db(), today), 0); // settled
        // Collects the distinct statuses of a group, so a single order that went wrong makes the
        // set differ from the expected one.
        auto statusOf = [&](const QList<qint64>& ids) {
            QSet<int> seen;
            QStringList list;
            for (const qint64 id : ids)
                list << QString::number(id);
            QSqlQuery q =
                r.t->query(u"SELECT DISTINCT Status FROM MainTable WHERE Id IN (%1)"_s.arg(list.join(u',')));
            while (q.next())
                seen << q.value(0).toInt();
            return seen;
        };
        QCOMPARE(statusOf(ended), QSet<int>{4});
        QCOMPARE(statusOf(revived), QSet<int>{3});
        QCOMPARE(statusOf(stay), QSet<int>{3});
        // Nothing else moved: the archive holds these and the fixture's own ended guarantee.
        QCOMPARE(r.t->scalar(u"SELECT COUNT(*) FROM MainTable WHERE Status = 4"_s).toInt(), ended.size() + 1);
    }

    // At start the warranty pass and the year menu must not read the archive order by order:
    // what they cost stays the same when the archive grows. The archive itself comes in key
    // order without a sort of its own.
    void startCostDoesNotGrowWithTheArchive()
    {
        TestDatabase t;
        SampleRegister::fill(t.db(), 500);
        const Settings settings(t.dir().filePath(u"k.ini"_s));
        const OrderAttribute attr(t.db(), settings);
        const QDate now = QDate::currentDate();
        WarrantyPass::run(t.db(), now); // whatever the sample left to move

        auto startCosts = [&] {
            StatementCosts costs(t.db());
            WarrantyPass::run(t.db(), now);
            attr.value(QSqlRecord(), OrderSummaryCode::FirstIntakeYear);
            attr.value(QSqlRecord(), OrderSummaryCode::LastIntakeYear);
            QHash<QString, int> steps;
            for (const StatementCosts::Cost& c : costs.take())
                steps[c.sql] += c.steps;
            return steps;
        };
        const QHash<QString, int> small = startCosts();
        QVERIFY(small.size() >= 4);

        constexpr int added = 3000;
        t->transaction([&] {
            for (int i = 0; i < added; ++i) {
                const qint64 id = t->append(
                    u"MainTable"_s, OrderRow().status(4).getDate(now.addYears(-2).addDays(i % 300)).values());
                t->append(u"Sended"_s, {id, now.addYears(-2), now.addYears(-1)});
            }
        });
        const QHash<QString, int> large = startCosts();
        QCOMPARE(large.keys().size(), small.keys().size());
        for (auto it = large.cbegin(); it != large.cend(); ++it)
            QVERIFY2(it.value() - small.value(it.key()) < added,
                     qPrintable(u"%1 steps more for %2 more archived orders: %3"_s
                                    .arg(it.value() - small.value(it.key()))
                                    .arg(added)
                                    .arg(it.key())));

        MainTableModel model;
        model.setColumns(GridColumns::visible(t.db()));
        StatementCosts costs(t.db());
        model.refresh(t.db(), stateFor(ModeArchive), {}, now);
        model.fetchAll();
        QVERIFY(model.rowCount() > added);
        const QList<StatementCosts::Cost> refresh = costs.take();
        QVERIFY(!refresh.isEmpty());
        for (const StatementCosts::Cost& c : refresh)
            QVERIFY2(c.sorts == 0, qPrintable(c.sql));
    }

    void filterClauseIsBuiltFromMarks_data() { addEngines(); }
    void filterClauseIsBuiltFromMarks()
    {
        QFETCH(QString, engine);
        Register r(engine);
        // The items come sorted by text, so the indexes used below are fixed: Белов before Орлов
        // and LG before Sony. All of them start out marked.
        FilterSelection f = FilterSelection::load(r.t.db());
        QCOMPARE(f.branch(FilterSelection::Masters).items.size(), 2);
        QCOMPARE(f.branch(FilterSelection::Masters).items.first().text, u"Белов А.С."_s);
        QCOMPARE(f.branch(FilterSelection::Firms).items.first().text, u"LG"_s);
        int empty = 0;
        // A branch with all its marks adds nothing, so the clause is empty. Starting at 0 shows
        // that clause() itself writes the -1, which means that no branch has lost all its marks.
        QCOMPARE(f.clause(&empty), QString());
        QCOMPARE(empty, -1);
        f.branch(FilterSelection::Firms).items[0].marked = false; // LG off
        QCOMPARE(f.clause(&empty), u"(Firm in (%1))"_s.arg(r.sony));
        f.branch(FilterSelection::Masters).items[1].marked = false; // Орлов off
        // Each branch with some marks off lists the keys still marked, and the parts are joined
        // with "and", masters before firms.
        QCOMPARE(f.clause(&empty), u"(MasterId in (%1)) and (Firm in (%2))"_s.arg(r.masterA).arg(r.sony));
        // Of the three orders in repair only this one has both Белов as master and Sony as firm.
        QCOMPARE(r.ids(stateFor(1, 0, 0, f.clause(&empty))), QList<qint64>{r.inRepair});
        // With no type marked, no order could match. clause() reports this through its argument,
        // which then holds the number of the branch.
        for (FilterItem& item : f.branch(FilterSelection::Types).items)
            item.marked = false;
        f.clause(&empty);
        QCOMPARE(empty, int(FilterSelection::Types));
    }

    void commandsFollowModeAndEmptiness_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QStringList>("off");
        QTest::addColumn<QStringList>("on");
        QTest::newRow("repair") << 1 << false
                                << QStringList{u"actionRestore"_s,        u"actionIssue"_s,
                                               u"actionDocSending"_s,     u"actionDocAttention"_s,
                                               u"actionWarrantyReturn"_s, u"actionRollSending"_s}
                                << QStringList{u"actionMarkRepaired"_s, u"actionDocGetting"_s,
                                               u"actionDelete"_s, u"actionRollGetting"_s, u"actionLabel"_s};
        QTest::newRow("repaired") << 2 << false << QStringList{u"actionMarkRepaired"_s, u"actionDocSending"_s}
                                  << QStringList{u"actionIssue"_s, u"actionDocSuccess"_s,
                                                 u"actionReturnToRework"_s};
        QTest::newRow("warranty") << 3 << false << QStringList{u"actionIssue"_s, u"actionReturnToRework"_s}
                                  << QStringList{u"actionWarrantyReturn"_s, u"actionDocSending"_s};
        QTest::newRow("archive") << 4 << false
                                 << QStringList{u"menuOrderOperations"_s, u"actionWarrantyReturn"_s}
                                 << QStringList{u"actionDelete"_s, u"actionProperties"_s};
        QTest::newRow("bin") << 5 << false
                             << QStringList{u"actionProperties"_s, u"actionDetails"_s, u"actionDocGetting"_s,
                                            u"actionLabel"_s}
                             << QStringList{u"actionDelete"_s, u"actionRestore"_s,
                                            u"actionClientProperties"_s};
        QTest::newRow("empty") << 5 << true
                               << QStringList{u"actionDelete"_s, u"actionRestore"_s,
                                              u"menuClientOperations"_s, u"actionClearMarks"_s,
                                              u"actionDialWork"_s}
                               << QStringList{u"actionFind"_s, u"actionExport"_s, u"actionAddDevice"_s};
    }
    void commandsFollowModeAndEmptiness()
    {
        QFETCH(int, mode);
        QFETCH(bool, empty);
        QFETCH(QStringList, off);
        QFETCH(QStringList, on);
        const QSet<QString> disabled = CommandAvailability::disabled(mode, empty);
        for (const QString& name : off)
            QVERIFY2(disabled.contains(name), qPrintable(name));
        for (const QString& name : on)
            QVERIFY2(!disabled.contains(name), qPrintable(name));
    }

    void hintTellsTheOrdersStory()
    {
        Register r(u"sqlite"_s);
        Settings settings(r.t.dir().filePath(u"k.ini"_s));
        OrderAttribute attr(r.t.db(), settings);
        // The fixture gives this order only its issue. The part for 120 and the repair of 5
        // October are added here because the text has a line for each.
        r.t->append(u"Details"_s, {r.expired, u"TDA"_s, 120.0});
        r.t->append(u"Repaired"_s, {r.expired, QDate(2025, 10, 5), 300.0, u""_s});
        MainState s = stateFor(3);
        // Narrows the warranty list to one order, so the first row of the query is the right one.
        s.filterClause = u"(MainTable.Id = %1)"_s.arg(r.expired);
        QSqlQuery q = r.t->query(MainTableQuery::build(s, {}, r.t->dialect()));
        QVERIFY(q.next());
        // Compared as a whole, so each \r counts. From 10.10.2025 to 15.12.2026 there are 14 whole
        // months and five days, which gives the 14. The end date is the fixture's today.
        const QString expected = u"Заказ №%1 от 01.10.2025:\r\r"
                                 u"Иванов И.И. сдал в ремонт устройство\r"
                                 u"Телевизор Sony KV-5 с заводским номером SN\r"
                                 u"Ответственный за ремонт устройства Белов А.С.\r"
                                 u"\rО клиенте известно, что он проживает по адресу\rул.Мира 1"
                                 u"\rдом.тел.: 21-21-21  раб.тел.: 31-31-31\r\r"
                                 u"05.10.2025 аппарат был отремонтирован и помещен в ожидание.\r"
                                 u"В ходе ремонта было использовано 1 деталей на 120 руб.\r\r"
                                 u"10.10.2025 аппарат был выдан заказчику с гарантией на 14 мес.\r"
                                 u"Дата окончания гарантии - 15.12.2026"_s.arg(r.expired);
        QCOMPARE(OrderHint::build(attr, q.record(), 3), expected);
        // No phones, no list mark, in repair: the text stops after the address.
        r.t->exec(u"UPDATE Clients SET PhoneH = '', PhoneW = NULL, TooBad = true"_s);
        // The record was read before the update, so the new client data can reach the text only if
        // it is asked for again in the database. Passing 1 ends the story before the repair and
        // the issue, although the tables hold both for this order.
        const QString inRepair = OrderHint::build(attr, q.record(), 1);
        // One phone is now an empty text and the other NULL; both count as no phone, and the phone
        // line is left out.
        QVERIFY(inRepair.endsWith(u"по адресу\rул.Мира 1"_s));
        QVERIFY(inRepair.contains(u"(клиент находится в \"черном списке\")\r"_s));
    }
};

KORVEL_TEST_MAIN(MainTableTest)
#include "MainTableTest.moc"
