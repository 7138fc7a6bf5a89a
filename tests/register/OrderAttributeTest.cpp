/*
 * Checks the texts that OrderAttribute::value returns for numbered attributes of a repair order,
 * and the calendar arithmetic of OrderAttribute::wholeMonths. The tests of order texts build a
 * Fixture, which fills a TestDatabase with two orders, read one of them back through the main
 * table query with row(), and hand that record to value() together with a code and a fallback
 * text. Their data slots repeat the cases for each engine of TestDatabase, so one set of
 * expectations holds for them all. The month tests need no database, because wholeMonths is
 * static.
 */
#include "register/OrderAttribute.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "register/MainTableQuery.h"
#include "settings/Settings.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TestDatabase;

namespace {

// A small register: one fully described order (42 after the fillers), and a bare one.
struct Fixture
{
    // Rows go in parents first, because append() returns the key that a later row stores: the
    // category's key goes into the firm, and the master, client, type and firm keys go into the
    // order. The amounts differ from one another, so a mixed-up sum shows: repair 1500.5, parts
    // 120 + 30 = 150, together 1650.5.
    explicit Fixture(const QString& engine) : t(engine), settings(t.dir().filePath(u"korvel2.ini"_s))
    {
        Database& db = t.db();
        master = db.append(
            u"Users"_s, {u"Белов"_s, u"Андрей"_s, u"Сергеевич"_s, u"ул.Лесная 3"_s, u"22-50-33"_s, 2, 40.0});
        const qint64 cat = db.append(u"Categories"_s, {u"Импорт"_s});
        const qint64 firm = db.append(u"Firms"_s, {cat, u"Sony"_s});
        const qint64 type = db.append(u"Types"_s, {u"Телевизор"_s});
        // The two flags at the end are both set, which gives code 20 its case of a client marked
        // twice.
        client = db.append(u"Clients"_s, {u"Иванов Иван Иванович"_s, u"ул.Мира 1-2"_s, u"21-21-21"_s,
                                          QString(), true, true});
        full = db.append(u"MainTable"_s, OrderRow()
                                             .masterId(master)
                                             .clientId(client)
                                             .status(3)
                                             .getDate(QDate(2026, 1, 15))
                                             .type(type)
                                             .firm(firm)
                                             .model(u"KV-2170"_s)
                                             .number(u"8012345"_s)
                                             .complection(u"пульт"_s)
                                             .diagnose(u"нет звука"_s)
                                             .attention1(true)
                                             .docNum(17)
                                             .memo(u"позвонить"_s)
                                             .values());
        // These rows belong to the order through its key, so they can only follow it. Two Details
        // rows give code 30 its count of 2, and the Sended dates 15.01 and 15.07 give code 27 its
        // six months.
        db.append(u"Repaired"_s, {full, QDate(2026, 1, 20), 1500.5, u"замена микросхемы"_s});
        db.append(u"Details"_s, {full, u"TDA2030"_s, 120.0});
        db.append(u"Details"_s, {full, u"Конденсатор"_s, 30.0});
        db.append(u"Sended"_s, {full, QDate(2026, 1, 15), QDate(2026, 7, 15)});
        // Client, type and firm point at key 999, for which the fixture adds no row, so a lookup
        // through them has nothing to find. The 2024 intake also sets the lower end of the
        // register's years, 2024 to 2026, which codes 38 and 39 return.
        bare = db.append(u"MainTable"_s, OrderRow()
                                             .clientId(999)
                                             .getDate(QDate(2024, 5, 2))
                                             .type(999)
                                             .firm(999)
                                             .model(QVariant())
                                             .number(QVariant())
                                             .complection(QVariant())
                                             .diagnose(QVariant())
                                             .values());
    }

    // Gives the order as the main table query delivers it, not as the bare MainTable row, because
    // value() is tested on such records.
    QSqlRecord row(qint64 id)
    {
        MainState state;
        // The stored status doubles as the selection mode, so the query is built for the list in
        // which an order of that status belongs; the filter clause then narrows it to the one key.
        state.selectionMode = int(t->scalar(u"SELECT Status FROM MainTable WHERE Id = %1"_s.arg(id)).toInt());
        state.filterClause = u"(MainTable.Id = %1)"_s.arg(id);
        QSqlQuery q = t->query(MainTableQuery::build(state, {}, t->dialect()));
        // The query must stand on a row before record() is called, as QSqlQuery fills in the
        // values only then.
        q.next();
        return q.record();
    }

    // Must stay declared before settings: members are initialized in declaration order, and the
    // initializer of settings calls t.dir().
    TestDatabase t;
    Settings settings;
    qint64 master = 0, client = 0, full = 0, bare = 0;
};

} // namespace

// Qt Test runs the private slots. A slot ending in _data supplies rows for the slot of the same
// name without the suffix, which then runs once per row.
class OrderAttributeTest : public QObject
{
    Q_OBJECT

private slots:
    void describedOrder_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected");
        // Code 19 expects an empty text even though a fallback is passed, while 40 and -1 expect
        // the fallback itself: an attribute that is empty differs from a code that has no
        // attribute. Sums drop trailing zeros and use a decimal comma, so 1500.5 becomes "1500,5"
        // and 150.0 becomes "150".
        const QList<QPair<int, QString>> cases = {
            {0, u"ID"_s},
            {1, u"15.01.2026"_s},
            {2, u"Белов А.С."_s},
            {3, u"Белов Андрей Сергеевич"_s},
            {4, u"22-50-33"_s},
            {5, u"позвонить"_s},
            {6, u"Телевизор"_s},
            {8, u"Sony"_s},
            {9, u"KV-2170"_s},
            {10, u"8012345"_s},
            {11, u"Телевизор Sony KV-2170"_s},
            {12, u"нет звука"_s},
            {13, u"пульт"_s},
            {14, u"находится на гарантии"_s},
            {16, u"Иванов Иван Иванович"_s},
            {17, u"ул.Мира 1-2"_s},
            {18, u"21-21-21"_s},
            {19, u""_s},
            {20, u"2"_s}, // black and white at once: white wins
            {21, u"17"_s},
            {22, u"1500,5 руб."_s},
            {23, u"замена микросхемы"_s},
            {24, u"20.01.2026"_s},
            {25, u"1650,5 руб."_s},
            {26, u"15.01.2026"_s},
            {27, u"6 мес."_s}, // 15.01 to 15.07: six calendar months
            {28, u"15.07.2026"_s},
            {29, u"150 руб."_s},
            {30, u"2"_s},
            {31, u"Мастерская «Корвель»"_s},
            {36, u"Петров П.П."_s},
            {38, u"2024"_s},
            {39, u"2026"_s},
            {40, u"как есть"_s},
            {-1, u"как есть"_s},
        };
        // The engine is part of the row name, so a failure tells both the database and the code.
        for (const QString& e : TestDatabase::engines())
            for (const auto& [code, expected] : cases)
                QTest::addRow("%s code %d", qPrintable(e), code) << e << code << expected;
    }
    // Each row builds its own Fixture, so no case sees settings or rows left by another.
    void describedOrder()
    {
        QFETCH(QString, engine);
        QFETCH(int, code);
        QFETCH(QString, expected);
        Fixture f(engine);
        f.settings.set(keys::OrgName, u"Мастерская «Корвель»"_s);
        f.settings.set(keys::OrgDirector, u"Петров П.П."_s);
        // The key is known only after the fixture has inserted the order, so the data row carries
        // the mark "ID" and the real number replaces it here.
        if (expected == u"ID")
            expected = QString::number(f.full);
        OrderAttribute attr(f.t.db(), f.settings);
        QCOMPARE(attr.value(f.row(f.full), code, u"как есть"_s), expected);
        // The keys for the price lookup are the stored numbers.
        if (code == 7)
            QCOMPARE(attr.value(f.row(f.full), code),
                     f.t->scalar(u"SELECT Type FROM MainTable WHERE Id = %1"_s.arg(f.full)).toString());
    }

    // One row per engine; the codes are looped over inside the test, as one fixture serves them
    // all.
    void bareOrderGivesEmptyTextsAndZeroSums_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString& e : TestDatabase::engines())
            QTest::newRow(qPrintable(e)) << e;
    }
    void bareOrderGivesEmptyTextsAndZeroSums()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // A currency other than the "руб." seen in the other tests shows that the suffix of the
        // sums comes from the settings.
        f.settings.set(keys::MoneyValue, u"грн."_s);
        OrderAttribute attr(f.t.db(), f.settings);
        const QSqlRecord row = f.row(f.bare);
        // The fallback "x" makes this stricter than it looks: a code that value() does not know
        // would return "x" and fail, so an empty result means the attribute was recognized and had
        // no data.
        for (int code : {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 17, 18, 19, 20, 21, 23, 24, 26, 27, 28})
            QVERIFY2(attr.value(row, code, u"x"_s).isEmpty(), qPrintable(u"code %1"_s.arg(code)));
        // A missing client still gets a text for the name, while the address and phone codes 17
        // and 18 stay empty in the loop above.
        QCOMPARE(attr.value(row, 16), u"не определен"_s);
        // Sums and the parts count never become empty: without Repaired and Details rows they are
        // a written zero.
        QCOMPARE(attr.value(row, 22), u"0 грн."_s);
        QCOMPARE(attr.value(row, 25), u"0 грн."_s);
        QCOMPARE(attr.value(row, 29), u"0 грн."_s);
        QCOMPARE(attr.value(row, 30), u"0"_s);
        QCOMPARE(attr.value(row, 14), u"находится в ремонте"_s);
    }

    void sumsAreExactToTheKopeck_data()
    {
        QTest::addColumn<QString>("engine");
        // The repair price travels as a QVariant so that one case can store a null instead of a
        // number.
        QTest::addColumn<QVariant>("repair");
        QTest::addColumn<QList<double>>("parts");
        QTest::addColumn<QString>("repairText");
        QTest::addColumn<QString>("partsText");
        QTest::addColumn<QString>("fullText");
        struct Case
        {
            const char* name;
            QVariant repair;
            QList<double> parts;
            const char16_t* repairText;
            const char16_t* partsText;
            const char16_t* fullText;
        };
        // Plain double addition would show here: 0.1 + 0.1 + 0.1 gives 0.30000000000000004, but
        // the text must be "0,3". In "kopecks" 1500.25 + 0.05 = 1500.30 is written "1500,3". The
        // last but one adds 0.01 to 999999999.99 and must give 1000000000 in full digits, not in
        // exponent form.
        const QList<Case> cases = {
            {"10,1 + 20,2 and 100,1", 100.1, {10.1, 20.2}, u"100,1 руб.", u"30,3 руб.", u"130,4 руб."},
            {"0,1 three times", 0.1, {0.1, 0.1, 0.1}, u"0,1 руб.", u"0,3 руб.", u"0,4 руб."},
            {"kopecks", 1500.25, {0.05}, u"1500,25 руб.", u"0,05 руб.", u"1500,3 руб."},
            {"largest", 999999999.99, {}, u"999999999,99 руб.", u"0 руб.", u"999999999,99 руб."},
            {"beyond the largest",
             999999999.99,
             {0.01},
             u"999999999,99 руб.",
             u"0,01 руб.",
             u"1000000000 руб."},
            {"no price", QVariant(), {}, u"0 руб.", u"0 руб.", u"0 руб."},
        };
        for (const QString& e : TestDatabase::engines())
            for (const Case& c : cases)
                QTest::addRow("%s %s", qPrintable(e), c.name)
                    << e << c.repair << c.parts << QString::fromUtf16(c.repairText)
                    << QString::fromUtf16(c.partsText) << QString::fromUtf16(c.fullText);
    }
    // Works on the bare order, because the fixture gives it no Repaired or Details rows: the sums
    // then consist of the amounts of the current case alone.
    void sumsAreExactToTheKopeck()
    {
        QFETCH(QString, engine);
        QFETCH(QVariant, repair);
        QFETCH(QList<double>, parts);
        QFETCH(QString, repairText);
        QFETCH(QString, partsText);
        QFETCH(QString, fullText);
        Fixture f(engine);
        Database& db = f.t.db();
        // A Repaired row is written even when the price is null, so "no price" covers a repair
        // without a sum, unlike the bare order test, where the row itself is absent.
        db.append(u"Repaired"_s, {f.bare, QDate(2026, 1, 20), repair, u"работа"_s});
        for (double price : parts)
            db.append(u"Details"_s, {f.bare, u"деталь"_s, price});
        OrderAttribute attr(db, f.settings);
        const QSqlRecord row = f.row(f.bare);
        QCOMPARE(attr.value(row, OrderSummaryCode::RepairPrice), repairText);
        QCOMPARE(attr.value(row, OrderSummaryCode::PartsTotal), partsText);
        QCOMPARE(attr.value(row, OrderSummaryCode::FullPrice), fullText);
    }

    // Codes 38 and 39 describe the whole register and not the record passed in, so an empty
    // QSqlRecord is enough. With no order added the answer is an empty text, not the fallback "x".
    void emptyRegisterHasNoIntakeYears()
    {
        TestDatabase t;
        Settings s(t.dir().filePath(u"k.ini"_s));
        OrderAttribute attr(t.db(), s);
        QCOMPARE(attr.value(QSqlRecord(), 38, u"x"_s), QString());
        QCOMPARE(attr.value(QSqlRecord(), 39, u"x"_s), QString());
    }

    void wholeMonths_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("months");
        // Calendar months: the issue date plus N months (clamped to the month's end, as the
        // guarantee end is) is exactly N.
        QTest::newRow("common year half") << QDate(2026, 1, 15) << QDate(2026, 7, 15) << 6;
        // The half year from January holds 182 days in 2024 but 181 in 2026; both must count as 6,
        // so the result cannot come from dividing days.
        QTest::newRow("leap year half") << QDate(2024, 1, 15) << QDate(2024, 7, 15) << 6;
        QTest::newRow("a year") << QDate(2025, 3, 1) << QDate(2026, 3, 1) << 12;
        QTest::newRow("six months from 12.02") << QDate(2026, 2, 12) << QDate(2026, 8, 12) << 6;
        // 12.02 plus six months is 12.08, and 11.08 falls one day before it, so only five months
        // are complete.
        QTest::newRow("a day short of six") << QDate(2026, 2, 12) << QDate(2026, 8, 11) << 5;
        // The order of the arguments does not matter: the result is the distance, never a negative
        // number.
        QTest::newRow("reversed") << QDate(2026, 7, 15) << QDate(2026, 1, 15) << 6;
        QTest::newRow("same day") << QDate(2026, 7, 15) << QDate(2026, 7, 15) << 0;
        QTest::newRow("one month, 31 days") << QDate(2026, 1, 1) << QDate(2026, 2, 1) << 1;
        QTest::newRow("one month, 28 days") << QDate(2026, 2, 1) << QDate(2026, 3, 1) << 1;
        QTest::newRow("31.01 to the end of February") << QDate(2026, 1, 31) << QDate(2026, 2, 28) << 1;
        QTest::newRow("31.01 to 29.02 of a leap year") << QDate(2024, 1, 31) << QDate(2024, 2, 29) << 1;
        // One month after 31.01 is clamped to 28.02, so 27.02 is still short of it and gives 0,
        // while 28.02 in the row above gives 1.
        QTest::newRow("31.01 to 27.02") << QDate(2026, 1, 31) << QDate(2026, 2, 27) << 0;
        QTest::newRow("29.02 plus a year") << QDate(2024, 2, 29) << QDate(2025, 2, 28) << 12;
        QTest::newRow("31.08 to 30.09") << QDate(2026, 8, 31) << QDate(2026, 9, 30) << 1;
        // 20.11 plus two months is 20.01, and the third would end on 20.02, a day after the end
        // date.
        QTest::newRow("over a new year") << QDate(2025, 11, 20) << QDate(2026, 2, 19) << 2;
    }
    // Covers 366 + 365 = 731 start days with six terms each. The plain comparison with QFAIL names
    // the start date and term that broke the rule, for example "2024-01-31 + 1", whose end is
    // clamped to 29.02.
    void wholeMonthsOfAddMonthsIsN()
    {
        // Every day of a leap and a common year, every guarantee the dialog offers.
        for (QDate d(2024, 1, 1); d < QDate(2026, 1, 1); d = d.addDays(1))
            for (int n : {1, 3, 6, 12, 24, 36})
                if (OrderAttribute::wholeMonths(d, d.addMonths(n)) != n)
                    QFAIL(qPrintable(u"%1 + %2"_s.arg(d.toString(Qt::ISODate)).arg(n)));
    }
    void wholeMonths()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, months);
        QCOMPARE(OrderAttribute::wholeMonths(from, to), months);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc file has to be included here, after
// the class.
KORVEL_TEST_MAIN(OrderAttributeTest)
#include "OrderAttributeTest.moc"
