/*
 * Checks the search for an order by one attribute, first through DeviceSearch and then through the
 * FindThat window. The tests fill a database with the same small register of orders and compare
 * the keys that come back. A search covers either the rows shown by a given MainState or the whole
 * database, and its outcome says whether the hit is shown, needs a switch of mode, or is missing.
 * The window reads the current state through one callback and reports a hit through another as
 * key, status and bin flag.
 */
#include "data/Database.h"
#include "data/OrderRow.h"
#include "settings/Settings.h"
#include "tests/support/Interact.h"
#include "tests/support/TestMain.h"
#include "tools/DeviceSearch.h"
#include "tools/FindThat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;
using korvel::test::TestDatabase;

namespace {

// Keys of the orders made by fill(). Zero means "no order", the same value the tests use for a
// search without a hit.
struct Register
{
    qint64 sony = 0, samsung = 0;
    qint64 kv2100 = 0;       // status 2, 2025, Иванов Пётр, Sony
    qint64 kv29 = 0;         // status 1, March 2026, иванова Анна, Samsung
    qint64 kv2100x = 0;      // status 4, 2024, Иванов Пётр, Sony
    qint64 warrantyCase = 0; // status 3 but a warranty case: never searched
    qint64 inBin = 0;        // status 1, in the recycle bin
    qint64 patterns = 0;     // status 1, number "ABX1" before the one with "AB_1%"
    qint64 literal = 0;      // status 1, number "AB_1%"
};

// The warranty and erased flags decide whether an order can be found at all, and in which mode;
// date, status and firm feed the filters.
qint64 addOrder(Database& db, qint64 client, int status, const QDate& date, qint64 firm, const QString& model,
                const QString& number, bool warranty, bool erased, int docNum)
{
    return db.append(u"MainTable"_s, OrderRow()
                                         .clientId(client)
                                         .status(status)
                                         .getDate(date)
                                         .firm(firm)
                                         .model(model)
                                         .number(number)
                                         .attention2(warranty)
                                         .erased(erased)
                                         .docNum(docNum)
                                         .memo(QString())
                                         .values());
}

// The insertion order is part of the data: keys grow with it, and the first hit is the one with
// the lowest key unless a sort is given. Reordering these calls changes the expected results.
Register fill(Database& db)
{
    Register r;
    // One name starts with a capital and the other with a small letter, so "иванов" with case
    // matters finds only the second client. Home and work phones differ too, so mixing up the two
    // columns would show.
    const qint64 ivanov = db.append(
        u"Clients"_s, {u"Иванов Пётр"_s, u"ул. Ленина 5"_s, u"111-22-33"_s, u"555-66-77"_s, false, false});
    const qint64 ivanova = db.append(
        u"Clients"_s, {u"иванова Анна"_s, u"пр. Мира 1"_s, u"222-00-00"_s, u"333-00-00"_s, false, false});
    r.sony = db.append(u"Firms"_s, {0, u"Sony"_s});
    r.samsung = db.append(u"Firms"_s, {0, u"Samsung"_s});
    // Receipt 120 is stored before receipt 12. The prefix "12" therefore hits this order, and the
    // whole value "12" the next one.
    r.kv2100 =
        addOrder(db, ivanov, 2, QDate(2025, 1, 10), r.sony, u"KV-2100"_s, u"SN100"_s, false, false, 120);
    r.kv29 = addOrder(db, ivanova, 1, QDate(2026, 3, 5), r.samsung, u"kv-29"_s, u"SN200"_s, false, false, 12);
    r.kv2100x =
        addOrder(db, ivanov, 4, QDate(2024, 6, 1), r.sony, u"KV-2100X"_s, u"SN300"_s, false, false, 7);
    r.warrantyCase =
        addOrder(db, ivanova, 3, QDate(2025, 5, 5), r.samsung, u"Гарантия"_s, u"W1"_s, true, false, 500);
    r.inBin = addOrder(db, ivanova, 1, QDate(2025, 8, 8), r.samsung, u"Корзина"_s, u"B1"_s, false, true, 600);
    // "ABX1" comes first on purpose: if "_" worked as an SQL wildcard, "AB_" would match it before
    // the order that really contains the underscore.
    r.patterns = addOrder(db, ivanov, 1, QDate(2026, 2, 1), r.sony, u"P1"_s, u"ABX1"_s, false, false, 700);
    r.literal = addOrder(db, ivanov, 1, QDate(2026, 2, 2), r.sony, u"P2"_s, u"AB_1%"_s, false, false, 701);
    return r;
}

// A month or year of 0 leaves that filter off.
MainState mode(int selection, int month = 0, int year = 0)
{
    MainState s;
    s.selectionMode = selection;
    s.monthFilter = month;
    s.yearFilter = year;
    return s;
}

// The defaults describe the loosest local search: a match at the beginning of the value, ignoring
// case, among the shown rows.
SearchCriteria criteria(SearchAttribute attribute, const QString& text, bool caseSensitive = false,
                        bool whole = false, bool global = false)
{
    return {attribute, text, caseSensitive, whole, global};
}

} // namespace

class SearchTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { scripted().clear(); }

    void everyAttribute_data();
    void everyAttribute();
    void shownRowsOnly_data() { korvel::test::addEngineColumn(); }
    void shownRowsOnly();
    void globalSwitchesToStatusOfFirstHit_data() { korvel::test::addEngineColumn(); }
    void globalSwitchesToStatusOfFirstHit();
    void emptyTextAndNoMatch_data() { korvel::test::addEngineColumn(); }
    void emptyTextAndNoMatch();

    void windowRefusesEmptyDatabase();
    void windowHandsHitsToMainTable();
};

// Builds the product of engines and cases. The expected order is given by name because its key
// does not exist until the test body has filled the database.
void SearchTest::everyAttribute_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("attribute");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("expected"); // the key of the Register member, or "" for none

    struct Case
    {
        const char* name;
        SearchAttribute attribute;
        QString text;
        bool caseSensitive;
        bool whole;
        QString expected;
    };
    // When several orders match, the lowest key wins: "kv-21" fits KV-2100 and KV-2100X and gives
    // the first. With case, "kv-" skips both and reaches "kv-29". A match starts at the beginning
    // of the value, so "2100" finds nothing. The quote case checks that the text cannot break the
    // query.
    const QList<Case> cases = {
        {"model prefix ignoring case", SearchAttribute::Model, u"kv-21"_s, false, false, u"kv2100"_s},
        {"model prefix with case", SearchAttribute::Model, u"kv-"_s, true, false, u"kv29"_s},
        {"model whole value", SearchAttribute::Model, u"KV-2100X"_s, false, true, u"kv2100x"_s},
        {"model beginning is not whole", SearchAttribute::Model, u"KV-210"_s, false, true, u""_s},
        {"model inside is no prefix", SearchAttribute::Model, u"2100"_s, false, false, u""_s},
        {"firm", SearchAttribute::FirmName, u"sams"_s, false, false, u"kv29"_s},
        {"serial number", SearchAttribute::Number, u"SN3"_s, false, false, u"kv2100x"_s},
        {"underscore is literal", SearchAttribute::Number, u"AB_"_s, false, false, u"literal"_s},
        {"percent is literal", SearchAttribute::Number, u"AB_1%"_s, false, true, u"literal"_s},
        {"client Cyrillic ignoring case", SearchAttribute::ClientName, u"ИВАНОВА"_s, false, false, u"kv29"_s},
        {"client Cyrillic with case", SearchAttribute::ClientName, u"иванов"_s, true, false, u"kv29"_s},
        {"client whole name", SearchAttribute::ClientName, u"иванов пётр"_s, false, true, u"kv2100"_s},
        {"address", SearchAttribute::ClientAddress, u"пр. Мира"_s, false, false, u"kv29"_s},
        {"home phone", SearchAttribute::ClientHomePhone, u"111"_s, false, false, u"kv2100"_s},
        {"work phone", SearchAttribute::ClientWorkPhone, u"333-00-00"_s, false, true, u"kv29"_s},
        {"receipt number prefix", SearchAttribute::DocNum, u"12"_s, false, false, u"kv2100"_s},
        {"receipt number whole", SearchAttribute::DocNum, u"12"_s, false, true, u"kv29"_s},
        {"quote in text", SearchAttribute::Model, u"KV'"_s, false, false, u""_s},
    };
    // The engine is part of the row name, so a failure shows which database it came from. The
    // attribute travels as int, the type declared for its column.
    for (const QString& engine : TestDatabase::engines())
        for (const Case& c : cases)
            QTest::addRow("%s %s", qPrintable(engine), c.name)
                << engine << int(c.attribute) << c.text << c.caseSensitive << c.whole << c.expected;
}

void SearchTest::everyAttribute()
{
    QFETCH(QString, engine);
    QFETCH(int, attribute);
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, whole);
    QFETCH(QString, expected);
    TestDatabase t(engine);
    const Register r = fill(t.db());
    // A name that is not in this table reads as 0, that is, "no hit expected". A case that expects
    // another order needs its name added here.
    const QHash<QString, qint64> keys{
        {u"kv2100"_s, r.kv2100}, {u"kv29"_s, r.kv29}, {u"kv2100x"_s, r.kv2100x}, {u"literal"_s, r.literal}};
    // No MainState is passed, so mode, month and filter panel play no part.
    const auto hit =
        DeviceSearch(t.db()).findAnywhere(criteria(SearchAttribute(attribute), text, caseSensitive, whole));
    QCOMPARE(hit ? hit->orderId : 0, keys.value(expected, 0));
}

// Repeats one search under different views to show that mode, month, sorting and filter clause
// each decide what can be found.
void SearchTest::shownRowsOnly()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    const Register r = fill(t.db());
    const DeviceSearch search(t.db());
    const auto kv = criteria(SearchAttribute::Model, u"kv"_s);
    // In repair: only kv-29 among the KV models; the bin order is not shown there.
    QCOMPARE(search.findShown(kv, mode(ModeInRepair), {})->orderId, r.kv29);
    // The bin order has status 1 like the orders in repair, so it is the erased flag that keeps it
    // out of this mode and in ModeBin.
    QVERIFY(!search.findShown(criteria(SearchAttribute::Model, u"Корз"_s), mode(ModeInRepair), {}));
    QCOMPARE(search.findShown(criteria(SearchAttribute::Model, u"Корз"_s), mode(ModeBin), {})->orderId,
             r.inBin);
    // A month or year filter hides the order.
    QVERIFY(!search.findShown(kv, mode(ModeInRepair, 4, 2026), {}));
    // The order is dated 5 March 2026, so April hides it and March shows it.
    QCOMPARE(search.findShown(kv, mode(ModeInRepair, 3, 2026), {})->orderId, r.kv29);
    // "First" follows the grid's order: descending by number puts the later order first.
    const auto sony = criteria(SearchAttribute::FirmName, u"Sony"_s);
    // Two Sony orders are in repair, "P1" and "P2"; without a sort column the lower key comes
    // first. KV-2100 is also a Sony but has status 2.
    QCOMPARE(search.findShown(sony, mode(ModeInRepair), {})->orderId, r.patterns);
    MainState descending = mode(ModeInRepair);
    descending.sortDirection = 2;
    // The direction works together with the sort column passed as the third argument: descending
    // by key puts "P2" first.
    QCOMPARE(search.findShown(sony, descending, u"MainTable.Id"_s)->orderId, r.literal);
    // The filter panel's clause narrows the rows as well.
    MainState filtered = mode(ModeInRepair);
    // The clause is an SQL condition on MainTable. Limited to Samsung, the view has no Sony left
    // to find.
    filtered.filterClause = u"(MainTable.Firm = %1)"_s.arg(r.samsung);
    QVERIFY(!search.findShown(sony, filtered, {}));
}

// Covers the outcomes of search(): a hit in another mode, one among the shown rows, one hidden
// after the switch, one in the bin, and none.
void SearchTest::globalSwitchesToStatusOfFirstHit()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    const Register r = fill(t.db());
    const DeviceSearch search(t.db());
    // KV-2100 (status 2) is the first order of the whole database; the view was on the
    // orders in repair for one month.
    const MainState was = mode(ModeInRepair, 3, 2026);
    SearchOutcome out = search.search(criteria(SearchAttribute::Model, u"KV"_s, false, false, true), was, {});
    QCOMPARE(out.kind, SearchOutcome::Switched);
    QCOMPARE(out.hit.status, 2);
    // This order dates from January 2025 while the view was limited to March 2026, so the month
    // filter does not apply after a switch.
    QCOMPARE(out.hit.orderId, r.kv2100);
    QVERIFY(!out.hit.erased);

    // Without the global box the same text finds kv-29 among the shown rows.
    out = search.search(criteria(SearchAttribute::Model, u"KV"_s), was, {});
    QCOMPARE(out.kind, SearchOutcome::Shown);
    QCOMPARE(out.hit.orderId, r.kv29);

    // An order hidden by the filter panel in its status: the mode switches, nothing is selected.
    MainState filtered = was;
    filtered.filterClause = u"(MainTable.Firm = %1)"_s.arg(r.samsung);
    out = search.search(criteria(SearchAttribute::Model, u"KV-2100"_s, false, true, true), filtered, {});
    // The filter clause, unlike the month, still applies after the switch. KV-2100 is a Sony and
    // the clause wants Samsung, so the status is reported but the key is 0.
    QCOMPARE(out.kind, SearchOutcome::Switched);
    QCOMPARE(out.hit.status, 2);
    QCOMPARE(out.hit.orderId, 0);

    // A hit in the recycle bin switches to the bin, where it is shown.
    out = search.search(criteria(SearchAttribute::Model, u"корзина"_s, false, false, true), was, {});
    QCOMPARE(out.kind, SearchOutcome::Switched);
    QVERIFY(out.hit.erased);
    QCOMPARE(out.hit.orderId, r.inBin);
    // The erased flag outranks the status: the order has status 1, yet the mode that shows it is
    // the bin.
    QCOMPARE(DeviceSearch::modeShowing(out.hit), int(ModeBin));

    // Warranty cases are left out even of the whole database.
    out = search.search(criteria(SearchAttribute::Model, u"Гарантия"_s, false, false, true), was, {});
    QCOMPARE(out.kind, SearchOutcome::NotFound);
}

// Empty text is its own outcome, separate from a search that found nothing, so the caller can stay
// silent for one and report the other. A miss gives NotFound with and without the global box.
void SearchTest::emptyTextAndNoMatch()
{
    QFETCH(QString, engine);
    TestDatabase t(engine);
    fill(t.db());
    const DeviceSearch search(t.db());
    QCOMPARE(search.search(criteria(SearchAttribute::Model, {}, false, false, true), mode(1), {}).kind,
             SearchOutcome::Nothing);
    QCOMPARE(search.search(criteria(SearchAttribute::Model, u"zzz"_s), mode(1), {}).kind,
             SearchOutcome::NotFound);
    QCOMPARE(search.search(criteria(SearchAttribute::Model, u"zzz"_s, false, false, true), mode(1), {}).kind,
             SearchOutcome::NotFound);
}

// An order exists, but as a warranty case it does not count, so the database is treated as empty.
void SearchTest::windowRefusesEmptyDatabase()
{
    TestDatabase t;
    Settings settings(t.dir().filePath(u"k.ini"_s));
    // Only a warranty case: nothing to search.
    addOrder(t.db(), 0, 1, QDate(2026, 1, 1), 0, u"X"_s, u""_s, true, false, 1);
    bool called = false;
    // run() returns false after the warning and does not call the hit callback, so the caller has
    // nothing to select.
    QVERIFY(!FindThat::run(
        nullptr, t.db(), settings, [] { return MainState(); }, [] { return QString(); },
        [&](qint64, int, bool) { called = true; }));
    QCOMPARE(scripted().messages.size(), 1);
    QCOMPARE(scripted().messages[0].text, u"Проводить поиск устройства на пустой базе данных смысла нет.\n"
                                          u"Сначала добавьте какое-нибудь устройство в ремонт."_s);
    QCOMPARE(scripted().messages[0].caption, u"Поиск устройства"_s);
    QVERIFY(scripted().messages[0].warning);
    QVERIFY(!called);
}

// Uses one window for several searches in a row; the text and boxes keep their values between
// steps.
void SearchTest::windowHandsHitsToMainTable()
{
    TestDatabase t;
    const Register r = fill(t.db());
    Settings settings(t.dir().filePath(u"k.ini"_s));
    MainState state = mode(ModeInRepair);
    // One inner list per reported hit: key, status, and 1 or 0 for the bin.
    QList<QList<qint64>> calls;
    FindThat window(
        t.db(), settings, [&] { return state; }, [] { return QString(); },
        [&](qint64 id, int status, bool erased) {
            calls << QList<qint64>{id, status, erased ? 1 : 0};
        });
    window.show();
    auto* combo = window.findChild<QComboBox*>(u"attributeCombo"_s);
    auto* edit = window.findChild<QLineEdit*>(u"textEdit"_s);
    QVERIFY(combo && edit);
    // One item for each search attribute, starting with the model.
    QCOMPARE(combo->count(), 8);
    QCOMPARE(combo->currentText(), u"Модель аппарата"_s);

    // Empty text: nothing at all.
    QVERIFY(korvel::test::clickButton(&window, u"findButton"_s));
    QVERIFY(calls.isEmpty());
    QVERIFY(scripted().messages.isEmpty());

    combo->setCurrentIndex(1); // Производитель аппарата
    korvel::test::typeKeys(edit, u"Sams"_s);
    QVERIFY(korvel::test::clickButton(&window, u"findButton"_s));
    QCOMPARE(calls.size(), 1);
    // The status is 0 although the order has status 1: a hit among the shown rows needs no switch
    // of mode, so none is passed. The other Samsung orders are a warranty case and one in the bin.
    QCOMPARE(calls[0], (QList<qint64>{r.kv29, 0, 0}));

    // The whole-value box turns "Sams" into no match, with the message; the window stays.
    QTest::mouseClick(window.findChild<QCheckBox*>(u"wholeCheck"_s), Qt::LeftButton);
    QVERIFY(korvel::test::clickButton(&window, u"findButton"_s));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(scripted().messages.size(), 1);
    QCOMPARE(scripted().messages[0].text, u"Поиск по таким параметрам результатов не дал!"_s);
    QCOMPARE(scripted().messages[0].caption, u"Внимание"_s);
    // A miss is reported as plain information, unlike the warning for an empty database.
    QVERIFY(!scripted().messages[0].warning);
    QVERIFY(window.isVisible());

    // Global: the archive order of Sony is found by its whole model.
    combo->setCurrentIndex(0);
    edit->setText(u"KV-2100X"_s);
    // The whole-value box is still ticked from the step before, so the full model is needed here.
    // The view stays on orders in repair, where a local search would miss this one.
    window.findChild<QCheckBox*>(u"globalCheck"_s)->setChecked(true);
    QVERIFY(korvel::test::clickButton(&window, u"findButton"_s));
    QCOMPARE(calls.size(), 2);
    // Here the real status, 4, is passed, because the main table has to change mode before it can
    // show the order.
    QCOMPARE(calls[1], (QList<qint64>{r.kv2100x, 4, 0}));
}

KORVEL_TEST_MAIN(SearchTest)
#include "SearchTest.moc"
