// Two desks on one register, each with its own connection: desk A opens an editor on a
// row, desk B changes or deletes the row, A saves. A's save must then write nothing, tell
// what happened and show the row as it stands; with nobody else's change it saves.

#include "access/AccountsBook.h"
#include "access/AddUserSecurity.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "data/RowGuard.h"
#include "reference/ChangeClientInfo.h"
#include "reference/ClientsBook.h"
#include "reference/FirmsBook.h"
#include "reference/StaffBook.h"
#include "reference/TypesBook.h"
#include "reference/UserAdd.h"
#include "register/operations/DetailsDialog.h"
#include "settings/Settings.h"
#include "tests/support/Interact.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDate>
#include <QSqlQuery>
#include <QTableWidget>

using namespace Qt::StringLiterals;
using namespace korvel;
using namespace korvel::test;

namespace {

// One kind of editor: how to make its row and open it modally, what desk A types, what
// desk B changes meanwhile and how the editor then shows it.
struct Editor
{
    // Put as it stands into the SELECT, DELETE and COUNT statements below, so it must be the SQL
    // table name.
    QString table;
    QString caption; // of the message
    // Returns the Id of the row it made; the same id then goes to run, into theirs and into the
    // checks on the table.
    std::function<qint64(Database&)> make;
    std::function<void(Database&, const Settings&, qint64)> run; // returns once it closed
    QList<std::pair<QString, QString>> typed;                    // field, text; the first is checked
    QString checked;                                             // the first typed field's column
    // Must leave the checked column alone: the test expects that column to hold its first value
    // after the refusal, which proves that desk A wrote nothing.
    QString theirs;                                              // desk B's change; %1 the row
    QStringList labels;                                          // the fields B changed, as told
    // Object name of the widget where desk B's change has to show up. It is read through "text"
    // for a line edit and through "currentText" for anything else.
    QString freshField;
    // The value as the editor displays it, not as the table stores it: a price of 130.25 reads
    // "130,25", and user type 3 reads "начальник".
    QString freshText;
    // A default for the editors that leave it out of their braces; the client editor ends with its
    // own button name, "saveButton". It has to stay the last member for that to work.
    QString confirm = u"confirmButton"_s;
};

// The keys double as the "editor" column of the test data, so adding an entry here adds its three
// test rows per engine. The list is built on the first call and shared afterwards.
const QMap<QString, Editor>& editors()
{
    static const QMap<QString, Editor> list = {
        {u"client"_s,
         {u"Clients"_s,
          u"Данные клиента"_s,
          [](Database& db) {
              // Starts with no mark, so that desk B's TooBad = true is a real change and "Тип
              // клиента" has to be among the fields told.
              return ClientsBook(db).addClient(
                  {u"Иванов И.И."_s, u"Лесная 1"_s, u"111"_s, u"222"_s, ClientMark::None});
          },
          [](Database& db, const Settings& settings, qint64 id) {
              ChangeClientInfo(db, settings, id).exec();
          },
          {{u"addressEdit"_s, u"Садовая 5"_s}},
          u"Address"_s,
          u"UPDATE Clients SET PhoneH = '999', TooBad = true WHERE Id = %1"_s,
          {u"Дом.телефон"_s, u"Тип клиента"_s},
          u"phoneHEdit"_s,
          u"999"_s,
          u"saveButton"_s}},
        {u"master"_s,
         {u"Users"_s,
          u"Изменение информации о мастере"_s,
          [](Database& db) {
              return StaffBook(db).addMaster(
                  {u"Петров"_s, u"Петр"_s, u"Петрович"_s, u"Лесная 1"_s, u"123"_s, 1, 1500.5});
          },
          [](Database& db, const Settings& settings, qint64 id) { UserAdd(db, settings, id).exec(); },
          {{u"phoneEdit"_s, u"456"_s}},
          u"Phone"_s,
          u"UPDATE Users SET FirstName = 'Павел' WHERE Id = %1"_s,
          {u"Имя"_s},
          u"firstNameEdit"_s,
          u"Павел"_s}},
        {u"account"_s,
         {u"Passwords"_s,
          u"изменение данных пользователя"_s,
          [](Database& db) {
              AccountsBook book(db);
              book.add(u"anna"_s, u"пароль"_s, 2);
              // The id is read back as the first account of type 2, which holds as long as the
              // fresh register has no earlier account of that type.
              return book.ofType(2).constFirst().id;
          },
          [](Database& db, const Settings& settings, qint64 id) { AddUserSecurity(db, settings, id).exec(); },
          {{u"loginEdit"_s, u"анна"_s}, {u"passwordEdit"_s, u"новый"_s}},
          u"Login"_s,
          u"UPDATE Passwords SET UserType = 3 WHERE Id = %1"_s,
          {u"тип пользователя"_s},
          u"typeList"_s,
          u"начальник"_s}},
        {u"part"_s,
         {u"Details"_s,
          u"Изменение детали"_s,
          [](Database& db) {
              // A part belongs to an order, so the order is made first and its id becomes the
              // part's HardwareId.
              const qint64 order = db.append(u"MainTable"_s, OrderRow()
                                                                 .status(2)
                                                                 .getDate(QDate(2026, 3, 1))
                                                                 .model(u"KV-1"_s)
                                                                 .number(QString())
                                                                 .complection(QString())
                                                                 .diagnose(QString())
                                                                 .docNum(1)
                                                                 .memo(QString())
                                                                 .values());
              return db.append(u"Details"_s, {order, u"TDA2030"_s, 120.0});
          },
          [](Database& db, const Settings& settings, qint64 id) {
              // The dialog is opened for an order while the test carries the part's id, so the
              // order is looked up from the part.
              const qint64 order =
                  db.scalar(u"SELECT HardwareId FROM Details WHERE Id = %1"_s.arg(id)).toLongLong();
              // The parts list is not executed; changePart() is called on it directly and has to
              // open the modal editor that the test's hook then handles. The order holds just the
              // one part made above, so there is no other to pick.
              DetailsDialog parts(db, settings, order, 1);
              parts.changePart();
          },
          {{u"detailName"_s, u"Кинескоп"_s}},
          u"Name"_s,
          u"UPDATE Details SET Price = 130.25 WHERE Id = %1"_s,
          {u"Цена детали"_s},
          u"detailPrice"_s,
          u"130,25"_s}},
    };
    return list;
}

// What the editor did, seen from inside while it was open.
struct Seen
{
    // Stays false if no modal came up. The test checks it first, since the other members would
    // then hold mere defaults.
    bool appeared = false;
    bool openAfterSave = false;
    QString storedAfterRefusal;
    QString fresh;
    QString typedFieldAfterRefusal;
    bool openAfterSecondSave = false;
};

// Replaces the text of the named fields by key presses, as a user would. A field that is not found
// fails the test and ends this function, but the caller carries on.
void type(QWidget* dialog, const QList<std::pair<QString, QString>>& typed)
{
    for (const auto& [field, text] : typed) {
        auto* edit = dialog->findChild<QLineEdit*>(field);
        QVERIFY2(edit, qPrintable(field));
        edit->clear();
        typeKeys(edit, text);
    }
}

} // namespace

class NoOverwriteTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row, so the message counts checked below belong to that row alone.
    void init() { scripted().clear(); }

    void editorsKeepOtherDesksWork_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("meanwhile"); // "nothing", "changed" or "deleted"
        // Every engine meets every editor in all three situations: with four editors that makes
        // twelve rows an engine, named like "sqlite client, changed".
        for (const QString& engine : TestDatabase::engines())
            for (const QString& editor : editors().keys())
                for (const QString& meanwhile : {u"nothing"_s, u"changed"_s, u"deleted"_s})
                    QTest::newRow(qPrintable(u"%1 %2, %3"_s.arg(engine, editor, meanwhile)))
                        << engine << editor << meanwhile;
    }
    void editorsKeepOtherDesksWork()
    {
        QFETCH(QString, engine);
        QFETCH(QString, editor);
        QFETCH(QString, meanwhile);
        // Indexing a const QMap returns a copy, and the reference keeps that copy alive until the
        // test function ends. An unknown key would give an empty Editor, not an error.
        const Editor& e = editors()[editor];
        TestDatabase t(engine);
        const Settings settings(t.dir().filePath(u"korvel2.ini"_s));
        const qint64 id = e.make(t.db());
        const auto deskB = t.secondDesk();
        // The first arg() call fills %1 and %2 together and the second one fills %3, giving for
        // the master "SELECT Phone FROM Users WHERE Id = 7" if the id is 7.
        const QString column = u"SELECT %1 FROM %2 WHERE Id = %3"_s.arg(e.checked, e.table).arg(id);
        const QString before = t->scalar(column).toString();

        // Filled inside the hook and checked after the editor has closed: a failing QVERIFY in the
        // lambda would leave the lambda only and could keep the editor open.
        Seen seen;
        // Must be set up before run(), which does not return until the editor has closed. The
        // lambda uses the locals by reference, which works because they outlive that call.
        onNextModal([&](QWidget* dialog) {
            seen.appeared = true;
            type(dialog, e.typed);
            // Desk B acts after A has opened the editor and typed, but before A saves, so what A's
            // editor read is out of date by the time of the click.
            if (meanwhile == u"changed")
                deskB->exec(e.theirs.arg(id));
            else if (meanwhile == u"deleted")
                deskB->exec(u"DELETE FROM %1 WHERE Id = %2"_s.arg(e.table).arg(id));
            clickButton(dialog, e.confirm);
            // A save that went through and a row that is gone both close the editor; a refusal
            // over changed fields keeps it open.
            seen.openAfterSave = dialog->isVisible();
            // Read at once, before the second save below writes the column after all.
            seen.storedAfterRefusal = t->scalar(column).toString();
            if (!seen.openAfterSave)
                return;
            QWidget* fresh = dialog->findChild<QWidget*>(e.freshField);
            // The account's typeList has no "text" property to read, hence the choice by widget
            // class.
            seen.fresh = fresh->property(qobject_cast<QLineEdit*>(fresh) ? "text" : "currentText").toString();
            // Expected to be the stored value again: the refusal reloads the whole editor, so A's
            // typing is dropped as well.
            seen.typedFieldAfterRefusal = dialog->findChild<QLineEdit*>(e.typed.constFirst().first)->text();
            // Typed again over the fresh values, the save goes through.
            type(dialog, e.typed);
            // This time the editor has B's values to compare with, so nothing counts as changed
            // and the save must pass.
            clickButton(dialog, e.confirm);
            seen.openAfterSecondSave = dialog->isVisible();
            // If the second save was refused too, the editor has to be closed here, or exec()
            // would not return and the test would hang instead of failing.
            if (seen.openAfterSecondSave)
                clickButton(dialog, u"cancelButton"_s);
        });
        e.run(t.db(), settings, id);
        QVERIFY(seen.appeared);

        // Just the first typed field is compared with the table; the account's password is typed
        // along with it but not looked up.
        const QString mine = e.typed.constFirst().second;
        if (meanwhile == u"nothing") {
            QVERIFY(scripted().messages.isEmpty());
            QVERIFY(!seen.openAfterSave);
            QCOMPARE(t->scalar(column).toString(), mine);
            return;
        }
        // One message in all, so in the "changed" case the second save must have passed without a
        // word.
        QCOMPARE(scripted().messages.size(), 1);
        const ShownMessage told = scripted().messages.constFirst();
        QCOMPARE(told.caption, e.caption);
        QVERIFY(told.warning);
        if (meanwhile == u"deleted") {
            QCOMPARE(told.text, RowChanged::goneText());
            // Checks the wording itself, as the line above compares the message with the program's
            // own function and would accept any text.
            QVERIFY(told.text.contains(u"удалена на другом рабочем месте"_s));
            QVERIFY(!seen.openAfterSave);
            // A save on a deleted row must not bring it back.
            QCOMPARE(t->scalar(u"SELECT COUNT(*) FROM %1 WHERE Id = %2"_s.arg(e.table).arg(id)).toInt(), 0);
            return;
        }
        // The message names exactly the fields B changed, for the client both the home phone and
        // the type, and not the field A typed in.
        QCOMPARE(told.text, RowChanged::changedText(e.labels));
        QVERIFY(told.text.startsWith(u"Данные изменены на другом рабочем месте"_s));
        // Nothing of desk A's was written; the editor stayed with desk B's values in it.
        QVERIFY(seen.openAfterSave);
        QCOMPARE(seen.storedAfterRefusal, before);
        QCOMPARE(seen.fresh, e.freshText);
        QCOMPARE(seen.typedFieldAfterRefusal, before);
        QVERIFY(!seen.openAfterSecondSave);
        QCOMPARE(t->scalar(column).toString(), mine);
    }

    // The price and name entries close before they save; the check itself is tested here and
    // the refused price leaves the grid to show the stored one.
    void pricesAndNamesKeepOtherDesksWork_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("meanwhile"); // desk B's statement, empty for none
        QTest::addColumn<QString>("told");      // "" saved, "gone", else the changed field
        struct Case
        {
            const char* name;
            QString entry;
            QString meanwhile;
            QString told;
        };
        // Desk B's statements have no WHERE and touch whole tables, which suffices with the one
        // type, firm and category the test adds. The INSERT makes a price for each pair of type
        // and category, so with one of each it makes one row.
        const Case cases[] = {
            {"price unchanged", u"price"_s, QString(), QString()},
            {"price changed", u"price"_s, u"UPDATE Prices SET Price = 600"_s, u"Цена ремонта"_s},
            {"price deleted", u"price"_s, u"DELETE FROM Prices"_s, u"gone"_s},
            {"price cleared over a change", u"clear price"_s, u"UPDATE Prices SET Price = 600"_s,
             u"Цена ремонта"_s},
            {"price set where none was", u"new price"_s,
             u"INSERT INTO Prices (TypeId, CategoryId, Price) SELECT t.Id, c.Id, 700 FROM Types t, Categories c"_s,
             u"Цена ремонта"_s},
            {"new price, none meanwhile", u"new price"_s, QString(), QString()},
            {"type unchanged", u"type"_s, QString(), QString()},
            {"type renamed", u"type"_s, u"UPDATE Types SET Name = 'ТВ'"_s, u"Название типа устройства"_s},
            {"type deleted", u"type"_s, u"DELETE FROM Types"_s, u"gone"_s},
            {"firm renamed", u"firm"_s, u"UPDATE Firms SET Name = 'SONY'"_s, u"Название фирмы"_s},
            {"firm unchanged", u"firm"_s, QString(), QString()},
            {"category renamed", u"category"_s, u"UPDATE Categories SET Name = 'Импорт'"_s,
             u"Название категории"_s},
            {"category deleted", u"category"_s, u"DELETE FROM Categories"_s, u"gone"_s},
        };
        // Thirteen cases for each engine, the case name following the engine's in the row name.
        for (const QString& engine : TestDatabase::engines())
            for (const Case& c : cases)
                QTest::newRow(qPrintable(engine + u' ' + QString::fromLatin1(c.name)))
                    << engine << c.entry << c.meanwhile << c.told;
    }
    void pricesAndNamesKeepOtherDesksWork()
    {
        QFETCH(QString, engine);
        QFETCH(QString, entry);
        QFETCH(QString, meanwhile);
        QFETCH(QString, told);
        TestDatabase t(engine);
        TypesBook types(t.db());
        FirmsBook firms(t.db());
        const qint64 category = *firms.addCategory(u"Импортные"_s);
        const qint64 sony = *firms.addFirm(category, u"Sony"_s);
        const qint64 tv = *types.addType(u"Телевизор"_s);
        // A starting price of 500 for all entries but "new price", which needs the pair to have
        // none. setPrice() takes a guard even for a first price, so one is read right before it.
        if (entry != u"new price")
            types.setPrice(types.watchPrice(tv, category), tv, category, u"500"_s);

        // Desk A reads as its entry opens; desk B writes; desk A saves.
        const RowGuard price = types.watchPrice(tv, category);
        // A guard can also stand for a price that is not there yet; a price inserted meanwhile
        // then counts as a change.
        QCOMPARE(price.exists(), entry != u"new price");
        if (!meanwhile.isEmpty())
            t.secondDesk()->exec(meanwhile);
        // All names and prices in one list, so a write to a wrong table is noticed as well as one
        // to the right table.
        const auto snapshot = [&] {
            QStringList rows;
            for (const QString& sql : {u"SELECT Name FROM Types"_s, u"SELECT Name FROM Firms"_s,
                                       u"SELECT Name FROM Categories"_s, u"SELECT Price FROM Prices"_s}) {
                QSqlQuery q = t->query(sql);
                while (q.next())
                    rows << q.value(0).toString();
            }
            return rows;
        };
        // Taken after desk B's statement: a refused save must leave B's values, not those from
        // before them.
        const QStringList before = snapshot();
        // A price is checked against the guard read earlier, a name against the old name that A
        // saw, passed ahead of the new one.
        const std::function<void()> save = [&] {
            if (entry == u"price" || entry == u"new price")
                types.setPrice(price, tv, category, u"800,5"_s);
            else if (entry == u"clear price")
                types.setPrice(price, tv, category, u"0"_s);
            else if (entry == u"type")
                types.renameType(tv, u"Телевизор"_s, u"Телевизор ЖК"_s);
            else if (entry == u"firm")
                firms.renameFirm(sony, u"Sony"_s, u"Sony Corp."_s);
            else
                firms.renameCategory(category, u"Импортные"_s, u"Зарубежные"_s);
        };
        // Runs save and comes back empty if it went through; if it was refused, the message has
        // already been shown and the refusal is returned.
        const std::optional<RowChanged> refused = SaveOrTell(u"Справочник"_s, save);
        if (told.isEmpty()) {
            QVERIFY(!refused);
            QVERIFY(scripted().messages.isEmpty());
            QVERIFY(snapshot() != before);
            // Holds for "price" and "new price" here; "clear price" ends the same way but has just
            // a refused case, so it does not get this far. The typed "800,5" must come out as
            // 800.50, which is 80050 kopecks.
            if (entry.endsWith(u"price"_s))
                QCOMPARE(types.price(tv, category), std::optional(Money::fromKopecks(80050)));
            return;
        }
        QVERIFY(refused);
        QCOMPARE(refused->gone(), told == u"gone");
        if (!refused->gone())
            QCOMPARE(refused->changed(), QStringList{told});
        QCOMPARE(scripted().messages.size(), 1);
        // The text shown must come from the very refusal that was returned, so the two cannot
        // disagree.
        QCOMPARE(scripted().messages.constFirst().text, refused->message());
        QCOMPARE(snapshot(), before);
    }
};

KORVEL_TEST_MAIN(NoOverwriteTest)
#include "NoOverwriteTest.moc"
