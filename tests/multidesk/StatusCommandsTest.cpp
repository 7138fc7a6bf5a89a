// Two desks on one register: desk A is the program's main window, desk B a connection of
// its own. A runs a command that moves an order through its life (marking repaired, issuing,
// the returns, the recycle bin); while A's question or dialog is open, B changes the order.
// A's confirmation must then write nothing over B's work, make no second order or bin
// entry, tell A what happened, and the list must be read again. With nothing changed
// meanwhile the command does its work.

#include "app/MainTableController.h"
#include "app/MainWindow.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "register/MainState.h"
#include "register/MainTableModel.h"
#include "register/gui/MainGrid.h"
#include "settings/Settings.h"
#include "tests/app/TempProgram.h"
#include "tests/support/Interact.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QDate>
#include <QSqlQuery>

using namespace Qt::StringLiterals;
using namespace korvel;
using namespace korvel::test;

namespace {

struct OrderState
{
    // 1 is in repair, 2 repaired and 3 issued under warranty, as the cases below use them.
    int status = 1;
    bool erased = false;
    bool warrantyReturned = false; // Attention2
};

// What the register holds of the order afterwards.
struct Outcome
{
    // When false, status, erased and warrantyReturned are not looked at, as there is no row to
    // read them from.
    bool exists = true;
    int status = 0;
    bool erased = false;
    bool warrantyReturned = false;
    // Counts the whole table: a warranty return adds an order, so 2 is right after one return and
    // 3 would mean a doubled one.
    int orders = 1; // MainTable rows
    int repaired = 0;
    int sended = 0;
    // Also counted over the whole table, unlike repaired and sended, which count the rows of this
    // order.
    int deleted = 0;
};

struct Case
{
    const char* name;
    QString command;    // the action desk A triggers
    int mode;           // the list desk A looks at
    OrderState start;   // the order as A sees it; its Repaired, Sended and Deleted rows follow
    QStringList theirs; // desk B's statements meanwhile, %1 the order
    Outcome after;
    QString told; // empty: nothing told; "gone"; otherwise what the order has become
};

// Being in the bin is kept in two places, the Erased flag and a row in Deleted. That is why the
// cases pair Restore with Unqueue and ToBin with Queue.
const QString Restore = u"UPDATE MainTable SET Erased = false WHERE Id = %1"_s;
const QString Unqueue = u"DELETE FROM Deleted WHERE HardwareId = %1"_s;
const QString ToBin = u"UPDATE MainTable SET Erased = true WHERE Id = %1"_s;
const QString Queue = u"INSERT INTO Deleted (HardwareId) VALUES (%1)"_s;
const QString Repair = u"UPDATE MainTable SET Status = 2 WHERE Id = %1"_s;
// The price of 777 marks the record as desk B's; the test looks for it afterwards to see that A's
// did not replace it.
const QString RepairRecord =
    u"INSERT INTO Repaired (HardwareId, RepairDate, Price, Diagnose) VALUES (%1, '2026-04-02', 777, 'их')"_s;
const QString Issue = u"UPDATE MainTable SET Status = 3 WHERE Id = %1"_s;
// The far guarantee date keeps the order under warranty whenever the test is run.
const QString IssueRecord =
    u"INSERT INTO Sended (HardwareId, SendDate, GuarantyDate) VALUES (%1, '2026-04-03', '2099-04-03')"_s;
const QString Rework = u"UPDATE MainTable SET Status = 1 WHERE Id = %1"_s;
const QString Unrepair = u"DELETE FROM Repaired WHERE HardwareId = %1"_s;
// Does by hand what a warranty return does: a new order in repair with the same data and
// Attention2 set. WarrantyMark then sets the flag on the old order too.
const QString WarrantyCopy =
    u"INSERT INTO MainTable (MasterId, ClientId, Status, GetDate, Type, Firm, Model, Number, Complection, "
    u"Diagnose, Attention1, Attention2, Erased) SELECT MasterId, ClientId, 1, GetDate, Type, Firm, Model, "
    u"Number, Complection, Diagnose, Attention1, true, Erased FROM MainTable WHERE Id = %1"_s;
const QString WarrantyMark = u"UPDATE MainTable SET Attention2 = true WHERE Id = %1"_s;
// The rows that refer to the order go first and the order itself last, so that none of them is
// left pointing at nothing.
const QStringList Purge = {
    u"DELETE FROM Sended WHERE HardwareId = %1"_s, u"DELETE FROM Repaired WHERE HardwareId = %1"_s,
    u"DELETE FROM Details WHERE HardwareId = %1"_s, Unqueue, u"DELETE FROM MainTable WHERE Id = %1"_s};

// These four complete the sentence "аппарат %2" in toldText(), so they have to match the program's
// wording exactly.
const QString InRepair = u"находится в ремонте"_s;
const QString Repaired = u"отремонтирован, но еще не выдан"_s;
const QString UnderWarranty = u"находится на гарантии"_s;
const QString InBin = u"находится в корзине"_s;

// Each command comes once undisturbed and then with desk B's interference. An outcome reads
// exists, status, erased, warrantyReturned, orders, repaired, sended, deleted: {true, 1, true,
// false, 1, 0, 0, 1} is an order in repair, in the bin, with one bin entry. For a refused command
// it is exactly what B's statements leave behind.
QList<Case> cases()
{
    const OrderState inRepair{1, false, false};
    const OrderState repaired{2, false, false};
    const OrderState issued{3, false, false};
    // Sent to the bin while in repair, so a restore has to bring it back with status 1.
    const OrderState binned{1, true, false};
    // One action with two meanings: in the bin's list it deletes for good, in the others it moves
    // the order to the bin.
    const QString del = u"actionDelete"_s;
    // Some outcomes show whose work stands: an issue by A ends with status 4, while B's sets 3, so
    // a 3 after "issue twice" means that A's was not written.
    return {
        // From the bin, for good.
        {"final deletion", del, ModeBin, binned, {}, {false, 0, false, false, 0, 0, 0, 0}, {}},
        {"final deletion after a restore and a repair",
         del,
         ModeBin,
         binned,
         {Restore, Unqueue, Repair, RepairRecord},
         {true, 2, false, false, 1, 1, 0, 0},
         Repaired},
        {"final deletion after the other desk's",
         del,
         ModeBin,
         binned,
         Purge,
         {false, 0, false, false, 0, 0, 0, 0},
         u"gone"_s},
        // To the bin.
        {"deletion to the bin", del, ModeInRepair, inRepair, {}, {true, 1, true, false, 1, 0, 0, 1}, {}},
        {"deletion to the bin twice",
         del,
         ModeInRepair,
         inRepair,
         {ToBin, Queue},
         {true, 1, true, false, 1, 0, 0, 1},
         InBin},
        {"deletion to the bin after a repair",
         del,
         ModeInRepair,
         inRepair,
         {Repair, RepairRecord},
         {true, 2, false, false, 1, 1, 0, 0},
         Repaired},
        {"deletion to the bin of an order gone",
         del,
         ModeInRepair,
         inRepair,
         Purge,
         {false, 0, false, false, 0, 0, 0, 0},
         u"gone"_s},
        // Restoring asks nothing: the other desk got there between the list and the command.
        {"restore", u"actionRestore"_s, ModeBin, binned, {}, {true, 1, false, false, 1, 0, 0, 0}, {}},
        {"restore after the other desk's and a repair",
         u"actionRestore"_s,
         ModeBin,
         binned,
         {Restore, Unqueue, Repair, RepairRecord},
         {true, 2, false, false, 1, 1, 0, 0},
         Repaired},
        {"restore of an order gone",
         u"actionRestore"_s,
         ModeBin,
         binned,
         Purge,
         {false, 0, false, false, 0, 0, 0, 0},
         u"gone"_s},
        // Back to rework.
        {"rework",
         u"actionReturnToRework"_s,
         ModeRepaired,
         repaired,
         {},
         {true, 1, false, false, 1, 0, 0, 0},
         {}},
        {"rework after an issue",
         u"actionReturnToRework"_s,
         ModeRepaired,
         repaired,
         {Issue, IssueRecord},
         {true, 3, false, false, 1, 1, 1, 0},
         UnderWarranty},
        {"rework after the other desk's",
         u"actionReturnToRework"_s,
         ModeRepaired,
         repaired,
         {Rework, Unrepair},
         {true, 1, false, false, 1, 0, 0, 0},
         InRepair},
        {"rework of an order sent to the bin",
         u"actionReturnToRework"_s,
         ModeRepaired,
         repaired,
         {ToBin, Queue},
         {true, 2, true, false, 1, 1, 0, 1},
         InBin},
        // Under warranty.
        {"warranty return",
         u"actionWarrantyReturn"_s,
         ModeWarranty,
         issued,
         {},
         {true, 3, false, true, 2, 1, 1, 0},
         {}},
        {"warranty return twice",
         u"actionWarrantyReturn"_s,
         ModeWarranty,
         issued,
         {WarrantyCopy, WarrantyMark},
         {true, 3, false, true, 2, 1, 1, 0},
         UnderWarranty + u", по нему уже оформлен возврат по гарантии"_s},
        {"warranty return of an order sent to the bin",
         u"actionWarrantyReturn"_s,
         ModeWarranty,
         issued,
         {ToBin, Queue},
         {true, 3, true, false, 1, 1, 1, 1},
         InBin},
        // The two dialogs: desk B acts while A fills them in.
        {"mark repaired",
         u"actionMarkRepaired"_s,
         ModeInRepair,
         inRepair,
         {},
         {true, 2, false, false, 1, 1, 0, 0},
         {}},
        {"mark repaired twice",
         u"actionMarkRepaired"_s,
         ModeInRepair,
         inRepair,
         {Repair, RepairRecord},
         {true, 2, false, false, 1, 1, 0, 0},
         Repaired},
        {"mark repaired an order sent to the bin",
         u"actionMarkRepaired"_s,
         ModeInRepair,
         inRepair,
         {ToBin, Queue},
         {true, 1, true, false, 1, 0, 0, 1},
         InBin},
        {"issue", u"actionIssue"_s, ModeRepaired, repaired, {}, {true, 4, false, false, 1, 1, 1, 0}, {}},
        {"issue twice",
         u"actionIssue"_s,
         ModeRepaired,
         repaired,
         {Issue, IssueRecord},
         {true, 3, false, false, 1, 1, 1, 0},
         UnderWarranty},
        {"issue after a return to rework",
         u"actionIssue"_s,
         ModeRepaired,
         repaired,
         {Rework, Unrepair},
         {true, 1, false, false, 1, 0, 0, 0},
         InRepair},
    };
}

// Builds the whole expected message. For order 7 and InBin it starts "Заказ №7 изменен на другом
// рабочем месте: аппарат находится в корзине." and ends with the tail, which both kinds of message
// share.
QString toldText(qint64 order, const QString& told)
{
    const QString tail = u" Команда не выполнена, главная таблица будет обновлена."_s;
    if (told == u"gone")
        return u"Заказ №%1 окончательно удален на другом рабочем месте."_s.arg(order) + tail;
    return u"Заказ №%1 изменен на другом рабочем месте: аппарат %2."_s.arg(order).arg(told) + tail;
}

// Whether the order belongs to the list of the mode, as the main table selects it.
QString listedIn(int mode)
{
    // The bin shows erased orders whatever their status.
    if (mode == ModeBin)
        return u"Erased = true"_s;
    // The mode number is used as the status itself, so it is 1 for the list in repair, 2 for the
    // repaired one and 3 for the warranty one.
    QString where = u"Status = %1 AND Erased = false"_s.arg(mode);
    // An order already returned under warranty leaves this list, so after a successful return the
    // grid must no longer show it.
    if (mode == ModeWarranty)
        where += u" AND Attention2 = false"_s;
    return where;
}

} // namespace

class StatusCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { scripted().clear(); }

    void commandsActOnlyOnTheStateTheyAskedOn_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("index");
        const QList<Case> all = cases();
        // The data carries an index into cases(), not the case itself; the list is built anew on
        // each call but in the same order, so the index keeps its meaning.
        for (const QString& engine : TestDatabase::engines())
            for (qsizetype i = 0; i < all.size(); ++i)
                QTest::addRow("%s %s", qPrintable(engine), all.at(i).name) << engine << int(i);
    }
    void commandsActOnlyOnTheStateTheyAskedOn()
    {
        QFETCH(QString, engine);
        QFETCH(int, index);
        // A copy, because the list that cases() returns is gone at the end of this statement.
        const Case c = cases().at(index);

        TempProgram program(engine == u"sqlite");
        // Declared before deskB, so that desk B's connection is closed first and the database it
        // uses is released after it.
        std::unique_ptr<TestDatabase> server;
        std::unique_ptr<Database> deskB;
        // With SQLite both desks open the file in the program's folder. Otherwise a test register
        // is made and the program's settings are pointed at it, which has to happen before the
        // main window starts.
        if (engine == u"sqlite") {
            deskB = Database::openSqlite(program.folder.defaultDatabasePath());
        } else {
            server = std::make_unique<TestDatabase>(engine);
            program.useServer(server->db().params());
            deskB = server->secondDesk();
        }
        program.settings().set(keys::AutoFilterApply, false); // every month and year

        // Desk B's connection also fills the register, before desk A's window exists, and later
        // reads the results.
        Database& b = *deskB;
        const qint64 master =
            b.append(u"Users"_s, {u"Петров"_s, u"Петр"_s, u"Петрович"_s, u""_s, u""_s, 1, 0.0});
        const qint64 client = b.append(u"Clients"_s, {u"Иванов"_s, u""_s, u""_s, u""_s, false, false});
        const qint64 id = b.append(u"MainTable"_s, OrderRow()
                                                       .masterId(master)
                                                       .clientId(client)
                                                       .status(c.start.status)
                                                       .getDate(QDate(2026, 4, 1))
                                                       .model(u"KV-1"_s)
                                                       .number(u"1"_s)
                                                       .attention2(c.start.warrantyReturned)
                                                       .erased(c.start.erased)
                                                       .docNum(1)
                                                       .values());
        b.append(u"Details"_s, {id, u"TDA2030"_s, 120.0}); // no question about parts
        // The order gets the records its status calls for: status 2 has a Repaired row, status 3
        // has that and a Sended row.
        if (c.start.status >= 2)
            b.append(u"Repaired"_s, {id, QDate(2026, 4, 2), 300.0, u"наше"_s});
        // The guarantee runs to 2099, so an issued order is still under warranty on the day of the
        // run.
        if (c.start.status >= 3)
            b.append(u"Sended"_s, {id, QDate(2026, 4, 3), QDate(2099, 4, 3)});
        if (c.start.erased)
            b.append(u"Deleted"_s, {id});

        MainWindow window(program.folder);
        QVERIFY(window.start());
        window.show();
        // Switches to the list where the command is offered. The list is fetched in the
        // background, so the row can be looked for only once the fetch is over.
        window.setSelectionMode(c.mode);
        MainGrid* grid = window.mainTable()->grid();
        QTRY_VERIFY(!grid->model()->isFetching());
        QVERIFY(grid->model()->rowOfOrder(id) >= 0);
        window.mainTable()->selectOrder(id);
        QCOMPARE(grid->currentOrder(), id);

        // Without this flag a command that asked nothing, or opened no dialog, could pass the
        // undisturbed cases unnoticed.
        bool theyActed = false;
        // Runs B's statements in their order, each with the order's id put in. An undisturbed case
        // has none, and then just the flag is set.
        const auto theyAct = [&] {
            for (const QString& statement : c.theirs)
                b.exec(statement.arg(id));
            theyActed = true;
        };
        // Queued for whatever the command; restoring asks no question and leaves it unused.
        scripted().answers.enqueue(true);
        std::shared_ptr<ModalSeen> dialog;
        // There is no moment in which to step in during a restore, so B acts first while A's list
        // still shows the order as it was.
        if (c.command == u"actionRestore") {
            theyAct(); // before the list is read again
        } else if (c.command == u"actionMarkRepaired" || c.command == u"actionIssue") {
            const QString confirm = c.command == u"actionIssue" ? u"issueButton"_s : u"markButton"_s;
            // The name of the button is captured by value: it belongs to this block, while the
            // lambda runs later, when the command opens its dialog.
            dialog = onNextModal([&, confirm](QWidget* d) {
                // B acts with the dialog already open and A confirms right after, so the dialog
                // has read the order in its former state.
                theyAct();
                QVERIFY(clickButton(d, confirm));
            });
        } else {
            // Called while the question is up, before the queued yes is given back to the command.
            scripted().onQuestion = [&](const QString&) { theyAct(); };
        }
        QAction* command = window.action(c.command);
        QVERIFY(command && command->isEnabled());
        // Returns when the command is over, its question or dialog included, so the results can be
        // checked straight away.
        command->trigger();
        if (dialog)
            QVERIFY(dialog->appeared);
        QVERIFY(theyActed);

        // Reads over desk B's connection, so it sees what was really stored and not what desk A's
        // window holds.
        const auto count = [&](const QString& sql) { return b.scalar(sql.arg(id)).toInt(); };
        const Outcome& want = c.after;
        QCOMPARE(count(u"SELECT COUNT(*) FROM MainTable WHERE Id = %1"_s) == 1, want.exists);
        QCOMPARE(count(u"SELECT COUNT(*) FROM MainTable"_s), want.orders);
        if (want.exists) {
            QSqlQuery q =
                b.query(u"SELECT Status, Erased, Attention2 FROM MainTable WHERE Id = %1"_s.arg(id));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), want.status);
            QCOMPARE(q.value(1).toBool(), want.erased);
            QCOMPARE(q.value(2).toBool(), want.warrantyReturned);
        }
        // The one part stays with the order and goes with it on a final deletion. A warranty
        // return must not move it to the new order.
        QCOMPARE(count(u"SELECT COUNT(*) FROM Details WHERE HardwareId = %1"_s), want.exists ? 1 : 0);
        QCOMPARE(count(u"SELECT COUNT(*) FROM Repaired WHERE HardwareId = %1"_s), want.repaired);
        QCOMPARE(count(u"SELECT COUNT(*) FROM Sended WHERE HardwareId = %1"_s), want.sended);
        QCOMPARE(count(u"SELECT COUNT(*) FROM Deleted"_s), want.deleted);
        // No bin entry may outlive its order, which would happen if a final deletion removed the
        // order alone.
        QCOMPARE(count(u"SELECT COUNT(*) FROM Deleted WHERE HardwareId NOT IN (SELECT Id FROM MainTable)"_s),
                 0);
        // Applies where B recorded a repair that is still there. The count of 1 alone would not
        // show whose record it is, the price does.
        if (want.repaired > 0 && c.theirs.contains(RepairRecord)) // their repair, not a second one of ours
            QCOMPARE(b.scalar(u"SELECT Price FROM Repaired WHERE HardwareId = %1"_s.arg(id)).toDouble(),
                     777.0);

        if (c.told.isEmpty()) {
            // If something was told after all, its text is printed with the failure.
            QVERIFY2(scripted().messages.isEmpty(), qPrintable(scripted().messages.value(0).text));
        } else {
            QCOMPARE(scripted().messages.size(), 1);
            QCOMPARE(scripted().messages.constFirst().text, toldText(id, c.told));
            QCOMPARE(scripted().messages.constFirst().caption, u"Внимание"_s);
            QVERIFY(scripted().messages.constFirst().warning);
        }
        // The list shows the order as it now stands.
        const bool listed =
            count(u"SELECT COUNT(*) FROM MainTable WHERE Id = %1 AND "_s + listedIn(c.mode)) == 1;
        // The expected answer comes from the database, by the same condition as the list. After
        // "deletion to the bin after a repair" the status is 2 while A looks at status 1, so the
        // order must be gone from the grid once the list has been read again.
        QTRY_VERIFY(!grid->model()->isFetching());
        QCOMPARE(grid->model()->rowOfOrder(id) >= 0, listed);
    }
};

KORVEL_TEST_MAIN(StatusCommandsTest)
#include "StatusCommandsTest.moc"
