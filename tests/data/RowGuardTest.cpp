// Two desks on one register: desk A reads a row, desk B writes it, A saves through the guard.
// Whatever kind of value B changed, A's save is refused, names the field and writes nothing;
// values read and written back unchanged, however awkward, let A's save through.

#include "data/RowGuard.h"

#include "data/Database.h"
#include "data/OrderRow.h"
#include "tests/support/Interact.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QDate>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TestDatabase;

namespace {

// Each entry pairs a column with the label a refusal shows to the user. Status is absent on
// purpose of the tests below: unchangedRowSaves lets the other desk change it and still expects
// the save to pass.
const QList<WatchedColumn> OrderColumns = {
    {u"MasterId"_s, u"Мастер"_s},        {u"GetDate"_s, u"Дата"_s},       {u"Model"_s, u"Модель"_s},
    {u"Number"_s, u"Заводской номер"_s}, {u"Attention1"_s, u"срочный"_s}, {u"MemoField"_s, u"Примечание"_s},
};
// RepairDate is left out for the same reason as Status above.
const QList<WatchedColumn> RepairColumns = {{u"Price"_s, u"Цена ремонта"_s}, {u"Diagnose"_s, u"Работа"_s}};

// 0.1 + 0.2 has no short decimal form: it must travel to the engine and back unrounded.
const double AwkwardPrice = 0.1 + 0.2;

// Ids of the two rows that fill() writes, one in MainTable and one in Repaired.
struct Register
{
    qint64 order = 0;
    qint64 repair = 0;
};

// Writes the known starting state that the cases are measured against; changing a value here can
// make a case's "theirs" equal to it, and then nothing would be refused. The order goes in first
// because the repair row stores its Id.
Register fill(Database& db)
{
    Register r;
    r.order = db.append(u"MainTable"_s, OrderRow()
                                            .masterId(3)
                                            .status(2)
                                            .getDate(QDate(2026, 3, 1))
                                            .model(u"KV-1"_s)
                                            .number(QVariant(QString()))
                                            .complection(u"пульт"_s)
                                            .diagnose(u"не включается"_s)
                                            .docNum(7)
                                            .memo(u"длинное примечание\nв две строки"_s)
                                            .values());
    // Unlike the order, this row is given by position: order Id, repair date, price, work done.
    r.repair = db.append(u"Repaired"_s, {r.order, QDate(2026, 3, 2), AwkwardPrice, u"пайка"_s});
    return r;
}

QVariant valueOf(const Database& db, const QString& table, const QString& column, qint64 id)
{
    // The two-argument arg() fills %1 and %2 in one pass, then %3 takes the Id. Names are pasted
    // in as they are, so pass only fixed table and column names.
    return db.scalar(u"SELECT %1 FROM %2 WHERE Id = %3"_s.arg(column, table).arg(id));
}

// Whether a stored value is the one written, as either engine hands it back.
bool holds(const QVariant& stored, const QVariant& written)
{
    // Null is settled first, since a stored NULL converts to "", 0 or false and would pass for a
    // real value below.
    if (written.isNull())
        return stored.isNull();
    // The written value's type picks the comparison, because an engine may hand back another type,
    // such as an integer for a boolean.
    switch (written.typeId()) {
    case QMetaType::QDate:
        return stored.toDate() == written.toDate();
    case QMetaType::Bool:
        return stored.toBool() == written.toBool();
    // Compared exactly, with no tolerance: 0.3 and 0.1 + 0.2 must count as different prices.
    case QMetaType::Double:
        return stored.toDouble() == written.toDouble();
    default:
        return stored.toString() == written.toString();
    }
}

} // namespace

// The tests that use a database share one order of steps: fill a fresh one, read the guards, and
// only then let the second desk write. A guard read after that write would take the new value as
// its starting point and refuse nothing.
class RowGuardTest : public QObject
{
    Q_OBJECT

private slots:
    void otherDesksChangeRefusesTheSave_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("theirs");
        QTest::addColumn<QVariant>("mine");
        QTest::addColumn<QString>("label");
        struct Case
        {
            const char* name;
            QString table;
            QString column;
            QVariant theirs;
            QVariant mine;
            QString label;
        };
        // "theirs" must differ from what fill() stored, or there is no change to detect: MasterId
        // goes from 3 to 4 while desk A wants 5. In the boolean case "mine" equals the value first
        // read, false, yet the save is still refused because desk B set true. For the price, 0.1 +
        // 0.2 is 0.30000000000000004, so 0.3 differs only in the last digit, and a guard comparing
        // rounded values would miss it.
        const Case cases[] = {
            {"integer", u"MainTable"_s, u"MasterId"_s, 4, 5, u"Мастер"_s},
            {"date", u"MainTable"_s, u"GetDate"_s, QDate(2026, 3, 5), QDate(2026, 3, 6), u"Дата"_s},
            {"text", u"MainTable"_s, u"Model"_s, u"KV-2"_s, u"KV-3"_s, u"Модель"_s},
            {"text to empty", u"MainTable"_s, u"Model"_s, u""_s, u"KV-3"_s, u"Модель"_s},
            {"text to null", u"MainTable"_s, u"Model"_s, QVariant(), u"KV-3"_s, u"Модель"_s},
            {"empty to text", u"MainTable"_s, u"Number"_s, u"123"_s, u"456"_s, u"Заводской номер"_s},
            {"boolean", u"MainTable"_s, u"Attention1"_s, true, false, u"срочный"_s},
            {"memo", u"MainTable"_s, u"MemoField"_s, u"длинное примечание\nв три строки"_s, u"моё"_s,
             u"Примечание"_s},
            {"price by its last digit", u"Repaired"_s, u"Price"_s, 0.3, 99.0, u"Цена ремонта"_s},
        };
        // Every case is repeated for each engine, and the engine is part of the row name so that a
        // failure shows where it happened.
        for (const QString& engine : TestDatabase::engines())
            for (const Case& c : cases)
                QTest::newRow(qPrintable(engine + u' ' + QString::fromLatin1(c.name)))
                    << engine << c.table << c.column << c.theirs << c.mine << c.label;
    }
    void otherDesksChangeRefusesTheSave()
    {
        QFETCH(QString, engine);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, theirs);
        QFETCH(QVariant, mine);
        QFETCH(QString, label);
        TestDatabase t(engine);
        const Register r = fill(t.db());
        // The table decides the row Id, the watched list and the companion column used below.
        const bool order = table == u"MainTable";
        const qint64 id = order ? r.order : r.repair;
        const QList<WatchedColumn> watched = order ? OrderColumns : RepairColumns;

        const RowGuard read = RowGuard::read(t.db(), table, id, watched);
        QVERIFY(read.exists());
        const auto b = t.secondDesk();
        b->setField(table, id, column, theirs);
        // Status or Diagnose is a companion column that desk B leaves alone. Its value is kept so
        // that a partly written save can be noticed.
        const QVariant before = valueOf(t.db(), table, order ? u"Status"_s : u"Diagnose"_s, id);

        // The save carries the companion column as well as the contested one. For an order, Status
        // would go from 2 to 3 if the update wrote anything before refusing.
        const RowGuard::Values save = order ? RowGuard::Values{{u"Status"_s, 3}, {column, mine}}
                                            : RowGuard::Values{{u"Diagnose"_s, u"моё"_s}, {column, mine}};
        try {
            read.update(t.db(), save);
            QFAIL("the save went through");
        } catch (const RowChanged& refused) {
            QVERIFY(!refused.gone());
            // The refusal lists the label, not the column name, and just the field that changed,
            // though the guard watches others too.
            QCOMPARE(refused.changed(), QStringList{label});
            QVERIFY(refused.message().startsWith(u"Данные изменены на другом рабочем месте."_s));
            QVERIFY(refused.message().contains(u"«"_s + label + u"»"_s));
        }
        // Nothing of the save was written, and desk B's value stands.
        QCOMPARE(valueOf(t.db(), table, order ? u"Status"_s : u"Diagnose"_s, id), before);
        QVERIFY(holds(valueOf(t.db(), table, column, id), theirs));

        // Read afresh, the same save goes through.
        RowGuard::read(t.db(), table, id, watched).update(t.db(), save);
        QVERIFY(holds(valueOf(t.db(), table, column, id), mine));
    }

    void unchangedRowSaves_data() { test::addEngineColumn(); }
    void unchangedRowSaves()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        const Register r = fill(t.db());
        const RowGuard order = RowGuard::read(t.db(), u"MainTable"_s, r.order, OrderColumns);
        const RowGuard repair = RowGuard::read(t.db(), u"Repaired"_s, r.repair, RepairColumns);
        // The price must come back bit for bit; a rounded reading would differ from the stored
        // value and make later comparisons unreliable.
        QCOMPARE(repair.value(u"Price"_s).toDouble(), AwkwardPrice);
        const auto b = t.secondDesk();
        // Columns the save does not write may change meanwhile, and a write of the same values
        // changes nothing.
        b->setField(u"MainTable"_s, r.order, u"Status"_s, 3);
        // Model already holds KV-1, so the guard has to compare values rather than notice that a
        // write took place.
        b->setField(u"MainTable"_s, r.order, u"Model"_s, u"KV-1"_s);
        b->setField(u"Repaired"_s, r.repair, u"RepairDate"_s, QDate(2026, 3, 9));

        // Both guards were read before desk B's writes and must still be accepted. Number also
        // goes from its empty start to a real text.
        order.update(t.db(), {{u"Model"_s, u"KV-9"_s}, {u"Number"_s, u"77"_s}});
        repair.update(t.db(), {{u"Price"_s, 150.5}});
        QCOMPARE(valueOf(t.db(), u"MainTable"_s, u"Model"_s, r.order).toString(), u"KV-9"_s);
        QCOMPARE(valueOf(t.db(), u"MainTable"_s, u"Number"_s, r.order).toString(), u"77"_s);
        // Desk B's Status of 3 survives, which shows that update() writes the given columns and
        // does not put back the rest of the row as it was read.
        QCOMPARE(valueOf(t.db(), u"MainTable"_s, u"Status"_s, r.order).toInt(), 3);
        QCOMPARE(valueOf(t.db(), u"Repaired"_s, u"Price"_s, r.repair).toDouble(), 150.5);
    }

    void goneRowIsToldAndNothingWritten_data() { test::addEngineColumn(); }
    void goneRowIsToldAndNothingWritten()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        const Register r = fill(t.db());
        const RowGuard order = RowGuard::read(t.db(), u"MainTable"_s, r.order, OrderColumns);
        const RowGuard repair = RowGuard::read(t.db(), u"Repaired"_s, r.repair, RepairColumns);
        // Only the order is deleted; the repair row stays and serves the second half of the test.
        t.secondDesk()->exec(u"DELETE FROM MainTable WHERE Id = %1"_s.arg(r.order));
        // Updating and removing must both report the missing row. The lambdas are wrapped in
        // std::function because each has its own type, and a braced list needs a single one.
        for (const std::function<void()>& save : {
                 std::function<void()>([&] {
                     order.update(t.db(), {{u"Model"_s, u"KV-9"_s}});
                 }),
                 std::function<void()>([&] { order.remove(t.db()); }),
             }) {
            try {
                save();
                QFAIL("the save went through");
            } catch (const RowChanged& refused) {
                QVERIFY(refused.gone());
                QVERIFY(refused.message().contains(u"удалена на другом рабочем месте"_s));
            }
        }
        // The count stays at zero, so the refused update did not bring the deleted row back.
        QCOMPARE(t->scalar(u"SELECT COUNT(*) FROM MainTable"_s).toInt(), 0);

        // Deleting through a guard keeps to the same terms: refused once changed, done when not.
        t.secondDesk()->setField(u"Repaired"_s, r.repair, u"Diagnose"_s, u"замена"_s);
        // The repair guard was read before Diagnose changed, so its removal is refused; the count
        // of 1 below confirms the row is still there.
        QVERIFY_THROWS_EXCEPTION(RowChanged, repair.remove(t.db()));
        QCOMPARE(t->scalar(u"SELECT COUNT(*) FROM Repaired"_s).toInt(), 1);
        // A new guard starts from the changed Diagnose, so nothing differs and the row is removed.
        RowGuard::read(t.db(), u"Repaired"_s, r.repair, RepairColumns).remove(t.db());
        QCOMPARE(t->scalar(u"SELECT COUNT(*) FROM Repaired"_s).toInt(), 0);
    }

    void refusalInATransactionUndoesItsEarlierWrites_data() { test::addEngineColumn(); }
    void refusalInATransactionUndoesItsEarlierWrites()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        const Register r = fill(t.db());
        const RowGuard order = RowGuard::read(t.db(), u"MainTable"_s, r.order, OrderColumns);
        const RowGuard repair = RowGuard::read(t.db(), u"Repaired"_s, r.repair, RepairColumns);
        // Written before the transaction starts, so desk B's price is not part of what gets
        // undone.
        t.secondDesk()->setField(u"Repaired"_s, r.repair, u"Price"_s, 200.0);
        // The order of the two updates matters: the first succeeds, the second throws RowChanged.
        // The exception has to leave the lambda for transaction() to undo the first write and pass
        // the refusal on.
        QVERIFY_THROWS_EXCEPTION(RowChanged, t->transaction([&] {
            order.update(t.db(), {{u"Model"_s, u"KV-9"_s}});
            repair.update(t.db(), {{u"Price"_s, 300.0}});
        }));
        // Model is back to the KV-1 from fill(), while the price is desk B's 200 and not the 300
        // that was refused.
        QCOMPARE(valueOf(t.db(), u"MainTable"_s, u"Model"_s, r.order).toString(), u"KV-1"_s);
        QCOMPARE(valueOf(t.db(), u"Repaired"_s, u"Price"_s, r.repair).toDouble(), 200.0);
    }

    // Needs no database: the exception builds its text from the gone flag and the labels. Labels
    // are quoted and joined by commas, an empty list drops the sentence about fields, and a gone
    // row gets a different text.
    void messageTellsWhatHappened()
    {
        QCOMPARE(RowChanged(false, {u"Модель"_s, u"Примечание"_s}).message(),
                 u"Данные изменены на другом рабочем месте. Ваши исправления не сохранены, загружены новые "
                 u"значения. Изменились поля: «Модель», «Примечание»."_s);
        QCOMPARE(RowChanged(false, {}).message(),
                 u"Данные изменены на другом рабочем месте. Ваши исправления "
                 u"не сохранены, загружены новые значения."_s);
        QCOMPARE(RowChanged(true, {}).message(),
                 u"Запись удалена на другом рабочем месте. Ваши исправления не сохранены."_s);
    }
};

// As a Q_OBJECT class defined in a .cpp, this one also needs its moc output included at the end.
KORVEL_TEST_MAIN(RowGuardTest)
#include "RowGuardTest.moc"
