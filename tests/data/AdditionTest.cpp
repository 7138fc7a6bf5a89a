#include "data/Addition.h"
#include "settings/Settings.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;

class AdditionTest : public QObject
{
    Q_OBJECT

private slots:
    void moneyInWords_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("words");
        QTest::newRow("zero") << u"0"_s << u"Ноль "_s;
        QTest::newRow("5") << u"5"_s << u"пять "_s;
        QTest::newRow("10") << u"10"_s << u"десять "_s;
        QTest::newRow("11") << u"11"_s << u"одинадцать "_s;
        QTest::newRow("21") << u"21"_s << u"двадцать один "_s;
        QTest::newRow("110") << u"110"_s << u"сто десять "_s;
        QTest::newRow("1015") << u"1015"_s << u"тысяча пятьнадцать "_s;
        QTest::newRow("1234") << u"1234"_s << u"тысяча двести тридцать четыре "_s;
        QTest::newRow("2000") << u"2000"_s << u"две тысячи "_s;
        QTest::newRow("12345") << u"12345"_s << u"двенадцать тысяч триста сорок пять "_s;
        QTest::newRow("20000") << u"20000"_s << u"двадцать тысяч "_s;
        QTest::newRow("100000") << u"100000"_s << u"сто тысяч "_s;
        QTest::newRow("1500000") << u"1500000"_s << u"один миллион пятьсот тысяч "_s;
        QTest::newRow("13013013") << u"13013013"_s << u"тринадцать миллионов тринадцать тысяч тринадцать "_s;
        QTest::newRow("999999999") << u"999999999"_s
                                   << u"девятьсот девяносто девять миллионов девятьсот девяносто девять "
                                      u"тысячь девятьсот девяносто девять "_s;
        // A million or more with an empty thousands group names no thousands.
        QTest::newRow("1000000") << u"1000000"_s << u"один миллион "_s;
        QTest::newRow("1000001") << u"1000001"_s << u"один миллион один "_s;
        QTest::newRow("10000000") << u"10000000"_s << u"десять миллионов "_s;
        QTest::newRow("25000300") << u"25000300"_s << u"двадцать пять миллионов триста "_s;
        QTest::newRow("300000000") << u"300000000"_s << u"триста миллионов "_s;
        // Outside the tables.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("letters") << u"12a"_s << QString();
        QTest::newRow("leading zero") << u"012"_s << QString();
        QTest::newRow("ten digits") << u"1234567890"_s << QString();
    }
    void moneyInWords()
    {
        QFETCH(QString, digits);
        QFETCH(QString, words);
        QCOMPARE(MoneyInWords(digits), words);
    }

    void splitAmount_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("fraction");
        QTest::newRow("no separator") << u"1234"_s << u"1234"_s << u"00"_s;
        QTest::newRow("separator last") << u"1234,"_s << u"1234"_s << u"00"_s;
        QTest::newRow("separator first") << u",75"_s << u"0"_s << u"75"_s;
        QTest::newRow("two digits") << u"1234,50"_s << u"1234"_s << u"50"_s;
        QTest::newRow("point") << u"1234.05"_s << u"1234"_s << u"05"_s;
        QTest::newRow("comma wins over point") << u"1.234,50"_s << u"1.234"_s << u"50"_s;
        QTest::newRow("three digits") << u"12,345"_s << u"12"_s << u"345"_s;
        QTest::newRow("tenths") << u"1234,5"_s << u"1234"_s << u"50"_s;
        QTest::newRow("tenths only") << u",5"_s << u"0"_s << u"50"_s;
        QTest::newRow("empty") << QString() << QString() << u"00"_s;
    }
    void splitAmount()
    {
        QFETCH(QString, amount);
        QFETCH(QString, whole);
        QFETCH(QString, fraction);
        const AmountParts parts = SplitAmount(amount);
        QCOMPARE(parts.whole, whole);
        QCOMPARE(parts.fraction, fraction);
    }

    void amountInWords_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("words");
        const QString rub = u" руб."_s;
        QTest::newRow("1234,50") << u"1234,50"_s << rub << u"Тысяча двести тридцать четыре  руб.50 коп. "_s;
        QTest::newRow("100") << u"100"_s << rub << u"Сто  руб.00 коп. "_s;
        QTest::newRow("kopecks lose leading zero") << u"12,05"_s << rub << u"Двенадцать  руб.5 коп. "_s;
        QTest::newRow("tenths") << u"1234,5"_s << rub << u"Тысяча двести тридцать четыре  руб.50 коп. "_s;
        QTest::newRow("no roubles") << u",75"_s << rub << u"Ноль  руб.75 коп. "_s;
        QTest::newRow("whole with leading zeros") << u"0012"_s << rub << u"Двенадцать  руб.00 коп. "_s;
        QTest::newRow("other currency") << u"3"_s << u" грн."_s << u"Три  грн.00 коп. "_s;
        QTest::newRow("million") << u"1000000"_s << rub << u"Один миллион  руб.00 коп. "_s;
        QTest::newRow("whole not a number") << u"abc,50"_s << rub << QString();
        QTest::newRow("fraction not a number") << u"12,ab"_s << rub << QString();
        QTest::newRow("empty whole") << u","_s << rub << QString();
        QTest::newRow("empty") << QString() << rub << QString();
        QTest::newRow("negative") << u"-5"_s << rub << QString();
        QTest::newRow("ten digits") << u"1234567890"_s << rub << QString();
    }
    void amountInWords()
    {
        QFETCH(QString, amount);
        QFETCH(QString, currency);
        QFETCH(QString, words);
        QCOMPARE(AmountInWords(amount, currency), words);
    }

    void monthNameAndColor_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("color");
        QTest::newRow("1") << 1 << u"январь"_s << QColor(24, 48, 86);
        QTest::newRow("3") << 3 << u"март"_s << QColor(184, 200, 226);
        QTest::newRow("5") << 5 << u"май"_s << QColor(69, 186, 75);
        QTest::newRow("12") << 12 << u"декабрь"_s << QColor(32, 63, 115);
        QTest::newRow("0") << 0 << u"error"_s << QColor(0, 0, 0);
        QTest::newRow("13") << 13 << u"error"_s << QColor(0, 0, 0);
        QTest::newRow("-1") << -1 << u"error"_s << QColor(0, 0, 0);
    }
    void monthNameAndColor()
    {
        QFETCH(int, month);
        QFETCH(QString, name);
        QFETCH(QColor, color);
        QCOMPARE(MonthName(month), name);
        QCOMPARE(MonthColor(month), color);
    }

    void columnLetter_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("letter");
        QTest::newRow("-1") << -1 << u"A"_s;
        QTest::newRow("0") << 0 << u"A"_s;
        QTest::newRow("1") << 1 << u"A"_s;
        QTest::newRow("2") << 2 << u"B"_s;
        QTest::newRow("3") << 3 << u"C"_s;
        QTest::newRow("11") << 11 << u"K"_s;
        QTest::newRow("20") << 20 << u"T"_s;
        QTest::newRow("21") << 21 << u"A"_s;
    }
    void columnLetter()
    {
        QFETCH(int, column);
        QFETCH(QString, letter);
        QCOMPARE(ColumnLetter(column), letter);
    }

    void windowsColoursKeepRedInTheLowByte()
    {
        QCOMPARE(ColorFromWindows(0x0000FF), QColor(255, 0, 0));
        QCOMPARE(ColorFromWindows(0xFF0000), QColor(0, 0, 255));
        QCOMPARE(ColorFromWindows(16777215), QColor(255, 255, 255));
        QCOMPARE(WindowsFromColor(QColor(1, 2, 3)), 0x030201);
    }

    void mulDivRoundsToNearest_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("result");
        QTest::newRow("exact") << 10 << 6 << 3 << 20;
        QTest::newRow("down") << 1 << 100 << 256 << 0;
        QTest::newRow("up") << 2 << 100 << 256 << 1;
        QTest::newRow("half up") << 1 << 1 << 2 << 1;
        QTest::newRow("negative half") << 1 << -1 << 2 << -1;
        QTest::newRow("negative") << 1 << -200 << 255 << -1;
        QTest::newRow("large") << 255 << 1000000 << 255 << 1000000;
    }
    void mulDivRoundsToNearest()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(int, result);
        QCOMPARE(MulDiv(a, b, c), result);
    }

    void currencySuffixFollowsTheSetting()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"korvel2.ini"_s));
        QCOMPARE(CurrencySuffix(settings), u" руб."_s);
        settings.set(keys::MoneyValue, u"грн."_s);
        QCOMPARE(CurrencySuffix(settings), u" грн."_s);
    }

    void decimalTextIsShortestWithTheLocaleSeparator_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1500.0 << u"1500"_s;
        QTest::newRow("tenths") << 1500.5 << u"1500,5"_s;
        QTest::newRow("small") << 0.1 << u"0,1"_s;
        QTest::newRow("no grouping") << 1234567.25 << u"1234567,25"_s;
        QTest::newRow("zero") << 0.0 << u"0"_s;
        QTest::newRow("negative") << -12.75 << u"-12,75"_s;
    }
    void decimalTextIsShortestWithTheLocaleSeparator()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(DecimalText(value), text);
        QCOMPARE(DecimalFromText(text), std::optional<double>(value));
    }

    void decimalFromTextRefusesWhatIsNotANumber()
    {
        QCOMPARE(DecimalFromText(u"abc"_s), std::nullopt);
        QCOMPARE(DecimalFromText(QString()), std::nullopt);
        QCOMPARE(DecimalFromText(u"12,5руб"_s), std::nullopt);
        QCOMPARE(DecimalFromText(u"0,0"_s), std::optional<double>(0.0));
    }
};

KORVEL_TEST_MAIN(AdditionTest)
#include "AdditionTest.moc"
