/*
 * Checks the order operations and the dialogs that drive them against a test database: repair,
 * issue, warranty return, the bin and the parts list. A test typically builds a Shop, which fills
 * its own TestDatabase with reference rows, adds orders in a chosen status, runs OrderOperations
 * or a dialog on them and then compares tables, labels or messages. Operations on a single order
 * take a RowGuard from readState(), so the moment at which that guard was read decides whether
 * they may write. Dialog tests answer and inspect message boxes through the shared scripted()
 * object, which init() clears first. Tests of the database operations run once per engine from
 * TestDatabase::engines(), while the dialog tests use Shop's sqlite default.
 */
#include "data/Database.h"
#include "data/OrderRow.h"
#include "register/MainTableQuery.h"
#include "register/operations/DetailsDialog.h"
#include "register/operations/MarkRepairedDialog.h"
#include "register/operations/OrderOperations.h"
#include "register/operations/SendingDialog.h"
#include "settings/Settings.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;
using korvel::test::TestDatabase;

namespace {

// The fixture for one test: a database with one category, firm, type, price and client, plus
// helpers that add orders and read the tables back. The ids kept here are the foreign keys order()
// writes into each new order.
struct Shop
{
    explicit Shop(const QString& engine = u"sqlite"_s)
        : t(engine), settings(t.dir().filePath(u"korvel2.ini"_s))
    {
        // Rows go in by dependency, because the firm and the price need the id that append()
        // returned for the category, and the price needs the type's id as well.
        const qint64 cat = t->append(u"Categories"_s, {u"Импорт"_s});
        firm = t->append(u"Firms"_s, {cat, u"Sony"_s});
        type = t->append(u"Types"_s, {u"Телевизор"_s});
        // This 450.5 is the price MarkRepairedDialog is expected to propose as "450,5" for an
        // order of this type and firm.
        t->append(u"Prices"_s, {type, cat, 450.5});
        client = t->append(u"Clients"_s, {u"Иванов"_s, u""_s, u""_s, u""_s, false, false});
    }

    // Inserts an order directly in the given status, bypassing OrderOperations. Only the MainTable
    // row is written: a test that needs Repaired, Sended, Details or Deleted rows to match the
    // status must append them itself. warrantyCase goes to the Attention2 column.
    qint64 order(int status, const QDate& got = QDate(2026, 12, 1), bool warrantyCase = false)
    {
        return t->append(u"MainTable"_s, OrderRow()
                                             .masterId(1)
                                             .clientId(client)
                                             .status(status)
                                             .getDate(got)
                                             .type(type)
                                             .firm(firm)
                                             .model(u"KV"_s)
                                             .number(u"1"_s)
                                             .complection(u"пульт"_s)
                                             .diagnose(u"не включается"_s)
                                             .attention2(warrantyCase)
                                             .docNum(++docNum)
                                             .values());
    }

    QSqlRecord row(qint64 id)
    {
        // A new query stands before its first row, so next() has to run before record() can carry
        // the order's values. The result is the input the repair and issue dialogs are built from.
        QSqlQuery q = t->query(MainTableQuery::forOrder(id));
        q.next();
        return q.record();
    }

    // Reads a single number, which need not be a count: statusOf() and the MIN(HardwareId) check
    // pass through here too.
    int count(const QString& sql) { return t->scalar(sql).toInt(); }
    // Every order's life state and every record kept about orders.
    QStringList snapshot()
    {
        QStringList rows;
        // The fixed ORDER BY makes two snapshots of unchanged tables equal as lists, so a plain
        // comparison shows whether anything was written.
        for (const QString& sql :
             {u"SELECT Id, Status, Erased, Attention2 FROM MainTable ORDER BY Id"_s,
              u"SELECT HardwareId, Price FROM Repaired ORDER BY Id"_s,
              u"SELECT HardwareId FROM Sended ORDER BY Id"_s, u"SELECT HardwareId FROM Details ORDER BY Id"_s,
              u"SELECT HardwareId FROM Deleted ORDER BY Id"_s}) {
            QSqlQuery q = t->query(sql);
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < q.record().count(); ++i)
                    values << q.value(i).toString();
                rows << values.join(u' ');
            }
            // The separator marks where a table ends. Without it a lone order id 1 in Sended and
            // the same id in Details would both read "1"; with it they give "1", "--", "--" and
            // "--", "1", "--".
            rows << u"--"_s;
        }
        return rows;
    }
    int statusOf(qint64 id) { return count(u"SELECT Status FROM MainTable WHERE Id = %1"_s.arg(id)); }

    // Must stay declared before settings: members are initialized in declaration order, and the
    // settings path is built from t.dir().
    TestDatabase t;
    Settings settings;
    qint64 firm = 0, type = 0, client = 0;
    // Incremented before use, so the first order gets document number 1 and each later one in the
    // same Shop a different number.
    int docNum = 0;
};

// A status operation and the state of the order it acts from.
struct Operation
{
    // The starting status also decides which related rows the test adds: from 2 a Repaired row,
    // from 3 a Sended row too.
    int status;
    bool erased;
    // Returns true when the operation went through and false when it was refused.
    std::function<bool(OrderOperations&, const RowGuard&)> run;
};

// The table of operations checked for concurrent changes. A new entry is picked up by the data
// function through keys(), so it needs only a name, the state it may start from and a call that
// reports success as a bool. returnUnderWarranty() returns the id of a new order, hence its
// comparison with 0.
const QMap<QString, Operation>& operations()
{
    static const QMap<QString, Operation> list = {
        {u"mark repaired"_s,
         {1, false,
          [](OrderOperations& ops, const RowGuard& asked) {
              return ops.markRepaired(asked, QDate(2026, 12, 3), Money::fromKopecks(10000), u""_s);
          }}},
        {u"issue"_s,
         {2, false,
          [](OrderOperations& ops, const RowGuard& asked) {
              return ops.issue(asked, QDate(2026, 12, 5), QDate(2027, 6, 5));
          }}},
        {u"rework"_s,
         {2, false, [](OrderOperations& ops, const RowGuard& asked) { return ops.returnToRework(asked); }}},
        {u"warranty return"_s,
         {3, false,
          [](OrderOperations& ops, const RowGuard& asked) { return ops.returnUnderWarranty(asked) != 0; }}},
        {u"delete to the bin"_s,
         {1, false, [](OrderOperations& ops, const RowGuard& asked) { return ops.deleteToBin(asked, 15); }}},
        {u"restore"_s,
         {4, true, [](OrderOperations& ops, const RowGuard& asked) { return ops.restoreFromBin(asked); }}},
        {u"delete for good"_s,
         {4, true, [](OrderOperations& ops, const RowGuard& asked) { return ops.deleteForGood(asked); }}},
    };
    return list;
}

// One row per database engine. The column name must stay "engine", since QFETCH looks the value up
// by the name of the variable it declares.
void addEngines()
{
    QTest::addColumn<QString>("engine");
    for (const QString& e : TestDatabase::engines())
        QTest::newRow(qPrintable(e)) << e;
}

// Finds a descendant widget by its object name, for widgets the test reaches without an accessor.
// findChild() returns null when the name or the type doesn't match, so renaming an object in a
// dialog breaks the tests that use it here.
template <typename T> T* child(QWidget* w, const char16_t* name)
{
    return w->findChild<T*>(QString::fromUtf16(name));
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name with
// _data appended, so the two must be renamed together.
class OperationsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. The scripted() object
    // outlives a single test, so leftover messages would upset checks such as messages.size()
    // being 1, and a leftover answer could be given to the wrong question.
    void init() { scripted().clear(); }

    void binKeepsItsCapacity_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("deletes");
        QTest::addColumn<int>("kept");
        for (const QString& e : TestDatabase::engines()) {
            // One delete past the limit: 16 orders go in, 15 stay and the oldest is purged.
            QTest::addRow("%s 15 of 16", qPrintable(e)) << e << 15 << 16 << 15;
            // With a capacity of 0 an order is removed for good as soon as it is deleted.
            QTest::addRow("%s none kept", qPrintable(e)) << e << 0 << 2 << 0;
            // Here 51 doesn't act as a limit: all 60 deleted orders are expected to stay.
            QTest::addRow("%s 51 keeps all", qPrintable(e)) << e << 51 << 60 << 60;
        }
    }
    void binKeepsItsCapacity()
    {
        QFETCH(QString, engine);
        QFETCH(int, capacity);
        QFETCH(int, deletes);
        QFETCH(int, kept);
        Shop s(engine);
        QList<qint64> ids;
        for (int i = 0; i < deletes; ++i) {
            // Each order gets a part and a repair record so that the counts below show whether a
            // purge takes the dependent rows along with the order.
            ids << s.order(4);
            s.t->append(u"Details"_s, {ids.last(), u"деталь"_s, 10.0});
            s.t->append(u"Repaired"_s, {ids.last(), QDate(2026, 12, 2), 100.0, u""_s});
        }
        OrderOperations ops(s.t.db());
        for (qint64 id : ids)
            QVERIFY(ops.deleteToBin(ops.readState(id), capacity));
        // The five counts must agree: a kept order has its queue entry, its Erased flag and its
        // dependent rows, and a purged one leaves nothing in any of these tables.
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM Deleted"_s), kept);
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM MainTable WHERE Erased = true"_s), kept);
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM MainTable"_s), kept);
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM Details"_s), kept);
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM Repaired"_s), kept);
        // The oldest survivor is found by index: with 16 deletes and 15 kept it is ids.at(1), the
        // second order. With nothing kept the index would run past the end of the list, hence the
        // condition.
        if (kept > 0) // the newest ones stay
            QCOMPARE(s.count(u"SELECT MIN(HardwareId) FROM Deleted"_s), int(ids.at(deletes - kept)));
    }

    void restoredOrderSurvivesLaterPurges_data() { addEngines(); }
    void restoredOrderSurvivesLaterPurges()
    {
        QFETCH(QString, engine);
        Shop s(engine);
        OrderOperations ops(s.t.db());
        const qint64 first = s.order(2);
        // The order goes through the bin and back before any other is deleted. Had its queue entry
        // stayed, it would be the oldest one and the first that later purges pick.
        QVERIFY(ops.deleteToBin(ops.readState(first), 2));
        QVERIFY(ops.restoreFromBin(ops.readState(first)));
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM Deleted"_s), 0);
        // Four deletes at a capacity of 2 force purges, which must pass over the restored order.
        for (int i = 0; i < 4; ++i)
            QVERIFY(ops.deleteToBin(ops.readState(s.order(1)), 2));
        QCOMPARE(
            s.count(u"SELECT COUNT(*) FROM MainTable WHERE Id = %1 AND Erased = false AND Status = 2"_s.arg(
                first)),
            1);
        // Emptying the bin removes the orders still in it, which leaves the restored one alone in
        // the table.
        ops.emptyBin();
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM MainTable"_s), 1);
    }

    void reworkAndWarrantyReturn_data() { addEngines(); }
    void reworkAndWarrantyReturn()
    {
        QFETCH(QString, engine);
        Shop s(engine);
        OrderOperations ops(s.t.db());
        const qint64 repaired = s.order(2);
        s.t->append(u"Repaired"_s, {repaired, QDate(2026, 12, 3), 100.0, u""_s});
        // Rework takes the order from status 2 back to 1 and drops its repair record, so that it
        // can be marked repaired again.
        QVERIFY(ops.returnToRework(ops.readState(repaired)));
        QCOMPARE(s.statusOf(repaired), 1);
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM Repaired"_s), 0);

        // The intake date differs from order()'s default, so finding it on the new order proves
        // that it was copied from the issued one.
        const qint64 issued = s.order(3, QDate(2025, 5, 6));
        const qint64 fresh = ops.returnUnderWarranty(ops.readState(issued));
        // A return under warranty doesn't reopen the issued order but adds a new one in status 1,
        // and 0 would mean refusal. The new order keeps the intake date, model and client, starts
        // without a document number or memo, and is flagged in Attention2.
        QVERIFY(fresh != 0);
        QSqlQuery q =
            s.t->query(u"SELECT Status, GetDate, DocNum, MemoField, Attention2, Model, ClientId FROM "
                       u"MainTable WHERE Id = %1"_s.arg(fresh));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toDate(), QDate(2025, 5, 6));
        QVERIFY(q.value(2).isNull());
        QVERIFY(q.value(3).isNull());
        QCOMPARE(q.value(4).toBool(), true);
        QCOMPARE(q.value(5).toString(), u"KV"_s);
        QCOMPARE(q.value(6).toLongLong(), s.client);
        // The issued order keeps status 3 and only gains the Attention2 flag.
        QCOMPARE(s.statusOf(issued), 3);
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM MainTable WHERE Id = %1 AND Attention2 = true"_s.arg(issued)),
                 1);
    }

    // Desk A reads the order, desk B runs the same operation on it, then A runs it from what
    // it read: A writes nothing. With nobody else's change A's own operation goes through.
    void operationsWriteOnlyFromTheStateAskedOn_data()
    {
        // Each engine gets 14 rows: seven operations, each with and without a change by the other
        // desk.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("meanwhile");
        for (const QString& e : TestDatabase::engines())
            for (const QString& op : operations().keys())
                for (bool meanwhile : {false, true})
                    QTest::addRow("%s %s%s", qPrintable(e), qPrintable(op), meanwhile ? " twice" : "")
                        << e << op << meanwhile;
    }
    void operationsWriteOnlyFromTheStateAskedOn()
    {
        QFETCH(QString, engine);
        QFETCH(QString, operation);
        QFETCH(bool, meanwhile);
        // operator[] on a const QMap returns a value, and binding it to a const reference keeps
        // that copy alive until the test ends.
        const Operation& op = operations()[operation];
        Shop s(engine);
        const qint64 id = s.order(op.status);
        s.t->append(u"Details"_s, {id, u"деталь"_s, 10.0});
        // Gives the order the related rows that go with its status: 1 gets only the part above, 2
        // also a repair, 3 and 4 also an issue record.
        if (op.status >= 2)
            s.t->append(u"Repaired"_s, {id, QDate(2026, 12, 2), 100.0, u""_s});
        if (op.status >= 3)
            s.t->append(u"Sended"_s, {id, QDate(2026, 12, 3), QDate(2099, 12, 3)});
        // Being in the bin takes both marks, the Erased flag on the order and its entry in the
        // Deleted queue.
        if (op.erased) {
            s.t->exec(u"UPDATE MainTable SET Erased = true WHERE Id = %1"_s.arg(id));
            s.t->append(u"Deleted"_s, {id});
        }
        OrderOperations desk(s.t.db());
        // Has to be read before the other desk acts, since the stale guard is the whole point of
        // the "twice" rows.
        const RowGuard asked = desk.readState(id);
        if (meanwhile) {
            // The second desk works through its own database handle and reads a fresh guard, so
            // its run must succeed. The handle is declared before the operations that use it and
            // is therefore destroyed after them.
            const auto deskB = s.t.secondDesk();
            OrderOperations other(*deskB);
            QVERIFY(op.run(other, other.readState(id)));
        }
        // Taken after the other desk's write, so any difference later comes from this desk alone.
        const QStringList before = s.snapshot();
        const bool done = op.run(desk, asked);
        // The return value and the tables are checked separately: a refused operation must report
        // false and also leave every table in the snapshot as it was.
        QCOMPARE(done, !meanwhile);
        if (meanwhile)
            QCOMPARE(s.snapshot(), before);
        else
            QVERIFY(s.snapshot() != before);
    }

    // The purge takes an order only while it is in the bin: a queue entry left for an order
    // that is not (restored by a write that kept its entry) goes, the order stays.
    void purgeKeepsAnOrderOutOfTheBin_data() { addEngines(); }
    void purgeKeepsAnOrderOutOfTheBin()
    {
        QFETCH(QString, engine);
        Shop s(engine);
        // Builds the mismatch by hand: this order has a queue entry but is not Erased. It is
        // queued first, so its entry is the oldest and the next purge reaches it before the order
        // that really is in the bin.
        const qint64 kept = s.order(2);
        s.t->append(u"Repaired"_s, {kept, QDate(2026, 12, 2), 100.0, u""_s});
        s.t->append(u"Details"_s, {kept, u"деталь"_s, 10.0});
        s.t->append(u"Deleted"_s, {kept});
        const qint64 binned = s.order(1);
        s.t->exec(u"UPDATE MainTable SET Erased = true WHERE Id = %1"_s.arg(binned));
        s.t->append(u"Deleted"_s, {binned});
        OrderOperations ops(s.t.db());
        // The purge reports success although it removes no order: both orders remain, and of the
        // two queue entries only the one for the binned order is left.
        QVERIFY(ops.purgeOldestBinEntry());
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM MainTable"_s), 2);
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM Deleted"_s), 1);
        // This takes the binned order, while the other keeps its status, repair record and part.
        ops.emptyBin();
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM MainTable"_s), 1);
        QCOMPARE(s.statusOf(kept), 2);
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM Repaired WHERE HardwareId = %1"_s.arg(kept)), 1);
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM Details WHERE HardwareId = %1"_s.arg(kept)), 1);
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM Deleted"_s), 0);
    }

    // A month with too few days clamps to its last day: 31 January plus one month gives 28
    // February in 2026 and 29 February in 2028. Zero months returns the issue date itself.
    void guaranteeEnd_data()
    {
        QTest::addColumn<QDate>("issued");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("end");
        QTest::newRow("a year") << QDate(2026, 1, 31) << 12 << QDate(2027, 1, 31);
        QTest::newRow("clamped to February") << QDate(2026, 1, 31) << 1 << QDate(2026, 2, 28);
        QTest::newRow("leap February") << QDate(2028, 1, 31) << 1 << QDate(2028, 2, 29);
        QTest::newRow("none") << QDate(2026, 5, 5) << 0 << QDate(2026, 5, 5);
    }
    void guaranteeEnd()
    {
        QFETCH(QDate, issued);
        QFETCH(int, months);
        QFETCH(QDate, end);
        QCOMPARE(OrderOperations::guaranteeEnd(issued, months), end);
    }

    void markRepairedProposesPriceAndRefusesLetters()
    {
        Shop s;
        // Taken in today, so the repair duration starts at 0 days whenever the test runs.
        const qint64 id = s.order(1, QDate::currentDate());
        s.t->append(u"Details"_s, {id, u"a"_s, 100.0});
        s.t->append(u"Details"_s, {id, u"b"_s, 20.5});
        MarkRepairedDialog d(s.t.db(), s.settings, s.row(id));
        // The price comes from the Prices row, not from the parts: those are only counted and
        // summed, 100 + 20.5 giving "120,5".
        QCOMPARE(d.priceEdit()->text(), u"450,5"_s);
        QCOMPARE(d.durationLabel()->text(), u"0 дн."_s);
        QCOMPARE(d.partsCountLabel()->text(), u"2 шт."_s);
        QCOMPARE(d.partsSumLabel()->text(), u"120,5  руб."_s);
        d.dateEdit()->setDate(QDate::currentDate().addDays(-3)); // before intake: still counted
        QCOMPARE(d.durationLabel()->text(), u"3 дн."_s);
        // The refused click must leave the order in status 1, so that the same dialog can be
        // corrected and confirmed afterwards.
        d.priceEdit()->setText(u"много"_s);
        QTest::mouseClick(child<QPushButton>(&d, u"markButton"), Qt::LeftButton);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages.first().text,
                 u"У вас не введена цена за ремонт, либо число введено неверно"_s);
        QCOMPARE(s.statusOf(id), 1);
        d.priceEdit()->setText(u"700,25"_s);
        d.workEdit()->setText(u"замена платы"_s);
        QTest::mouseClick(child<QPushButton>(&d, u"markButton"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(s.statusOf(id), 2);
        QSqlQuery q = s.t->query(u"SELECT HardwareId, RepairDate, Price, Diagnose FROM Repaired"_s);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toLongLong(), id);
        // The chosen date is stored as entered, even though it lies before intake.
        QCOMPARE(q.value(1).toDate(), QDate::currentDate().addDays(-3));
        QCOMPARE(q.value(2).toDouble(), 700.25);
        QCOMPARE(q.value(3).toString(), u"замена платы"_s);
    }

    // An order with Attention2 set is repaired free of charge: the price field shows 0 and is
    // disabled, although the Prices row would give 450.5, and the stored price is 0 too.
    void warrantyRepairCostsNothing()
    {
        Shop s;
        const qint64 id = s.order(1, QDate(2026, 1, 1), true);
        MarkRepairedDialog d(s.t.db(), s.settings, s.row(id));
        QCOMPARE(d.priceEdit()->text(), u"0"_s);
        QVERIFY(!d.priceEdit()->isEnabled());
        d.record();
        QCOMPARE(s.t->scalar(u"SELECT Price FROM Repaired"_s).toDouble(), 0.0);
    }

    void issuingSetsStatusAndRemembersMonths_data()
    {
        QTest::addColumn<QString>("months");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // The number of months decides the status: 0 closes the order with status 4, and any
        // guarantee gives 3. Six months from 10 March 2026, the date set in the test, end on 10
        // September.
        QTest::newRow("no guarantee") << u"0"_s << 4 << u"без гарантии"_s;
        QTest::newRow("six months") << u"6"_s << 3 << u"гарантия до 10.09.2026"_s;
    }
    void issuingSetsStatusAndRemembersMonths()
    {
        QFETCH(QString, months);
        QFETCH(int, status);
        QFETCH(QString, text);
        Shop s;
        // Created with Attention2 set, so that the count of 0 further down proves that issuing
        // clears it.
        const qint64 id = s.order(2, QDate(2026, 1, 1), true);
        s.t->append(u"Repaired"_s, {id, QDate(2026, 1, 2), 300.0, u""_s});
        SendingDialog d(s.t.db(), s.settings, s.row(id));
        QCOMPARE(child<QLabel>(&d, u"total")->text(), u"300 руб."_s);
        d.monthsEdit()->setText(months);
        // The date is changed after the months, so the label is right only if a date change
        // recalculates it as well.
        d.dateEdit()->setDate(QDate(2026, 3, 10)); // the guarantee follows the date
        QCOMPARE(d.guaranteeLabel()->text(), text);
        QTest::mouseClick(child<QPushButton>(&d, u"issueButton"), Qt::LeftButton);
        QCOMPARE(s.statusOf(id), status);
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM MainTable WHERE Attention2 = true"_s), 0);
        QCOMPARE(s.t->scalar(u"SELECT GuarantyDate FROM Sended"_s).toDate(),
                 OrderOperations::guaranteeEnd(QDate(2026, 3, 10), months.toInt()));
        // Read through a separate Settings object on the same path, so the value must have gone
        // beyond the dialog and the fixture's own object.
        QCOMPARE(Settings(s.settings.path()).get(keys::LastGuaranted), months.toInt());
        // A new dialog must start from the number of months used last.
        SendingDialog again(s.t.db(), s.settings, s.row(id));
        QCOMPARE(again.monthsEdit()->text(), months);
    }

    void issuingRefusesMonthsThatAreNotANumber()
    {
        Shop s;
        const qint64 id = s.order(2);
        SendingDialog d(s.t.db(), s.settings, s.row(id));
        // Text that isn't a number stops the issue with one message, before either the issue
        // record or the new status is written.
        d.monthsEdit()->setText(u"полгода"_s);
        d.issue();
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM Sended"_s), 0);
        QCOMPARE(s.statusOf(id), 2);
    }

    // An empty message marks input that must be accepted. Only then is kopecks compared, so its 0
    // in the refused rows carries no meaning.
    void partEntryValidation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("kopecks");
        const QString wrong = u"Цена введена, к сожалению, неверно!"_s;
        QTest::newRow("no name") << u""_s << u"5"_s << u"Введите, пожалуйста, название детали!"_s << 0LL;
        QTest::newRow("no price") << u"Резистор"_s << u""_s
                                  << u"Введите, пожалуйста, цену на использованную деталь!"_s << 0LL;
        QTest::newRow("letters") << u"Резистор"_s << u"abc"_s << wrong << 0LL;
        QTest::newRow("three decimals") << u"Резистор"_s << u"1,555"_s << wrong << 0LL;
        QTest::newRow("negative") << u"Резистор"_s << u"-2,5"_s << wrong << 0LL;
        QTest::newRow("two separators") << u"Резистор"_s << u"1,5.0"_s << wrong << 0LL;
        // The limit lies between this value and 999999999,99, which is still accepted below as
        // 99999999999 kopecks.
        QTest::newRow("ten digits") << u"Резистор"_s << u"1000000000"_s << wrong << 0LL;
        QTest::newRow("comma") << u"Резистор"_s << u"2,5"_s << QString() << 250LL;
        QTest::newRow("dot") << u"Резистор"_s << u"1.5"_s << QString() << 150LL;
        QTest::newRow("kopecks") << u"Резистор"_s << u"10,01"_s << QString() << 1001LL;
        QTest::newRow("largest") << u"Резистор"_s << u"999999999,99"_s << QString() << 99999999999LL;
        // Only an empty name is refused; blanks are not trimmed away before the check.
        QTest::newRow("blanks are a name") << u"   "_s << u"20"_s << QString() << 2000LL;
    }
    void partEntryValidation()
    {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(qint64, kopecks);
        Shop s;
        DetailEntryDialog d(u"Добавление детали"_s, u"добавить"_s, s.settings);
        // Enter reaches the confirming button of a dialog on screen only, as a user's does.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.nameEdit()->setText(name); // keyClicks types Latin letters only
        QTest::keyClicks(d.priceEdit(), price);
        QTest::keyClick(d.priceEdit(), Qt::Key_Return);
        if (message.isEmpty()) {
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(d.price().kopecks(), kopecks);
        } else {
            QCOMPARE(scripted().messages.size(), 1);
            QCOMPARE(scripted().messages.first().text, message);
            QCOMPARE(scripted().messages.first().caption, u"Информация о детали"_s);
            QVERIFY(!scripted().messages.first().warning);
            QVERIFY(d.result() != QDialog::Accepted);
        }
    }

    void partsListAddsSortsAndDeletes()
    {
        Shop s;
        const qint64 id = s.order(1);
        DetailsDialog d(s.t.db(), s.settings, id, 1);
        QCOMPARE(d.countLabel()->text(), u"0 шт."_s);
        QCOMPARE(d.totalLabel()->text(), u"0 руб."_s);
        auto addPart = [&](const QString& name, const QString& price) {
            // addPart() on the dialog opens a modal entry dialog and returns only when that
            // closes, so the input has to be queued first. The zero timer fires inside the modal
            // loop, where the entry dialog is the active modal widget. Name and price are captured
            // by value, and a failing QVERIFY here leaves only the lambda.
            QTimer::singleShot(0, [=] {
                auto* entry = qobject_cast<DetailEntryDialog*>(QApplication::activeModalWidget());
                QVERIFY(entry);
                QCOMPARE(entry->windowTitle(), u"Добавление детали"_s);
                entry->nameEdit()->setText(name);
                QTest::keyClicks(entry->priceEdit(), price);
                QTest::mouseClick(child<QPushButton>(entry, u"confirmButton"), Qt::LeftButton);
            });
            d.addPart();
        };
        addPart(u"Транзистор"_s, u"120"_s);
        addPart(u"Конденсатор"_s, u"1114,5"_s);
        QCOMPARE(d.countLabel()->text(), u"2 шт."_s);
        // 120 + 1114,5 = 1234,5, which the tooltip further down spells out as 1234 roubles 50
        // kopecks.
        QCOMPARE(d.totalLabel()->text(), u"1234,5 руб."_s);
        // The list is sorted by name, so the part added second comes first.
        QCOMPARE(d.grid()->item(0, 0)->text(), u"Конденсатор"_s);
        QTest::mouseClick(d.grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(d.grid()->horizontalHeader()->sectionPosition(0) + 5, 5));
        QCOMPARE(d.grid()->item(0, 0)->text(), u"Транзистор"_s); // same title again: descending
        // The amount in words is checked after a mouse-enter event, which is sent by hand so that
        // the test doesn't depend on the real pointer. The double space and the trailing blank
        // belong to the expected text.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(d.totalLabel(), &enter);
        QCOMPARE(d.totalLabel()->toolTip(), u"Тысяча двести тридцать четыре  руб.50 коп. "_s);

        // The answer must be queued before deletePart() asks. Yes has to be given explicitly,
        // because the question defaults to No.
        scripted().answers.enqueue(true);
        // After the descending sort row 0 is the part added first, the one whose absence is
        // checked next.
        d.grid()->setCurrentCell(0, 0);
        d.deletePart();
        QCOMPARE(scripted().questions.last().defaultAnswer, DefaultAnswer::No);
        QCOMPARE(d.countLabel()->text(), u"1 шт."_s);
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM Details WHERE Name = 'Транзистор'"_s), 0);

        // With 3 instead of 1 as the last argument, deletePart() ends in an error message and the
        // remaining part stays.
        DetailsDialog chief(s.t.db(), s.settings, id, 3);
        chief.deletePart();
        QCOMPARE(scripted().messages.last().caption, u"Ошибка"_s);
        QCOMPARE(s.count(u"SELECT COUNT(*) FROM Details"_s), 1);
    }

    void partsListKeepsThePriceInSightAndStandsStill()
    {
        Shop s;
        const qint64 id = s.order(1);
        DetailsDialog d(s.t.db(), s.settings, id, 1);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QHeaderView* header = d.grid()->horizontalHeader();
        // True when the whole price column, column 1, lies inside the viewport: neither its left
        // nor its right edge may be cut off.
        auto priceInSight = [&] {
            return header->sectionViewportPosition(1) >= 0 &&
                   header->sectionViewportPosition(1) + header->sectionSize(1) <=
                       d.grid()->viewport()->width();
        };
        QVERIFY(priceInSight());
        const QRect grid = d.grid()->geometry();
        // Written straight to the table, so the dialog sees it only through refresh(). The long
        // name and the large price would push the price column out of view or shift the grid if
        // either followed the contents.
        s.t->append(u"Details"_s, {id, u"Кинескоп с очень длинным названием детали"_s, 987654321.99});
        d.refresh();
        QCOMPARE(d.totalLabel()->text(), u"987654321,99 руб."_s);
        QCOMPARE(d.grid()->geometry(), grid);
        QVERIFY(priceInSight());
        d.resize(d.width() + 200, d.height());
        // Layout after a resize may arrive later through the event loop, so the width is polled
        // instead of checked once.
        QTRY_VERIFY(d.grid()->width() > grid.width());
        QVERIFY(priceInSight());
    }

    // Sums that show binary rounding if added as doubles: 0.1 three times gives slightly more than
    // 0.3. In kopecks 99 + 1 + 100005 = 100105, shown as "1001,05" but spelled "5 коп." without
    // the leading zero.
    void partsListSumsToTheKopeck_data()
    {
        QTest::addColumn<QList<double>>("stored");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("words");
        QTest::newRow("10,1 + 20,2") << QList<double>{10.1, 20.2} << u"30,3 руб."_s
                                     << u"Тридцать  руб.30 коп. "_s;
        QTest::newRow("0,1 three times")
            << QList<double>{0.1, 0.1, 0.1} << u"0,3 руб."_s << u"Ноль  руб.30 коп. "_s;
        QTest::newRow("kopecks carry")
            << QList<double>{0.99, 0.01, 1000.05} << u"1001,05 руб."_s << u"Тысяча один  руб.5 коп. "_s;
    }
    void partsListSumsToTheKopeck()
    {
        QFETCH(QList<double>, stored);
        QFETCH(QString, total);
        QFETCH(QString, words);
        Shop s;
        const qint64 id = s.order(1);
        for (double price : stored)
            s.t->append(u"Details"_s, {id, u"деталь"_s, price});
        // Built after the parts are stored, because the total is checked without a call to
        // refresh().
        DetailsDialog d(s.t.db(), s.settings, id, 1);
        QCOMPARE(d.totalLabel()->text(), total);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(d.totalLabel(), &enter);
        QCOMPARE(d.totalLabel()->toolTip(), words);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included in that same file, after
// the class, so the include below has to stay.
KORVEL_TEST_MAIN(OperationsTest)
#include "OperationsTest.moc"
