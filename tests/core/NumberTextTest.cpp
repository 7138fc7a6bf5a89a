// Numbers of files and settings read the same under the desk's Russian locale as under C.

#include "core/NumberText.h"
#include "tests/support/TestMain.h"

#include <clocale>

using namespace Qt::StringLiterals;
using namespace korvel;

class NumberTextTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // What Qt's start does on a Russian desktop: LC_NUMERIC from LANG, decimal comma.
        QVERIFY2(std::setlocale(LC_NUMERIC, test::RussianCLocale), "the ru_RU.UTF-8 locale is not generated");
        // With a point still in force here, the rows would pass even for a parser that follows the
        // locale.
        QCOMPARE(*std::localeconv()->decimal_point, ',');
    }

    void cFormNumbersReadWhateverTheLocale_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("fraction") << QByteArray("0.6") << true << 0.6;
        QTest::newRow("width") << QByteArray("18.71") << true << 18.71;
        QTest::newRow("whole") << QByteArray("11") << true << 11.0;
        QTest::newRow("exponent") << QByteArray("1.5E-3") << true << 0.0015;
        QTest::newRow("negative") << QByteArray("-2.25") << true << -2.25;
        QTest::newRow("plus sign") << QByteArray("+0.75") << true << 0.75;
        QTest::newRow("blanks around") << QByteArray(" \t0.3\r\n") << true << 0.3;
        QTest::newRow("decimal comma") << QByteArray("0,6") << false << 0.0;
        QTest::newRow("empty") << QByteArray("") << false << 0.0;
        QTest::newRow("blank") << QByteArray("  ") << false << 0.0;
        QTest::newRow("trailing text") << QByteArray("12px") << false << 0.0;
        QTest::newRow("two signs") << QByteArray("+-1") << false << 0.0;
        QTest::newRow("infinity") << QByteArray("inf") << false << 0.0;
        QTest::newRow("not a number") << QByteArray("nan") << false << 0.0;
        QTest::newRow("too large") << QByteArray("1e999") << false << 0.0;
        QTest::newRow("hexadecimal") << QByteArray("0x10") << false << 0.0;
    }

    void cFormNumbersReadWhateverTheLocale()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const std::optional<double> read =
            NumberText::toDouble(std::string_view(text.constData(), text.size()));
        QCOMPARE(read.has_value(), valid);
        if (valid)
            QCOMPARE(*read, value);
        // -7.0 is the value of no row, so a fallback handed back for a valid text, or 0.0 for a
        // refused one, shows up.
        QCOMPARE(NumberText::toDouble(std::string_view(text.constData(), text.size()), -7.0),
                 valid ? value : -7.0);
    }
};

KORVEL_TEST_MAIN(NumberTextTest)
#include "NumberTextTest.moc"
