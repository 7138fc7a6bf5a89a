/*
 * Checks the figures behind the reports and the rules for opening them: monthly sums, salaries,
 * counts over the whole database, years and staff lists. Each test that needs records builds its
 * own TestDatabase, fills it through WorkshopSample or ReportFixture, and compares what the report
 * classes return with numbers worked out by hand. Most tests repeat their rows for each database
 * engine, so the engines must agree on sums, rounding and sort order. Message boxes are recorded
 * by scripted(), which is shared between tests and so has to be cleared before its contents are
 * counted.
 */
#include "photos/PhotoStore.h"
#include "reports/ReportLookups.h"
#include "reports/Salary.h"
#include "reports/Statistics.h"
#include "reports/YearReport.h"
#include "settings/Settings.h"
#include "tests/reports/ReportFixture.h"
#include "tests/reports/WorkshopSample.h"
#include "tests/support/Interact.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::ReportFixture;
using korvel::test::scripted;
using korvel::test::TestDatabase;
using korvel::test::WorkshopSample;

using Months = QList<qint64>;
// Test rows keep their values in a QVariant, and this makes Months known to it for addColumn and
// QFETCH.
Q_DECLARE_METATYPE(Months)

namespace {

// The report returns a fixed array while the rows hold lists. With lists on both sides QCOMPARE
// also names the first index that differs, which is the month number less one.
Months asList(const std::array<qint64, 12>& values)
{
    return Months(values.begin(), values.end());
}

// Twelve months, all 0 but the given ones (month number, value).
Months months(std::initializer_list<std::pair<int, qint64>> set)
{
    // Month numbers start at 1 and indexes at 0, so {2, 350} lands at index 1. A number outside 1
    // to 12 would index past the list.
    Months m(12, 0);
    for (const auto& [month, value] : set)
        m[month - 1] = value;
    return m;
}

} // namespace

class ReportFiguresTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Qt Test calls this before every data row, so messages recorded by one row are not counted in
    // the next.
    void init() { scripted().clear(); }

    void yearReportSumsEachMonth_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("measure");
        QTest::addColumn<QString>("master"); // empty: the workshop
        QTest::addColumn<Months>("expected");
        struct Case
        {
            const char* name;
            int year;
            // Cast to YearReport::Measure in the test: 1 gives the number of orders, 2 the sum for
            // parts and 3 the sum for work.
            int measure;
            QString master;
            Months expected;
        };
        // The rows can be checked against each other: the workshop's parts for February, 350, are
        // Сидоров's 300 and Андреев's 50. In May the workshop has three orders and Сидоров two, as
        // one order has no master. Work for February is 1500 here though the salary cases below
        // put it at 1500,5, so the year report is expected in whole units. When the sample
        // changes, the workshop and master rows have to change together.
        const QList<Case> cases = {
            {"workshop orders", 2023, 1, {}, months({{2, 2}, {5, 3}, {11, 1}, {12, 1}})},
            {"workshop parts", 2023, 2, {}, months({{2, 350}, {5, 10}, {12, 2}})},
            {"workshop work", 2023, 3, {}, months({{2, 1500}, {5, 400}, {11, 1234}, {12, 1236}})},
            {"Sidorov orders", 2023, 1, u"sidorov"_s, months({{2, 1}, {5, 2}, {11, 1}})},
            {"Sidorov parts", 2023, 2, u"sidorov"_s, months({{2, 300}, {5, 10}})},
            {"Sidorov work", 2023, 3, u"sidorov"_s, months({{2, 1000}, {5, 300}, {11, 1234}})},
            {"Andreev orders", 2023, 1, u"andreevV"_s, months({{2, 1}, {12, 1}})},
            {"Andreev parts", 2023, 2, u"andreevV"_s, months({{2, 50}, {12, 2}})},
            {"Andreev work", 2023, 3, u"andreevV"_s, months({{2, 500}, {12, 1236}})},
            {"master without orders", 2023, 3, u"borisov"_s, months({})},
            {"earlier year orders", 2022, 1, {}, months({{12, 1}})},
            {"earlier year parts", 2022, 2, {}, months({})},
            {"earlier year work", 2022, 3, {}, months({{12, 900}})},
            {"year without orders", 2021, 1, {}, months({})},
        };
        for (const QString& engine : TestDatabase::engines())
            for (const Case& c : cases)
                QTest::addRow("%s %s", qPrintable(engine), c.name)
                    << engine << c.year << c.measure << c.master << c.expected;
    }
    void yearReportSumsEachMonth()
    {
        QFETCH(QString, engine);
        QFETCH(int, year);
        QFETCH(int, measure);
        QFETCH(QString, master);
        QFETCH(Months, expected);
        TestDatabase t(engine);
        const WorkshopSample sample(t.db());
        // The ids exist only once the sample is filled, so rows name a master by a key. Id 0 asks
        // for the whole workshop. Any key not listed falls through to andreevV, so a new master
        // needs a branch of its own here.
        const qint64 masterId = master.isEmpty()         ? 0
                                : master == u"sidorov"_s ? sample.sidorov
                                : master == u"borisov"_s ? sample.borisov
                                                         : sample.andreevV;
        const YearReport report(t.db());
        QCOMPARE(asList(report.monthly(year, static_cast<YearReport::Measure>(measure), masterId)), expected);
    }

    // A rate is paid whatever the month holds, even with month 0, while shares fall to 0 without
    // issued orders. In May 20% and 5% of the workshop's 40000 kopecks give 8000 and 2000, and 10%
    // of Сидоров's own 30000 gives 3000.
    void salaryFollowsEachScheme_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("month");
        QTest::addColumn<QList<qint64>>("expected"); // kopecks, in surname order
        struct Case
        {
            const char* name;
            int month;
            QList<qint64> expected;
        };
        // Андреев Б.А. rate, Андреев Б.В. 20% workshop, Борисов 5% workshop, Сидоров 10% own, Яковлев none.
        const QList<Case> cases = {
            // Workshop 1500,5, Сидоров's own 1000,5 (repaired in January, issued in February);
            // 5% of 1500,5 is 75,025, paid as 75,03.
            {"february", 2, {1500000, 30010, 7503, 10005, 0}},
            // Workshop 400: the order in the bin and the one without a master; the order back in
            // repair does not count.
            {"may", 5, {1500000, 8000, 2000, 3000, 0}},
            {"month without orders", 3, {1500000, 0, 0, 0, 0}},
            {"month the work was done but not issued", 1, {1500000, 0, 0, 0, 0}},
            {"no month chosen", 0, {1500000, 0, 0, 0, 0}},
        };
        for (const QString& engine : TestDatabase::engines())
            for (const Case& c : cases)
                QTest::addRow("%s %s", qPrintable(engine), c.name) << engine << c.month << c.expected;
    }
    void salaryFollowsEachScheme()
    {
        QFETCH(QString, engine);
        QFETCH(int, month);
        QFETCH(QList<qint64>, expected);
        TestDatabase t(engine);
        const WorkshopSample sample(t.db());
        // The year is fixed, so the rows vary only the month; 0 stands for no month chosen.
        const QList<Pay> pays = Salary(t.db()).forMonth(2023, month);
        QStringList names;
        QList<qint64> amounts;
        for (const Pay& p : pays) {
            names << p.master.shortName;
            amounts << p.amount.kopecks();
        }
        // Names are compared first because the expected amounts are matched by position: with
        // another order the sums would belong to the wrong people. The two dots after Яковлев's
        // initial are the short name of a master with no patronymic.
        QCOMPARE(names, QStringList({u"Андреев Б.А."_s, u"Андреев Б.В."_s, u"Борисов Е.О."_s,
                                     u"Сидоров А.П."_s, u"Яковлев Д.."_s}));
        QCOMPARE(amounts, expected);
    }

    // Own and workshop sums and the expected pay are in kopecks; cashValue is roubles for scheme 1
    // and a percentage for schemes 2 and 3.
    void payPercentagesAreExactToTheKopeck_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<double>("cashValue");
        QTest::addColumn<qint64>("own");
        QTest::addColumn<qint64>("workshop");
        QTest::addColumn<qint64>("pay");
        QTest::newRow("rate with kopecks") << 1 << 12345.67 << 0LL << 0LL << 1234567LL;
        QTest::newRow("10% of 0,1 + 0,2") << 2 << 10.0 << 30LL << 0LL << 3LL;
        // 15% of 10 kopecks is 1,5 and is paid as 2: a half goes up.
        QTest::newRow("15% of 0,10: 1,5 kopecks up") << 2 << 15.0 << 10LL << 0LL << 2LL;
        // 33% of 10001 kopecks is 3300,33, and the fraction below a half is dropped.
        QTest::newRow("33% of 100,01") << 3 << 33.0 << 0LL << 10001LL << 3300LL;
        // The exact share is 6999999999,93 kopecks, which rounds up to 7000000000. Both sums are
        // too large for 32 bits.
        QTest::newRow("7% of 999999999,99") << 3 << 7.0 << 0LL << 99999999999LL << 7000000000LL;
        // The workshop's 5 kopecks must leave the result alone, as scheme 2 looks at the master's
        // own work only.
        QTest::newRow("100% of 10000") << 2 << 100.0 << 1000000LL << 5LL << 1000000LL;
        QTest::newRow("0%") << 3 << 0.0 << 0LL << 5000LL << 0LL;
        // A scheme outside the known ones pays nothing, even with a percentage and both sums
        // present.
        QTest::newRow("unknown scheme") << 7 << 50.0 << 5000LL << 5000LL << 0LL;
    }
    // Salary::pay is static and needs just the scheme and value of the master, so the arithmetic
    // is tested without a database.
    void payPercentagesAreExactToTheKopeck()
    {
        QFETCH(int, scheme);
        QFETCH(double, cashValue);
        QFETCH(qint64, own);
        QFETCH(qint64, workshop);
        QFETCH(qint64, pay);
        StaffMember m;
        m.cashType = scheme;
        m.cashValue = cashValue;
        QCOMPARE(Salary::pay(m, Money::fromKopecks(own), Money::fromKopecks(workshop)).kopecks(), pay);
    }

    void statisticsCountEveryBook_data() { test::addEngineColumn(); }
    void statisticsCountEveryBook()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        ReportFixture f(t.db());
        // The books cover each kind of use: one type named only by the order in the bin, one by no
        // order and one by two orders outside it. Of the firms, the first is named by two orders,
        // one of them in the bin, and the second by none.
        const qint64 usedByBinOnly = t->append(u"Types"_s, {u"телевизор"_s});
        t->append(u"Types"_s, {u"магнитофон"_s});
        const qint64 usedType = t->append(u"Types"_s, {u"видеомагнитофон"_s});
        const qint64 usedFirm = t->append(u"Firms"_s, {1, u"Sony"_s});
        t->append(u"Firms"_s, {1, u"LG"_s});
        f.master(u"Сидоров"_s, u"Алексей"_s, u"Петрович"_s);
        const QDate d(2023, 3, 1);
        f.order(0, 1, d, false, false, usedType, usedFirm);
        const qint64 photographed = f.order(0, 1, d, false, false, usedType, 0);
        f.order(0, 2, d);
        f.order(0, 3, d);
        f.order(0, 4, d);
        const qint64 inBin =
            f.order(0, 4, d, true, false, usedByBinOnly, usedFirm); // in the bin, keeps its status
        f.order(0, 5, d, false, false, 999, 999);                   // a legacy bin row naming missing books
        // Photos: two of one order, one of an order in the bin, which keeps them.
        PhotoStore photos(t.db());
        QImage frame(640, 480, QImage::Format_RGB32);
        frame.fill(Qt::gray);
        const ImportedPhoto p = PhotoImport::fromImage(frame);
        // The same imported photo is stored three times, twice on one order, so the number of
        // photos and the number of orders having them differ, 3 against 2. Each copy counts in
        // full towards the bytes, picture and thumbnail together.
        for (qint64 o : {photographed, photographed, inBin})
            photos.add(o, PhotoKind::Intake, p, 12);
        const qint64 photoBytes = 3 * (p.picture.size() + p.thumbnail.size());

        // Starting from -1 tells a count that was never reported from one reported as 0.
        QList<qint64> seen(Statistics::CountTotal, -1);
        QList<int> order;
        int pauses = 0;
        // The first callback receives each figure under its index, the second is called at pauses
        // in the work. Recording the indexes as they come lets the test check the sequence as well
        // as the values.
        Statistics(t.db()).compute(
            [&](Statistics::Count c, qint64 value) {
                seen[c] = value;
                order << c;
            },
            [&] { ++pauses; });
        // The list must have exactly CountTotal entries in the order of Statistics::Count, so a
        // new count needs its value put in at the matching place. The leading 7 is all the orders
        // made above, including the one in the bin and the one with status 5.
        QCOMPARE(seen, QList<qint64>({7, 2, 1, 1, 2, 2, 1, 3, 2, 1, 2, 1, 1, 3, 2, photoBytes}));
        QList<int> displayOrder;
        for (int c = 0; c < Statistics::CountTotal; ++c)
            displayOrder << c;
        // Equal lists mean that each count was reported exactly once and in display order; a
        // repeated or skipped one would show here even if the values were right.
        QCOMPARE(order, displayOrder);
        QCOMPARE(pauses, 4);
    }

    void statisticsOfAnEmptyDatabaseAreZero_data() { test::addEngineColumn(); }
    void statisticsOfAnEmptyDatabaseAreZero()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        QList<qint64> seen(Statistics::CountTotal, -1);
        // compute is called without the pause callback, which is optional. Every figure must still
        // be reported, the photo bytes included, or its -1 stays and the comparison fails.
        Statistics(t.db()).compute([&](Statistics::Count c, qint64 value) { seen[c] = value; });
        QCOMPARE(seen, QList<qint64>(Statistics::CountTotal, 0));
    }

    // The third and fourth rows differ from the archive and repair rows in one flag each, so a
    // failure points to the rule that broke.
    void reportNeedsAnOrderOutsideBinWarrantyAndStatusFive_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("erased");
        QTest::addColumn<bool>("warranty");
        QTest::addColumn<bool>("reportable");
        for (const QString& e : TestDatabase::engines()) {
            QTest::addRow("%s in repair", qPrintable(e)) << e << 1 << false << false << true;
            QTest::addRow("%s archive", qPrintable(e)) << e << 4 << false << false << true;
            QTest::addRow("%s in the bin", qPrintable(e)) << e << 4 << true << false << false;
            QTest::addRow("%s warranty case", qPrintable(e)) << e << 1 << false << true << false;
            QTest::addRow("%s status 5", qPrintable(e)) << e << 5 << false << false << false;
        }
    }
    void reportNeedsAnOrderOutsideBinWarrantyAndStatusFive()
    {
        QFETCH(QString, engine);
        QFETCH(int, status);
        QFETCH(bool, erased);
        QFETCH(bool, warranty);
        QFETCH(bool, reportable);
        TestDatabase t(engine);
        const ReportLookups lookups(t.db());
        // The empty database must answer no first; then a yes can come only from the single order
        // added below. The same lookups object is asked both times, so it may not keep its first
        // answer.
        QVERIFY(!lookups.hasOrdersForReport());
        ReportFixture(t.db()).order(0, status, QDate(2023, 1, 1), erased, warranty);
        QCOMPARE(lookups.hasOrdersForReport(), reportable);
    }

    // Account type 2 gets the message about rights even when the database is empty, which fixes
    // the order of the two checks. Types 1 and 3 pass the first check and are stopped only by the
    // empty database.
    void reportGuardsRefuseDispatcherThenEmptyDatabase_data()
    {
        QTest::addColumn<int>("accountType");
        QTest::addColumn<bool>("withOrder");
        QTest::addColumn<QString>("message"); // empty: opens
        QTest::addColumn<QString>("caption");
        const QString rights = u"У Вас отсутствуют права на просмотр этой информации. Для просмотра отчетов "
                               u"необходимо иметь учетную запись начальника или администратора."_s;
        const QString empty = u"Не могу сформировать отчет по пустой базе!"_s;
        QTest::newRow("dispatcher, empty") << 2 << false << rights << u"Отчеты"_s;
        QTest::newRow("dispatcher, orders") << 2 << true << rights << u"Отчеты"_s;
        QTest::newRow("administrator, empty") << 1 << false << empty << u"Внимание"_s;
        QTest::newRow("chief, empty") << 3 << false << empty << u"Внимание"_s;
        QTest::newRow("administrator, orders") << 1 << true << QString() << QString();
        QTest::newRow("chief, orders") << 3 << true << QString() << QString();
    }
    void reportGuardsRefuseDispatcherThenEmptyDatabase()
    {
        QFETCH(int, accountType);
        QFETCH(bool, withOrder);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        TestDatabase t;
        if (withOrder)
            ReportFixture(t.db()).order(0, 1, QDate(2023, 1, 1));
        for (Command c : {Command::YearReport, Command::Salary}) {
            // init runs once for a row, but this loop asks for two commands. Without clearing here
            // the second would find the first one's message too and the size would be 2.
            scripted().clear();
            QCOMPARE(ReportLookups(t.db()).mayOpen(c, accountType), message.isEmpty());
            if (message.isEmpty()) {
                QVERIFY(scripted().messages.isEmpty());
            } else {
                // Exactly one message is allowed, so a dispatcher facing an empty database is not
                // told both reasons. The check also has to come before at(0) is read.
                QCOMPARE(scripted().messages.size(), 1);
                QCOMPARE(scripted().messages.at(0).text, message);
                QCOMPARE(scripted().messages.at(0).caption, caption);
                QVERIFY(scripted().messages.at(0).warning);
            }
        }
    }

    void intakeYearsSpanFirstToLast_data() { test::addEngineColumn(); }
    void intakeYearsSpanFirstToLast()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        const Settings settings(m_dir.filePath(u"korvel2.ini"_s));
        const ReportLookups lookups(t.db());
        QVERIFY(lookups.intakeYears(settings).isEmpty());
        ReportFixture f(t.db());
        f.order(0, 4, QDate(2023, 6, 1));
        // The earliest order is in the bin and still sets the first year. The orders are added out
        // of date order, and 2020 and 2022 have none, so the expected list shows a filled span
        // from the lowest to the highest year.
        f.order(0, 1, QDate(2019, 12, 31), true);
        f.order(0, 1, QDate(2021, 1, 1));
        QCOMPARE(lookups.intakeYears(settings), QList<int>({2019, 2020, 2021, 2022, 2023}));
    }

    void staffListsAreOrderedAndDuplicatesFindTheFirst_data() { test::addEngineColumn(); }
    void staffListsAreOrderedAndDuplicatesFindTheFirst()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        ReportFixture f(t.db());
        // Both Ивановы shorten to the same "Иванов И.П.", while their full names differ. The one
        // added first is the one a search by short name has to find.
        const qint64 ivanovP = f.master(u"Иванов"_s, u"Игорь"_s, u"Петрович"_s);
        const qint64 ivanovA = f.master(u"Иванов"_s, u"Илья"_s, u"Павлович"_s);
        f.master(u"Абрамов"_s, u"Юрий"_s, u"Яковлевич"_s);
        const ReportLookups lookups(t.db());

        const QList<StaffMember> byShort = lookups.staffByShortName();
        QStringList names;
        for (const StaffMember& m : byShort)
            names << m.shortName;
        QCOMPARE(names, QStringList({u"Абрамов Ю.Я."_s, u"Иванов И.П."_s, u"Иванов И.П."_s}));
        QCOMPARE(ReportLookups::idOfShortName(byShort, u"Иванов И.П."_s), ivanovP);
        // A name not in the list gives 0, the same value that asks YearReport for the whole
        // workshop.
        QCOMPARE(ReportLookups::idOfShortName(byShort, u"Петров П.П."_s), 0);

        // Full names run together: ИвановИгорь… before ИвановИлья….
        const QList<StaffMember> byFull = lookups.staffByFullName();
        // Абрамов, added last, takes index 0. Of the two Ивановы, Игорь precedes Илья because г
        // comes before л.
        QCOMPARE(byFull.size(), 3);
        QCOMPARE(byFull.at(1).id, ivanovP);
        QCOMPARE(byFull.at(2).id, ivanovA);
    }
};

KORVEL_TEST_MAIN(ReportFiguresTest)
#include "ReportFiguresTest.moc"
