/*
 * Pins down Money, which counts in whole kopecks, at each border it crosses: typed text, shown
 * text, values stored as doubles, and sums made by the database. The sum tests run on each engine
 * that TestDatabase lists and compare the database's total with adding the same rows one by one in
 * the program. Amounts in words are checked on those same totals.
 */
#include "data/Money.h"
#include "data/Addition.h"
#include "data/Database.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TestDatabase;

class MoneyTest : public QObject
{
    Q_OBJECT

private slots:
    void typedPrices_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // For refused texts this column is just a filler: the test reads it only when the text is
        // accepted.
        QTest::addColumn<qint64>("kopecks");
        QTest::newRow("whole") << u"1500"_s << true << 150000LL;
        QTest::newRow("comma, tenths") << u"1500,5"_s << true << 150050LL;
        QTest::newRow("dot, kopecks") << u"1500.25"_s << true << 150025LL;
        QTest::newRow("leading zero kopeck") << u"0,05"_s << true << 5LL;
        QTest::newRow("separator first") << u",5"_s << true << 50LL;
        QTest::newRow("separator last") << u"12,"_s << true << 1200LL;
        QTest::newRow("blanks around") << u" 7,5 "_s << true << 750LL;
        QTest::newRow("zero") << u"0"_s << true << 0LL;
        // Nine digits before the separator are the limit, so this is the largest price that can be
        // typed; the ten-digit row below is refused.
        QTest::newRow("largest") << u"999999999,99"_s << true << 99999999999LL;
        // A third decimal is refused, not rounded, so a typed price is never silently altered.
        QTest::newRow("three decimals") << u"1,005"_s << false << 0LL;
        QTest::newRow("ten digits") << u"1000000000"_s << false << 0LL;
        QTest::newRow("negative") << u"-1"_s << false << 0LL;
        QTest::newRow("plus") << u"+1"_s << false << 0LL;
        QTest::newRow("grouped") << u"1 500"_s << false << 0LL;
        QTest::newRow("two separators") << u"1.500,25"_s << false << 0LL;
        QTest::newRow("exponent") << u"1e3"_s << false << 0LL;
        QTest::newRow("currency") << u"12 руб."_s << false << 0LL;
        QTest::newRow("separator alone") << u","_s << false << 0LL;
        QTest::newRow("empty") << QString() << false << 0LL;
        // These two characters are digits by Unicode, so a test such as QChar::isDigit would let
        // them in; only 0 to 9 count.
        QTest::newRow("arabic-indic digits") << u"\u0661\u0662"_s << false << 0LL;
    }
    void typedPrices()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(qint64, kopecks);
        const std::optional<Money> m = Money::parse(typed);
        QCOMPARE(m.has_value(), accepted);
        if (accepted)
            QCOMPARE(m->kopecks(), kopecks);
    }

    void shortestText_data()
    {
        QTest::addColumn<qint64>("kopecks");
        // The text column follows the locale's separator, a comma here, and the plain column has a
        // dot. Both drop a trailing zero: 150050 kopecks are 1500,5 and not 1500,50.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::newRow("whole") << 150000LL << u"1500"_s << u"1500"_s;
        QTest::newRow("tenths") << 150050LL << u"1500,5"_s << u"1500.5"_s;
        QTest::newRow("kopecks") << 150025LL << u"1500,25"_s << u"1500.25"_s;
        QTest::newRow("one kopeck") << 1LL << u"0,01"_s << u"0.01"_s;
        QTest::newRow("zero") << 0LL << u"0"_s << u"0"_s;
        QTest::newRow("no grouping") << 99999999999LL << u"999999999,99"_s << u"999999999.99"_s;
        QTest::newRow("beyond a billion")
            << 123456789012345LL << u"1234567890123,45"_s << u"1234567890123.45"_s;
        // The sign belongs to the whole amount: -1050 is -10 rubles and 50 kopecks, written -10,5.
        QTest::newRow("negative") << -1050LL << u"-10,5"_s << u"-10.5"_s;
    }
    void shortestText()
    {
        QFETCH(qint64, kopecks);
        QFETCH(QString, text);
        QFETCH(QString, plain);
        // The reading back below is limited to what parse accepts, from zero to nine whole digits.
        // Its fallback of -1 kopeck can equal no amount in that range, so a refused text fails the
        // comparison.
        const Money m = Money::fromKopecks(kopecks);
        QCOMPARE(m.text(), text);
        QCOMPARE(m.plainText(), plain);
        // What the program shows, it reads back.
        if (kopecks >= 0 && kopecks <= 99999999999LL)
            QCOMPARE(Money::parse(text).value_or(Money::fromKopecks(-1)), m);
    }

    void textFollowsTheLocaleSeparator()
    {
        // The old default is captured before the first change and restored on every way out,
        // including the early return of a failed QCOMPARE; otherwise later tests would run under a
        // foreign locale.
        const auto restore = qScopeGuard([before = QLocale()] { QLocale::setDefault(before); });
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The United States locale would group thousands, but only its decimal separator is to be
        // used.
        QCOMPARE(Money::fromKopecks(123456789).text(), u"1234567.89"_s);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(Money::fromKopecks(123456789).text(), u"1234567,89"_s);
    }

    void storedValuesAreRoundedToTheKopeck_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qint64>("kopecks");
        QTest::newRow("10.1") << QVariant(10.1) << 1010LL;
        // This is what 10.1 + 20.2 gives in doubles. Cutting off after the multiplication by 100
        // would leave 3029; rounding gives 3030.
        QTest::newRow("noise above") << QVariant(30.299999999999997) << 3030LL;
        QTest::newRow("noise below") << QVariant(130.39999999999998) << 13040LL;
        QTest::newRow("largest") << QVariant(999999999.99) << 99999999999LL;
        // 1234.49 kopecks go down to 1234. Rounding in two steps, first to 12.345, could push it
        // up to 1235.
        QTest::newRow("four decimals") << QVariant(12.3449) << 1234LL;
        // A stored integer is in rubles, so 250 becomes 25000 kopecks.
        QTest::newRow("integer") << QVariant(qint64(250)) << 25000LL;
        QTest::newRow("text with comma") << QVariant(u"12,5"_s) << 1250LL;
        QTest::newRow("null") << QVariant() << 0LL;
    }
    void storedValuesAreRoundedToTheKopeck()
    {
        QFETCH(QVariant, stored);
        QFETCH(qint64, kopecks);
        QCOMPARE(Money::fromStored(stored).kopecks(), kopecks);
    }

    // The cases that went wrong on paper, summed by the database as the program sums them.
    void sumsInTheDatabaseAreExact_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<qint64>("kopecks");
        QTest::addColumn<QString>("words");
        // Each price is inserted repeat times, so the total is the sum of the prices times repeat.
        struct Case
        {
            const char* name;
            QList<double> prices;
            int repeat;
            qint64 kopecks;
            const char16_t* words;
        };
        // In the expected words the kopecks keep two digits even when they are 00, and the two
        // blanks before the currency are intended: one of them comes from the suffix passed to
        // AmountInWords.
        const QList<Case> cases = {
            {"10,1 + 20,2", {10.1, 20.2}, 1, 3030, u"Тридцать  руб.30 коп. "},
            {"10,1 + 20,2 + 100,1", {10.1, 20.2, 100.1}, 1, 13040, u"Сто тридцать  руб.40 коп. "},
            {"0,1 three times", {0.1}, 3, 30, u"Ноль  руб.30 коп. "},
            {"100 000 times 0,10", {0.10}, 100000, 1000000, u"Десять тысяч  руб.00 коп. "},
            {"999999999,99",
             {999999999.99},
             1,
             99999999999,
             u"Девятьсот девяносто девять миллионов девятьсот девяносто девять тысяч девятьсот "
             u"девяносто девять  руб.99 коп. "},
        };
        // Engines and cases are crossed, and both appear in the row name, so a failure shows which
        // engine went wrong.
        for (const QString& engine : TestDatabase::engines())
            for (const Case& c : cases)
                QTest::addRow("%s %s", qPrintable(engine), c.name)
                    << engine << c.prices << c.repeat << c.kopecks << QString::fromUtf16(c.words);
    }
    void sumsInTheDatabaseAreExact()
    {
        QFETCH(QString, engine);
        QFETCH(QList<double>, prices);
        QFETCH(int, repeat);
        QFETCH(qint64, kopecks);
        QFETCH(QString, words);
        TestDatabase t(engine);
        Database& db = t.db();
        // The recursive query counts from 1 to repeat, so one statement inserts all copies of a
        // price: repeat 3 yields 1, 2, 3, and repeat 1 stops after the first row.
        db.transaction([&] {
            for (double price : prices)
                db.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                        u"INSERT INTO Details (HardwareId, Name, Price) SELECT 7, 'деталь', ? FROM n"_s.arg(
                            repeat),
                        {price});
        });
        // sumOf gives an SQL expression whose result is already in kopecks, so it is read with
        // fromKopecksValue. fromStored would take the number for rubles and make it a hundred
        // times too large.
        const Money sum = Money::fromKopecksValue(
            db.scalar(u"SELECT %1 FROM Details WHERE HardwareId = 7"_s.arg(Money::sumOf(u"Price"_s))));
        QCOMPARE(sum.kopecks(), kopecks);
        QCOMPARE(AmountInWords(sum, u" руб."_s), words);
        // Adding the rows as read gives the same.
        Money added;
        // No filter is needed, because the new database holds no details but the ones just
        // inserted.
        QSqlQuery q = db.query(u"SELECT Price FROM Details"_s);
        while (q.next())
            added += Money::fromStored(q.value(0));
        QCOMPARE(added, sum);
    }

    void anEmptySumIsZero_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString& e : TestDatabase::engines())
            QTest::newRow(qPrintable(e)) << e;
    }
    void anEmptySumIsZero()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        // SQL gives NULL, not zero, for the sum of no rows, and fromKopecksValue must turn that
        // into a zero amount.
        const QVariant none = t->scalar(u"SELECT %1 FROM Details"_s.arg(Money::sumOf(u"Price"_s)));
        QVERIFY(none.isNull());
        QCOMPARE(Money::fromKopecksValue(none), Money());
    }
};

KORVEL_TEST_MAIN(MoneyTest)
#include "MoneyTest.moc"
