/*
 * Runs the intake logic against a real database, once for each engine that TestDatabase reports. A
 * data slot lays out rows, and the slot of the same name fetches one row, builds its own
 * IntakeFixture, calls Intake on that database and compares the returned value, the stored rows
 * and the messages shown. Messages go to the shared scripted() recorder, which the fixture's
 * constructor clears, so the fixture has to exist before Intake is called. Expected numbers rest
 * on the fixture's books: two masters, three firms, two types, three clients and no orders.
 */
#include "register/intake/Intake.h"
#include "core/Exception.h"
#include "data/OrderRow.h"
#include "tests/register/intake/IntakeFixture.h"
#include "tests/support/TestMain.h"

using namespace Qt::StringLiterals;
using namespace korvel;
using namespace korvel::test;

// addColumn and QFETCH carry a cell by its metatype, and this names the list type used in the
// "numbers" columns. The macro specialises a Qt template, so it has to stay outside any namespace.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Written as "caption: text", the form lastMessage() builds, so one comparison covers both the
// caption and the wording.
const QString TooFew = u"Поиск пропусков: Слишком мало использовано квитанций для поиска."_s;
const QString NoGap = u"Поиск пропусков: Пропусков в номерах квитанций не найдено."_s;

// A filled-in order for the fixture's books; the caller picks the customer.
IntakeOrder sampleOrder(const IntakeFixture& f)
{
    // clientId is left at its default, which makes finish() create a customer from the name,
    // address and phones below. A test that wants a customer on file sets clientId itself.
    IntakeOrder o;
    o.receiptNumber = u"17"_s;
    o.intakeDate = QDate(2025, 4, 7);
    o.masterId = f.sidorov;
    o.typeId = f.tv;
    o.firmId = f.sony;
    o.model = u"KV-2170"_s;
    o.serialNumber = u"8012345"_s;
    o.completeness = u"пульт"_s;
    o.diagnose = u"нет звука"_s;
    // The line break is deliberate: finishWithNewClient expects it back unchanged from MemoField.
    o.notes = u"позвонить\nвечером"_s;
    o.urgent = true;
    o.clientName = u"Сидоренко Анна"_s;
    o.address = u"ул.Мира 1"_s;
    o.homePhone = u"11-11-11"_s;
    o.workPhone = u"12-12-12"_s;
    return o;
}

// Adds the orders in list order, not sorted, so a test can show that results don't depend on the
// order of insertion. A number may repeat only after the unique index on DocNum has been dropped,
// as gapSearch does.
void addNumbers(IntakeFixture& f, const QList<int>& numbers)
{
    for (int n : numbers)
        f.addOrder(n < 0 ? QVariant() : QVariant(n)); // -1 stands for an order without a number
}

} // namespace

// Qt Test calls a slot's _data partner first and then the slot once per row. Since each run makes
// its own fixture, no rows or settings pass from one test to the next, and the tests can run in
// any order or alone.
class IntakeTest : public QObject
{
    Q_OBJECT

private slots:
    void booksReady_data();
    void booksReady();
    // Tests that vary only by engine share engines() as their data; the others build tables of
    // their own and put the engine in the first column.
    void lists_data() { engines(); }
    void lists();

    void nextNumber_data();
    void nextNumber();
    void gapSearch_data();
    void gapSearch();
    void checkNumber_data();
    void checkNumber();

    void workloadAndPrice_data() { engines(); }
    void workloadAndPrice();

    void suggestions_data();
    void suggestions();
    void streetCompletion_data();
    void streetCompletion();

    void finishWithNewClient_data() { engines(); }
    void finishWithNewClient();
    void finishWithKnownClient_data() { engines(); }
    void finishWithKnownClient();
    void emptyFieldsBecomeEmptyTexts_data() { engines(); }
    void emptyFieldsBecomeEmptyTexts();
    void refusals_data();
    void refusals();
    void numberTakenByAnotherDesk_data() { engines(); }
    void numberTakenByAnotherDesk();
    void failedOrderLeavesNoClient_data() { engines(); }
    void failedOrderLeavesNoClient();

private:
    // Kept out of the private slots section, because Qt Test would otherwise run it as a test of
    // its own.
    static void engines()
    {
        QTest::addColumn<QString>("engine");
        for (const QString& e : TestDatabase::engines())
            QTest::newRow(qPrintable(e)) << e;
    }
};

// Covers the four combinations of filled and empty books. The engine name goes into the row tag so
// that tags stay distinct and a failure shows which engine it came from.
void IntakeTest::booksReady_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("firm");
    QTest::addColumn<bool>("type");
    for (const QString& e : TestDatabase::engines()) {
        QTest::addRow("%s: neither", qPrintable(e)) << e << false << false;
        QTest::addRow("%s: no types", qPrintable(e)) << e << true << false;
        QTest::addRow("%s: no firms", qPrintable(e)) << e << false << true;
        QTest::addRow("%s: both", qPrintable(e)) << e << true << true;
    }
}

void IntakeTest::booksReady()
{
    QFETCH(QString, engine);
    QFETCH(bool, firm);
    QFETCH(bool, type);
    // The false argument skips the fixture's books; with them, Firms and Types would already hold
    // rows and the refusing cases could not arise.
    IntakeFixture f(engine, false);
    // The firm gets no category, so a bare firm is enough for the books to count as ready.
    if (firm)
        f.t->append(u"Firms"_s, {QVariant(), u"Sony"_s});
    if (type)
        f.t->append(u"Types"_s, {u"Телевизор"_s});
    QCOMPARE(Intake::booksReady(f.t.db()), firm && type);
    if (firm && type) {
        QVERIFY(scripted().messages.isEmpty());
    } else {
        // Exactly one message is expected even when both books are empty: the two shortages share
        // one text.
        QCOMPARE(scripted().messages.size(), 1);
        // The break inside this text is a lone carriage return, and the comparison is exact, so
        // changing it to a newline on either side fails the test.
        QCOMPARE(scripted().messages.at(0).text,
                 u"У Вас не готовы справочники типов и фирм.\rСначала заполните их."_s);
        QCOMPARE(scripted().messages.at(0).caption, u"Добавление устройства"_s);
        QVERIFY(scripted().messages.at(0).warning);
    }
}

void IntakeTest::lists()
{
    QFETCH(QString, engine);
    IntakeFixture f(engine);
    // A surname with null given names. It is appended last yet expected in the middle of the list,
    // which shows that masters come sorted by name and not by id.
    f.t->append(u"Users"_s, {u"Белов"_s, QVariant(), QVariant(), QString(), QString(), 1, 0.0});
    Intake intake(f.t.db(), f.settings);

    const QList<NamedItem> masters = intake.masters();
    QCOMPARE(masters.size(), 3);
    // The name is the surname plus two initials, each with a dot: Андреев Олег Борисович becomes
    // "Андреев О.Б.". With null given names the dots remain, hence "Белов .." below.
    QCOMPARE(masters.at(0).name, u"Андреев О.Б."_s);
    QCOMPARE(masters.at(0).id, f.andreev);
    QCOMPARE(masters.at(1).name, u"Белов .."_s); // a master with no given names still shows
    QCOMPARE(masters.at(2).name, u"Сидоров П.И."_s);

    const QList<NamedItem> firms = intake.firms();
    // All three firms are listed, including Akai, which has no category; a query that joined firms
    // to categories strictly would lose it.
    QCOMPARE(firms.size(), 3);
    // Russian alphabetical order: Cyrillic before Latin.
    QCOMPARE(firms.at(0).name, u"Горизонт"_s);
    QCOMPARE(firms.at(1).name, u"Akai"_s);
    QCOMPARE(firms.at(2).name, u"Sony"_s);
    QCOMPARE(firms.at(2).id, f.sony);
    const QList<NamedItem> types = intake.types();
    QCOMPARE(types.size(), 2);
    // Магнитола was added after Телевизор but sorts before it, so tv is expected at index 1.
    QCOMPARE(types.at(0).name, u"Магнитола"_s);
    QCOMPARE(types.at(1).id, f.tv);
}

// Orders without a number don't count, so a register holding only those starts at 1 like an empty
// one. Holes are ignored too: 1, 2, 40, 4 gives 41, not 3.
void IntakeTest::nextNumber_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("next");
    for (const QString& e : TestDatabase::engines()) {
        QTest::addRow("%s: empty register", qPrintable(e)) << e << QList<int>{} << 1;
        // Two null numbers in one register also need the unique index on DocNum to accept repeated
        // nulls.
        QTest::addRow("%s: orders without numbers", qPrintable(e)) << e << QList<int>{-1, -1} << 1;
        QTest::addRow("%s: largest plus one", qPrintable(e)) << e << QList<int>{1, 2, 40, 4} << 41;
    }
}

void IntakeTest::nextNumber()
{
    QFETCH(QString, engine);
    QFETCH(QList<int>, numbers);
    QFETCH(int, next);
    IntakeFixture f(engine);
    addNumbers(f, numbers);
    QCOMPARE(Intake(f.t.db(), f.settings).nextReceiptNumber(), next);
}

// A row expects either a proposed number with an empty message, or 0 with one of the two warnings.
void IntakeTest::gapSearch_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("found"); // 0: nothing proposed
    QTest::addColumn<QString>("message");
    for (const QString& e : TestDatabase::engines()) {
        // The bytes need a named owner because n points into them and is used by all the addRow
        // calls below; a temporary would be gone after its own statement.
        const QByteArray engine = e.toLocal8Bit();
        const char* n = engine.constData();
        QTest::addRow("%s: empty register", n) << e << QList<int>{} << 0 << TooFew;
        QTest::addRow("%s: one number", n) << e << QList<int>{5} << 0 << TooFew;
        // Three orders but one number: the minimum for a search is counted in numbers, not in
        // orders.
        QTest::addRow("%s: one number among unnumbered", n) << e << QList<int>{-1, 5, -1} << 0 << TooFew;
        QTest::addRow("%s: 1 2 4", n) << e << QList<int>{1, 2, 4} << 3 << QString();
        // An unbroken run still yields a proposal, the number after its end: 1 2 3 gives 4.
        QTest::addRow("%s: 1 2 3", n) << e << QList<int>{1, 2, 3} << 4 << QString();
        // Same run as above with 2 repeated, and now nothing is proposed and NoGap is shown. Keep
        // both rows, as they pin down how a duplicate changes the result.
        QTest::addRow("%s: 1 2 2 3", n) << e << QList<int>{1, 2, 2, 3} << 0 << NoGap;
        // Sorted, the numbers are 1 3 7 9, with holes at 2, 4 to 6 and 8; the lowest one, 2, is
        // expected.
        QTest::addRow("%s: first gap wins", n) << e << QList<int>{9, 7, 1, 3} << 2 << QString();
        // The search begins at the smallest number in use, so 1 to 4 are not offered and the first
        // hole after 5 6 is 7.
        QTest::addRow("%s: run from the smallest", n) << e << QList<int>{5, 6, 9} << 7 << QString();
    }
}

void IntakeTest::gapSearch()
{
    QFETCH(QString, engine);
    QFETCH(QList<int>, numbers);
    QFETCH(int, found);
    QFETCH(QString, message);
    IntakeFixture f(engine);
    // The index allows one order per number; the repeated number comes from an older register.
    if (numbers.size() != QSet<int>(numbers.begin(), numbers.end()).size())
        f.t->exec(u"DROP INDEX MainTableDocNumUnique"_s);
    // Has to come after the index is dropped, or the second order numbered 2 would be refused on
    // insert.
    addNumbers(f, numbers);

    const std::optional<int> gap = Intake(f.t.db(), f.settings).findGap();
    // An empty optional becomes 0, matching the "found" column. That is unambiguous here because
    // no row expects 0 as a real proposal.
    QCOMPARE(gap.value_or(0), found);
    QCOMPARE(lastMessage(), message);
    // The guard also protects constLast(), which must not be called on an empty list; a successful
    // search leaves no message.
    if (!message.isEmpty())
        QVERIFY(scripted().messages.constLast().warning);
}

// Text that is not a whole number gets the same prompt as an empty field. Blanks around a number
// are ignored, so " 2 " is found in use just like "2".
void IntakeTest::checkNumber_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("free");
    QTest::addColumn<QString>("message");
    const QString fill = u"Что же Вы хотите проверять?: Заполните, пожалуйста, поле \"номер квитанции\"."_s;
    const QString used = u"Проверка номера квитанции: Квитанция с таким номером уже существует!"_s;
    for (const QString& e : TestDatabase::engines()) {
        const QByteArray engine = e.toLocal8Bit();
        const char* n = engine.constData();
        QTest::addRow("%s: empty", n) << e << QString() << false << fill;
        QTest::addRow("%s: letters", n) << e << u"12а"_s << false << fill;
        QTest::addRow("%s: fraction", n) << e << u"1,5"_s << false << fill;
        QTest::addRow("%s: used", n) << e << u"2"_s << false << used;
        QTest::addRow("%s: used, with blanks", n) << e << u" 2 "_s << false << used;
        QTest::addRow("%s: free", n) << e << u"3"_s << true << QString();
    }
}

void IntakeTest::checkNumber()
{
    QFETCH(QString, engine);
    QFETCH(QString, typed);
    QFETCH(bool, free);
    QFETCH(QString, message);
    IntakeFixture f(engine);
    // Takes 1 and 2, which makes "2" the used number and "3" the free one in the rows.
    addNumbers(f, {1, 2});
    QCOMPARE(Intake(f.t.db(), f.settings).checkNumber(typed), free);
    QCOMPARE(lastMessage(), message);
}

// Workload counts a master's orders in status 1 only. The price is looked up by the type and by
// the category of the firm, not by the firm itself.
void IntakeTest::workloadAndPrice()
{
    QFETCH(QString, engine);
    IntakeFixture f(engine);
    f.addOrder(1, 1, f.sidorov);
    f.addOrder(2, 1, f.sidorov);
    f.addOrder(3, 2, f.sidorov); // repaired: no longer his load
    f.addOrder(4, 1, f.andreev);
    Intake intake(f.t.db(), f.settings);

    // Id 0 gives a word instead of a count, while an id with no orders, such as 999, gives a plain
    // zero.
    QCOMPARE(intake.workload(0), u"нет"_s);
    QCOMPARE(intake.workload(f.sidorov), u"2 шт."_s);
    QCOMPARE(intake.workload(f.andreev), u"1 шт."_s);
    QCOMPARE(intake.workload(999), u"0 шт."_s);

    // Sony belongs to the imported category, whose price for tv is 1500.5; the text uses a decimal
    // comma and the default currency.
    QCOMPARE(intake.priceText(f.tv, f.sony), u"1500,5 руб."_s);
    QCOMPARE(intake.priceText(f.radio, f.sony), u"не задана"_s);    // no price for the type
    QCOMPARE(intake.priceText(f.tv, f.horizont), u"не задана"_s);   // none in that category
    QCOMPARE(intake.priceText(f.tv, f.orphanFirm), u"не задана"_s); // firm without a category
    // Changed after intake was built, and the next call must show the new unit. Storing the
    // currency inside Intake at construction would break this.
    f.settings.set(keys::MoneyValue, u"грн."_s);
    QCOMPARE(intake.priceText(f.tv, f.sony), u"1500,5 грн."_s);
}

// Matching is by the start of the name, with case ignored and results sorted: "Иван" gives
// Иваненко before Иванов, though Иванов was added first.
void IntakeTest::suggestions_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("names");
    for (const QString& e : TestDatabase::engines()) {
        const QByteArray engine = e.toLocal8Bit();
        const char* n = engine.constData();
        QTest::addRow("%s: two by prefix", n)
            << e << u"Иван"_s << QStringList{u"Иваненко Петр"_s, u"Иванов Иван"_s};
        // Worth its own row on SQLite, whose built-in LIKE folds case for ASCII letters only, not
        // for Cyrillic.
        QTest::addRow("%s: letter case aside", n) << e << u"иВАНОВ"_s << QStringList{u"Иванов Иван"_s};
        QTest::addRow("%s: whole name", n) << e << u"Петров Сергей"_s << QStringList{u"Петров Сергей"_s};
        // Иваненко Петр contains the text as well, but not at the start, so it must stay out.
        QTest::addRow("%s: only at the start", n) << e << u"Петр"_s << QStringList{u"Петров Сергей"_s};
        QTest::addRow("%s: longer than any name", n) << e << u"Петров Сергейович"_s << QStringList{};
        QTest::addRow("%s: percent is no wildcard", n) << e << u"%"_s << QStringList{};
        // Read as a pattern, "Ив_н" would match both Иванов and Иваненко; an empty result proves
        // the underscore is taken literally.
        QTest::addRow("%s: underscore is no wildcard", n) << e << u"Ив_н"_s << QStringList{};
        QTest::addRow("%s: quote", n) << e << u"O'"_s << QStringList{u"O'Brien"_s};
        // An empty prefix fits every name, yet the expected answer is no suggestions rather than
        // the whole client list.
        QTest::addRow("%s: empty text", n) << e << QString() << QStringList{};
    }
}

void IntakeTest::suggestions()
{
    QFETCH(QString, engine);
    QFETCH(QString, typed);
    QFETCH(QStringList, names);
    IntakeFixture f(engine);
    // Serves the quote row, where the apostrophe must reach the database as data and not end an
    // SQL literal.
    f.addClient(u"O'Brien"_s, QVariant(), QVariant(), QVariant());
    QStringList got;
    for (const ClientMatch& c : Intake(f.t.db(), f.settings).clientsStartingWith(typed))
        got << c.name;
    QCOMPARE(got, names);
}

// The result is only the part to append to the typed text. For "ул.Лен" both Ленина and
// Ленинградская fit; Ленина sorts first, so "ина " is returned, with the blank that follows the
// street in the address.
void IntakeTest::streetCompletion_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("completion");
    for (const QString& e : TestDatabase::engines()) {
        const QByteArray engine = e.toLocal8Bit();
        const char* n = engine.constData();
        // Clients live at "ул.Ленина 5", "ул.Ленинградская 3" and "г.Тверь, ул.Садовая".
        QTest::addRow("%s: first street in order, up to the blank", n) << e << u"ул.Лен"_s << u"ина "_s;
        QTest::addRow("%s: a longer start picks the other", n) << e << u"ул.Ленинг"_s << u"радская "_s;
        QTest::addRow("%s: whole street adds the blank", n) << e << u"ул.Ленина"_s << u" "_s;
        // Садовая ends its address, so there is no blank to take over and none is added.
        QTest::addRow("%s: street at the end of an address", n) << e << u"ул.Сад"_s << u"овая"_s;
        // Only the text after the street mark is matched: Москва is in no stored address, yet the
        // street is still completed.
        QTest::addRow("%s: after a town", n) << e << u"г.Москва, ул.Лен"_s << u"ина "_s;
        QTest::addRow("%s: blank after the mark", n) << e << u"ул. Лен"_s << QString();
        // This is the very start of a stored address, but a blank after the mark already rules out
        // a completion.
        QTest::addRow("%s: blank in the street", n) << e << u"ул.Ленина 5"_s << QString();
        QTest::addRow("%s: nothing after the mark", n) << e << u"ул."_s << QString();
        QTest::addRow("%s: no mark", n) << e << u"Ленина"_s << QString();
        QTest::addRow("%s: unknown street", n) << e << u"ул.Пуш"_s << QString();
        // Unlike the client search, this one is case-sensitive.
        QTest::addRow("%s: letter case counts", n) << e << u"ул.лен"_s << QString();
        QTest::addRow("%s: wildcard is literal", n) << e << u"ул.Л%"_s << QString();
    }
}

void IntakeTest::streetCompletion()
{
    QFETCH(QString, engine);
    QFETCH(QString, typed);
    QFETCH(QString, completion);
    IntakeFixture f(engine);
    // A client with a null address sits among the candidates, so the search has to cope with it in
    // every row.
    f.addClient(u"Без адреса"_s, QVariant(), QVariant(), QVariant());
    QCOMPARE(Intake(f.t.db(), f.settings).streetCompletion(typed), completion);
}

// With no clientId, finish() adds the customer first-hand and returns both new ids; the rows are
// read back through those ids to check them column by column.
void IntakeTest::finishWithNewClient()
{
    QFETCH(QString, engine);
    IntakeFixture f(engine);
    const int clientsBefore = f.count(u"Clients"_s);
    Intake intake(f.t.db(), f.settings);
    const IntakeResult r = intake.finish(sampleOrder(f));
    QCOMPARE(r.outcome, IntakeOutcome::Ok);
    QVERIFY(scripted().messages.isEmpty());
    QCOMPARE(f.count(u"Clients"_s), clientsBefore + 1);

    const QSqlRecord client = f.row(u"Clients"_s, r.clientId);
    QCOMPARE(client.value(u"Name"_s).toString(), u"Сидоренко Анна"_s);
    QCOMPARE(client.value(u"Address"_s).toString(), u"ул.Мира 1"_s);
    QCOMPARE(client.value(u"PhoneH"_s).toString(), u"11-11-11"_s);
    QCOMPARE(client.value(u"PhoneW"_s).toString(), u"12-12-12"_s);
    QCOMPARE(client.value(u"TooBad"_s).toBool(), false);
    // A null would also convert to false, so the comparison above can't tell the two apart; this
    // check demands a stored value.
    QVERIFY(!client.value(u"TooBad"_s).isNull());
    QCOMPARE(client.value(u"TooGood"_s).toBool(), false);
    QVERIFY(!client.value(u"TooGood"_s).isNull());

    QCOMPARE(f.count(u"MainTable"_s), 1);
    const QSqlRecord order = f.row(u"MainTable"_s, r.orderId);
    QCOMPARE(order.value(u"MasterId"_s).toLongLong(), f.sidorov);
    QCOMPARE(order.value(u"ClientId"_s).toLongLong(), r.clientId);
    QCOMPARE(order.value(u"Status"_s).toInt(), 1);
    QCOMPARE(order.value(u"GetDate"_s).toDate(), QDate(2025, 4, 7));
    QCOMPARE(order.value(u"Type"_s).toLongLong(), f.tv);
    QCOMPARE(order.value(u"Firm"_s).toLongLong(), f.sony);
    QCOMPARE(order.value(u"Model"_s).toString(), u"KV-2170"_s);
    QCOMPARE(order.value(u"Number"_s).toString(), u"8012345"_s);
    QCOMPARE(order.value(u"Complection"_s).toString(), u"пульт"_s);
    QCOMPARE(order.value(u"Diagnose"_s).toString(), u"нет звука"_s);
    // Attention1 holds the urgent flag, while Attention2 and Erased must start as false.
    QCOMPARE(order.value(u"Attention1"_s).toBool(), true);
    QCOMPARE(order.value(u"Attention2"_s).toBool(), false);
    QCOMPARE(order.value(u"Erased"_s).toBool(), false);
    QCOMPARE(order.value(u"DocNum"_s).toInt(), 17);
    QCOMPARE(order.value(u"MemoField"_s).toString(), u"позвонить\nвечером"_s);
}

// A set clientId wins over the typed customer fields: sampleOrder still carries another name and
// address, and neither a new row nor a change to the old one may result.
void IntakeTest::finishWithKnownClient()
{
    QFETCH(QString, engine);
    IntakeFixture f(engine);
    const int clientsBefore = f.count(u"Clients"_s);
    IntakeOrder o = sampleOrder(f);
    o.clientId = f.petrov;
    // Leaving the order without a master is allowed; 0 is not among the required fields.
    o.masterId = 0;
    o.urgent = false;
    // The blanks must be stripped before conversion, so 18 is stored.
    o.receiptNumber = u" 18 "_s;
    const IntakeResult r = Intake(f.t.db(), f.settings).finish(o);
    QCOMPARE(r.outcome, IntakeOutcome::Ok);
    QCOMPARE(r.clientId, f.petrov);
    QCOMPARE(f.count(u"Clients"_s), clientsBefore);
    // The customer on file stays as it was, whatever the fields held.
    QCOMPARE(f.row(u"Clients"_s, f.petrov).value(u"Address"_s).toString(), u"г.Тверь, ул.Садовая"_s);
    const QSqlRecord order = f.row(u"MainTable"_s, r.orderId);
    QCOMPARE(order.value(u"ClientId"_s).toLongLong(), f.petrov);
    QCOMPARE(order.value(u"MasterId"_s).toLongLong(), 0);
    QCOMPARE(order.value(u"Attention1"_s).toBool(), false);
    QCOMPARE(order.value(u"DocNum"_s).toInt(), 18);
}

void IntakeTest::emptyFieldsBecomeEmptyTexts()
{
    QFETCH(QString, engine);
    IntakeFixture f(engine);
    // Only the number, date, type, firm and model are set. The other texts are null QStrings,
    // which Qt would bind as SQL NULL, so they have to be turned into empty texts on the way.
    IntakeOrder o;
    o.receiptNumber = u"5"_s;
    o.intakeDate = QDate(2025, 1, 2);
    o.typeId = f.radio;
    o.firmId = f.horizont;
    o.model = u"Вега"_s;
    const IntakeResult r = Intake(f.t.db(), f.settings).finish(o);
    QCOMPARE(r.outcome, IntakeOutcome::Ok);
    const QSqlRecord client = f.row(u"Clients"_s, r.clientId);
    for (const QString& column : {u"Name"_s, u"Address"_s, u"PhoneH"_s, u"PhoneW"_s}) {
        // The null check comes separately because toString() gives an empty string for NULL too,
        // and QString equality treats null and empty alike.
        QVERIFY2(!client.value(column).isNull(), qPrintable(column));
        QCOMPARE(client.value(column).toString(), QString());
    }
    const QSqlRecord order = f.row(u"MainTable"_s, r.orderId);
    for (const QString& column : {u"Number"_s, u"Complection"_s, u"Diagnose"_s, u"MemoField"_s}) {
        QVERIFY2(!order.value(column).isNull(), qPrintable(column));
        QCOMPARE(order.value(column).toString(), QString());
    }
}

// Rows list the checks that stop an order. The outcome travels as int so that the enum needs no
// metatype.
void IntakeTest::refusals_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    const QString intake = u"Добавление устройства: "_s;
    for (const QString& e : TestDatabase::engines()) {
        const QByteArray engine = e.toLocal8Bit();
        const char* n = engine.constData();
        QTest::addRow("%s: no model", n) << e << QString() << u"17"_s << int(IntakeOutcome::ModelMissing)
                                         << u"Внимание: Вы не заполнили обязательные поля!"_s;
        QTest::addRow("%s: blank model", n) << e << u"  "_s << u"17"_s << int(IntakeOutcome::ModelMissing)
                                            << u"Внимание: Вы не заполнили обязательные поля!"_s;
        // Both faults at once: the model is missing and number 2 is taken. The model has to be
        // reported, which fixes the order of the checks.
        QTest::addRow("%s: model first", n) << e << QString() << u"2"_s << int(IntakeOutcome::ModelMissing)
                                            << u"Внимание: Вы не заполнили обязательные поля!"_s;
        QTest::addRow("%s: no number", n) << e << u"M"_s << QString() << int(IntakeOutcome::NumberMissing)
                                          << intake + u"Укажите, пожалуйста, номер квитанции."_s;
        QTest::addRow("%s: number not integer", n)
            << e << u"M"_s << u"17б"_s << int(IntakeOutcome::NumberNotInteger)
            << intake + u"Номер квитанции должен быть целым числом."_s;
        // 99999999999 is a whole number but exceeds the 32-bit int maximum of 2147483647, and it
        // gets the same refusal as letters.
        QTest::addRow("%s: number too large", n)
            << e << u"M"_s << u"99999999999"_s << int(IntakeOutcome::NumberNotInteger)
            << intake + u"Номер квитанции должен быть целым числом."_s;
        QTest::addRow("%s: number used", n) << e << u"M"_s << u"2"_s << int(IntakeOutcome::NumberUsed)
                                            << intake + u"Такой номер квитанции уже существует!"_s;
    }
}

void IntakeTest::refusals()
{
    QFETCH(QString, engine);
    QFETCH(QString, model);
    QFETCH(QString, number);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    IntakeFixture f(engine);
    // Occupies number 2 for the "used" rows; it is also the single order still expected in
    // MainTable at the end.
    f.addOrder(2);
    const int clients = f.count(u"Clients"_s);
    IntakeOrder o = sampleOrder(f);
    o.model = model;
    o.receiptNumber = number;
    const IntakeResult r = Intake(f.t.db(), f.settings).finish(o);
    QCOMPARE(int(r.outcome), outcome);
    // One message per refusal: checking stops at the first fault instead of reporting them one
    // after another.
    QCOMPARE(scripted().messages.size(), 1);
    QCOMPARE(lastMessage(), message);
    QVERIFY(scripted().messages.constLast().warning);
    // sampleOrder would create a customer, so an unchanged count shows that a refused order writes
    // nothing.
    QCOMPARE(f.count(u"Clients"_s), clients);
    QCOMPARE(f.count(u"MainTable"_s), 1);
}

// Calls validate() and write() separately to open the interval in which a number that was free
// gets taken. The earlier check is then out of date, and write() has to notice the clash itself.
void IntakeTest::numberTakenByAnotherDesk()
{
    QFETCH(QString, engine);
    IntakeFixture f(engine);
    const int clients = f.count(u"Clients"_s);
    Intake intake(f.t.db(), f.settings);
    const IntakeOrder o = sampleOrder(f);
    const IntakeResult checked = intake.validate(o);
    QCOMPARE(checked.outcome, IntakeOutcome::Ok);
    QCOMPARE(checked.receiptNumber, 17);

    // Meanwhile the other desk registers an order under the same receipt number.
    {
        // A second connection to the same database, so this row is not part of anything the first
        // connection does. The block ends the object before write() runs.
        Database otherDesk(f.t->params());
        otherDesk.open();
        otherDesk.append(u"MainTable"_s, OrderRow()
                                             .getDate(QDate(2025, 4, 7))
                                             .type(f.tv)
                                             .firm(f.sony)
                                             .model(u"Другой"_s)
                                             .number(QString())
                                             .complection(QString())
                                             .diagnose(QString())
                                             .docNum(17)
                                             .memo(QString())
                                             .values());
    }

    const IntakeResult r = intake.write(o, checked.receiptNumber);
    // The clash comes back as an ordinary outcome with the usual message, not as an exception.
    QCOMPARE(r.outcome, IntakeOutcome::NumberUsed);
    QCOMPARE(lastMessage(), u"Добавление устройства: Такой номер квитанции уже существует!"_s);
    // Neither the customer nor the order of this desk was kept.
    QCOMPARE(f.count(u"Clients"_s), clients);
    QCOMPARE(f.count(u"MainTable"_s), 1);
    QCOMPARE(f.t->scalar(u"SELECT Model FROM MainTable"_s).toString(), u"Другой"_s);
    // The connection is usable afterwards: the next number goes through.
    IntakeOrder again = o;
    // 17 is now the largest number, so this yields 18.
    again.receiptNumber = QString::number(intake.nextReceiptNumber());
    QCOMPARE(intake.finish(again).outcome, IntakeOutcome::Ok);
    QCOMPARE(f.count(u"Clients"_s), clients + 1);
}

void IntakeTest::failedOrderLeavesNoClient()
{
    QFETCH(QString, engine);
    IntakeFixture f(engine);
    const int clients = f.count(u"Clients"_s);
    // The order's insert fails for a reason that has nothing to do with the number.
    f.t->exec(u"ALTER TABLE MainTable RENAME COLUMN MemoField TO Memo"_s);
    Intake intake(f.t.db(), f.settings);
    // A failure other than a taken number reaches the caller as DatabaseError, with no message
    // shown, so whoever calls finish() must be ready to catch it.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, intake.finish(sampleOrder(f)));
    // The customer and the order stand or fall together; a customer kept without an order would
    // raise this count by one.
    QCOMPARE(f.count(u"Clients"_s), clients);
    QVERIFY(scripted().messages.isEmpty());
}

// The class with Q_OBJECT lives in a .cpp, so its moc output is included by hand below, where the
// class is already defined.
KORVEL_TEST_MAIN(IntakeTest)
#include "IntakeTest.moc"
