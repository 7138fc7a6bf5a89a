/*
 * Checks the helpers that turn amounts into Russian words, split amounts into whole and fraction,
 * name and colour months, letter columns, convert Windows colours, scale integers with rounding
 * and write decimals as text. Most checks are table-driven: Qt Test calls the slot ending in _data
 * to fill a table, then runs the slot of the same name once per row. The tests share no fields, so
 * their order does not matter. Expected strings are compared exactly, including double and
 * trailing spaces.
 */
#include "data/Addition.h"
#include "settings/Settings.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;

// QFETCH finds a column by its name and reads it as the given type, so a renamed or retyped column
// has to change in both slots of a pair. A mismatch compiles and shows only when the test runs.
class AdditionTest : public QObject
{
    Q_OBJECT

private slots:
    // The words end in a space and start in lower case, except for zero. A lone thousand has no
    // numeral (1000 is "тысяча "), but a million keeps it ("один миллион "). Thousands are
    // feminine and millions masculine: 21000 gives "двадцать одна тысяча ", 21000000 gives
    // "двадцать один миллион ".
    void moneyInWords_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("words");
        // Every place, the teens of every group, 1/2/5 agreement, empty groups.
        const QList<std::pair<const char*, const char16_t*>> cases = {
            {"0", u"Ноль "},
            {"5", u"пять "},
            {"10", u"десять "},
            {"11", u"одиннадцать "},
            {"15", u"пятнадцать "},
            {"16", u"шестнадцать "},
            {"17", u"семнадцать "},
            {"19", u"девятнадцать "},
            {"20", u"двадцать "},
            {"21", u"двадцать один "},
            {"110", u"сто десять "},
            {"999", u"девятьсот девяносто девять "},
            {"1000", u"тысяча "},
            {"1015", u"тысяча пятнадцать "},
            {"1234", u"тысяча двести тридцать четыре "},
            {"2000", u"две тысячи "},
            {"4000", u"четыре тысячи "},
            {"5000", u"пять тысяч "},
            {"9000", u"девять тысяч "},
            {"11000", u"одиннадцать тысяч "},
            {"12345", u"двенадцать тысяч триста сорок пять "},
            {"14000", u"четырнадцать тысяч "},
            {"19019", u"девятнадцать тысяч девятнадцать "},
            {"20000", u"двадцать тысяч "},
            {"21000", u"двадцать одна тысяча "},
            {"22000", u"двадцать две тысячи "},
            {"25000", u"двадцать пять тысяч "},
            {"31000", u"тридцать одна тысяча "},
            {"100000", u"сто тысяч "},
            {"101000", u"сто одна тысяча "},
            {"111000", u"сто одиннадцать тысяч "},
            {"212000", u"двести двенадцать тысяч "},
            {"1000000", u"один миллион "},
            {"1000001", u"один миллион один "},
            {"1021000", u"один миллион двадцать одна тысяча "},
            {"1500000", u"один миллион пятьсот тысяч "},
            {"2000000", u"два миллиона "},
            {"3003003", u"три миллиона три тысячи три "},
            {"5000000", u"пять миллионов "},
            {"10000000", u"десять миллионов "},
            {"11000000", u"одиннадцать миллионов "},
            {"13013013", u"тринадцать миллионов тринадцать тысяч тринадцать "},
            {"21000000", u"двадцать один миллион "},
            {"22000000", u"двадцать два миллиона "},
            {"25000300", u"двадцать пять миллионов триста "},
            {"112000000", u"сто двенадцать миллионов "},
            {"300000000", u"триста миллионов "},
            {"999999999", u"девятьсот девяносто девять миллионов девятьсот девяносто девять тысяч "
                          u"девятьсот девяносто девять "},
        };
        // The digits double as the row name, so a failure report shows which number went wrong.
        for (const auto& [digits, words] : cases)
            QTest::newRow(digits) << QString::fromLatin1(digits) << QString::fromUtf16(words);
        // Outside the tables.
        QTest::newRow("empty") << QString() << QString();
        // Input that can't be spelled gives an empty string. QString() compares equal to any empty
        // string, so these rows don't tell null from empty.
        QTest::newRow("letters") << u"12a"_s << QString();
        // A leading zero is refused here, yet AmountInWords is expected to spell "0012" as twelve,
        // so the zeros must be gone before the whole part is put into words.
        QTest::newRow("leading zero") << u"012"_s << QString();
        // Nine digits is the limit: 999999999 is the largest number spelled.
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
        // A missing whole part becomes "0" when a separator comes first, whereas a wholly empty
        // amount keeps an empty whole.
        QTest::newRow("separator first") << u",75"_s << u"0"_s << u"75"_s;
        QTest::newRow("two digits") << u"1234,50"_s << u"1234"_s << u"50"_s;
        QTest::newRow("point") << u"1234.05"_s << u"1234"_s << u"05"_s;
        // With both separators present the split is at the comma, and the point stays in the whole
        // part as it was typed.
        QTest::newRow("comma wins over point") << u"1.234,50"_s << u"1.234"_s << u"50"_s;
        // Extra digits are neither rounded nor cut off.
        QTest::newRow("three digits") << u"12,345"_s << u"12"_s << u"345"_s;
        // A single digit means tenths, so it is padded on the right: "5" becomes "50", not "05".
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

    // The first letter is a capital here. The double space before the currency comes from the
    // words ending in a space and the suffix starting with one: "Двенадцать " + " руб." + "5" + "
    // коп. ".
    void amountInWords_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("words");
        const QString rub = u" руб."_s;
        QTest::newRow("1234,50") << u"1234,50"_s << rub << u"Тысяча двести тридцать четыре  руб.50 коп. "_s;
        QTest::newRow("100") << u"100"_s << rub << u"Сто  руб.00 коп. "_s;
        // Kopecks "05" are written as 5, while a zero fraction stays "00", as in the row for 100.
        QTest::newRow("kopecks lose leading zero") << u"12,05"_s << rub << u"Двенадцать  руб.5 коп. "_s;
        QTest::newRow("tenths") << u"1234,5"_s << rub << u"Тысяча двести тридцать четыре  руб.50 коп. "_s;
        QTest::newRow("no roubles") << u",75"_s << rub << u"Ноль  руб.75 коп. "_s;
        QTest::newRow("whole with leading zeros") << u"0012"_s << rub << u"Двенадцать  руб.00 коп. "_s;
        QTest::newRow("other currency") << u"3"_s << u" грн."_s << u"Три  грн.00 коп. "_s;
        QTest::newRow("million") << u"1000000"_s << rub << u"Один миллион  руб.00 коп. "_s;
        QTest::newRow("21 thousand") << u"21000,01"_s << rub << u"Двадцать одна тысяча  руб.1 коп. "_s;
        QTest::newRow("largest") << u"999999999,99"_s << rub
                                 << u"Девятьсот девяносто девять миллионов девятьсот девяносто девять тысяч "
                                    u"девятьсот девяносто девять  руб.99 коп. "_s;
        // If either part can't be read, the whole result is empty; no half-finished text comes
        // back.
        QTest::newRow("whole not a number") << u"abc,50"_s << rub << QString();
        QTest::newRow("fraction not a number") << u"12,ab"_s << rub << QString();
        // A lone separator gives nothing, although ",75" counts as zero roubles.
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
        // Months outside 1 to 12 give the text "error" and a valid black, which is not equal to a
        // default-constructed QColor.
        QTest::newRow("0") << 0 << u"error"_s << QColor(0, 0, 0);
        QTest::newRow("13") << 13 << u"error"_s << QColor(0, 0, 0);
        QTest::newRow("-1") << -1 << u"error"_s << QColor(0, 0, 0);
    }
    void monthNameAndColor()
    {
        QFETCH(int, month);
        QFETCH(QString, name);
        QFETCH(QColor, color);
        // A failed QCOMPARE leaves the slot, so the colour is checked only when the name matches.
        QCOMPARE(MonthName(month), name);
        QCOMPARE(MonthColor(month), color);
    }

    void columnLetter_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("letter");
        // Columns 1 to 20 run from A to T. Numbers outside that range fall back to "A", so 21 does
        // not give "U".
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
        // Three different channel values reveal a swapped order, which white cannot: 3 goes to the
        // high byte, 2 to the middle, 1 to the low, giving 0x030201.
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
        // 2 * 100 / 256 is about 0.78 and rounds to 1, where plain integer division would give 0.
        QTest::newRow("up") << 2 << 100 << 256 << 1;
        QTest::newRow("half up") << 1 << 1 << 2 << 1;
        // Halves round away from zero on both sides: -1/2 gives -1, just as 1/2 gives 1.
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
        // The file does not exist yet in the new folder, so the first check sees the default
        // currency. The folder is declared first and therefore outlives the settings object that
        // uses it.
        Settings settings(dir.filePath(u"korvel2.ini"_s));
        QCOMPARE(CurrencySuffix(settings), u" руб."_s);
        // The setting is stored without a leading space; CurrencySuffix puts it in front.
        settings.set(keys::MoneyValue, u"грн."_s);
        QCOMPARE(CurrencySuffix(settings), u" грн."_s);
    }

    void decimalTextIsShortestWithTheLocaleSeparator_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1500.0 << u"1500"_s;
        QTest::newRow("tenths") << 1500.5 << u"1500,5"_s;
        // 0.1 has no exact binary form, so "0,1" needs the shortest digits that identify the
        // value, not a long fixed precision.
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
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// the class.
KORVEL_TEST_MAIN(AdditionTest)
#include "AdditionTest.moc"
