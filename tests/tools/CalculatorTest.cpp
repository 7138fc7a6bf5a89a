/*
 * Checks the formula evaluator Recognition and the two layers over it: Calculator, which answers
 * with the shown text or hands the formula back with a warning, and CalculatorDialog, driven
 * through its widgets. Three outcomes are kept apart: a value, a result with ok false, and a
 * thrown Exception. Table-driven checks take their rows from the _data slot of the same name. The
 * scripted messages are shared by the whole run, and init clears them before each function and
 * each row, so the message counts start from zero.
 */
#include "tools/Calculator.h"
#include "core/Exception.h"
#include "settings/Settings.h"
#include "tests/support/Interact.h"
#include "tests/support/TestMain.h"
#include "tools/CalculatorDialog.h"
#include "tools/Recognition.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;

class CalculatorTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { scripted().clear(); }

    void formulas_data();
    void formulas();
    void failures_data();
    void failures();
    void preparing();
    void numberText_data();
    void numberText();
    void pointLocale();
    void floatingErrorsThrow_data();
    void floatingErrorsThrow();
    void nestingIsBounded();
    void longFormulasTakeLinearTime_data();
    void longFormulasTakeLinearTime();

    void windowCalculates();
    void windowRefusesEmpty();
    void windowLinksInsertAtCaret();
    void windowKeepsFailedFormula();
    void windowTellsDeepBracketsAsAFormulaError();

private:
    // One object runs all the functions, so the window tests share this folder and the same k.ini
    // in it.
    QTemporaryDir m_dir;
};

void CalculatorTest::formulas_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("shown");
    QTest::newRow("precedence") << u"2+3*4"_s << u"14"_s;
    QTest::newRow("brackets") << u"(2+3)*4"_s << u"20"_s;
    // Powers group from the left: (2^3)^2 = 8^2 = 64, where grouping from the right would give 2^9
    // = 512.
    QTest::newRow("powers left to right") << u"2^3^2"_s << u"64"_s;
    // The sign is applied after the power, -(2^2) = -4; a negative base needs brackets, as in
    // (-2)^3 below.
    QTest::newRow("unary minus looser than power") << u"-2^2"_s << u"-4"_s;
    QTest::newRow("double minus") << u"--3"_s << u"3"_s;
    QTest::newRow("sin pi/2") << u"sin(pi/2)"_s << u"1"_s;
    QTest::newRow("cos 0") << u"cos(0)"_s << u"1"_s;
    QTest::newRow("bars") << u"|-5|+1"_s << u"6"_s;
    QTest::newRow("abs") << u"abs(-5)"_s << u"5"_s;
    QTest::newRow("colon divides") << u"10:4"_s << u"2,5"_s;
    QTest::newRow("slash divides") << u"10/4"_s << u"2,5"_s;
    // Both separators are accepted within one formula, whatever the locale of the evaluator.
    QTest::newRow("point and comma") << u"2.5+2,5"_s << u"5"_s;
    QTest::newRow("missing closing brackets") << u"((2+3"_s << u"5"_s;
    QTest::newRow("upper case") << u"SIN(0)"_s << u"0"_s;
    QTest::newRow("blanks ignored") << u" 1 + 2 * 3 "_s << u"7"_s;
    QTest::newRow("division left to right") << u"8/2*4"_s << u"16"_s;
    QTest::newRow("function binds to next number") << u"abs(-3)^2"_s << u"9"_s;
    QTest::newRow("negative base whole power") << u"(-2)^3"_s << u"-8"_s;
    QTest::newRow("negative exponent") << u"2^(-1)"_s << u"0,5"_s;
    QTest::newRow("fractional power") << u"4^0,5"_s << u"2"_s;
    QTest::newRow("zero power") << u"0^0"_s << u"1"_s;
    QTest::newRow("exp ln") << u"ln(exp(2))"_s << u"2"_s;
    QTest::newRow("lg") << u"lg(1000)"_s << u"3"_s;
    // Bars open and close in turn, so the second one closes the first: |2-5| is 3, |1-3| is 2, and
    // the product is 6.
    QTest::newRow("nested bars do not nest") << u"|2-5|*|1-3|"_s << u"6"_s;
    // The quotient is cut to 15 digits before the next step: 0,333333333333333 times 3 gives
    // fifteen nines, not 1.
    QTest::newRow("intermediate rounding") << u"1/3*3"_s << u"0,999999999999999"_s;
    QTest::newRow("arcctg 1") << u"arcctg(1)"_s << u"0,785398163397448"_s;
    // The result lies between 0 and pi: 3*pi/4 here, not the -pi/4 that an arctangent of 1/x would
    // give.
    QTest::newRow("arcctg -1") << u"arcctg(-1)"_s << u"2,35619449019234"_s;
    // pi/2 is written back with 15 digits before it is doubled.
    QTest::newRow("arcctg 0 rounded between steps") << u"arcctg(0)*2"_s << u"3,1415926535898"_s;
    // Empty brackets count as 0, so this is cos(0); a function name with no brackets at all is a
    // failure, as the "sin" row of failures_data shows.
    QTest::newRow("empty brackets are zero") << u"cos()"_s << u"1"_s;
}

void CalculatorTest::formulas()
{
    QFETCH(QString, formula);
    QFETCH(QString, shown);
    const Recognition r;
    const RecognitionResult result = r.calculate(formula);
    // On failure the prepared text is printed, which shows how the formula was split into numbers
    // and operators.
    QVERIFY2(result.ok, qPrintable(r.prepare(formula)));
    QCOMPARE(r.numberText(result.value), shown);
    QCOMPARE(Calculator().calculate(formula), shown);
    QVERIFY(scripted().messages.isEmpty());
}

void CalculatorTest::failures_data()
{
    // The second column is what the evaluator leaves in value although ok is false.
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("value");
    QTest::newRow("division by zero") << u"1/0"_s << 0.0;
    QTest::newRow("ln 0") << u"ln(0)"_s << 0.0;
    QTest::newRow("arcsin 2") << u"arcsin(2)"_s << 0.0;
    QTest::newRow("arccos -2") << u"arccos(-2)"_s << 0.0;
    // pi is a rounded number here, so a plain tangent would return something huge but finite; the
    // row demands a failure instead.
    QTest::newRow("tg pi/2") << u"tg(pi/2)"_s << 0.0;
    QTest::newRow("ctg 0") << u"ctg(0)"_s << 0.0;
    // The exponent is a fraction, and a negative base is then refused even though a real cube root
    // exists. With a whole exponent it works: (-2)^3 is -8.
    QTest::newRow("cube root of negative") << u"(-8)^(1/3)"_s << 0.0;
    // A minus straight after * or ^ is refused; in brackets it is accepted, as 2^(-1) in
    // formulas_data shows.
    QTest::newRow("operator before minus") << u"2*-3"_s << 0.0;
    QTest::newRow("power before minus") << u"2^-1"_s << 0.0;
    QTest::newRow("zero to negative power") << u"0^(-1)"_s << 0.0;
    QTest::newRow("function without argument") << u"sin"_s << 0.0;
    // A failure inside brackets loses the outer sum too and leaves 0, while 2+3+x, failing at the
    // top level, keeps the 5 reached so far.
    QTest::newRow("failure inside brackets") << u"1+(2+x)"_s << 0.0;
    QTest::newRow("unknown letter keeps sum") << u"2+3+x"_s << 5.0;
    QTest::newRow("trailing plus keeps sum") << u"4+"_s << 4.0;
    QTest::newRow("stray closing bracket") << u"7)"_s << 7.0;
    QTest::newRow("two separators") << u"1,2,3+1"_s << 0.0;
}

void CalculatorTest::failures()
{
    QFETCH(QString, formula);
    QFETCH(double, value);
    const RecognitionResult result = Recognition().calculate(formula);
    QVERIFY(!result.ok);
    QCOMPARE(double(result.value), value);

    // What the evaluator got up to is no answer: the formula stays, and the user is told.
    QCOMPARE(Calculator().calculate(formula), formula);
    // Recognition itself shows nothing, so the single message comes from the Calculator call.
    QCOMPARE(scripted().messages.size(), 1);
    QCOMPARE(scripted().messages[0].text, Calculator::failedMessage());
    QVERIFY(scripted().messages[0].warning);
}

void CalculatorTest::preparing()
{
    const Recognition r;
    // The prepared form has no blanks, is in lower case, and fences each number with a # on both
    // sides; a pair of bars becomes abs( and ).
    QCOMPARE(r.prepare(u"12.5 + |X|"_s), u"#12,5#+abs(x)"_s);
    // pi is put in as a number of 15 digits, and the colon becomes a slash.
    QCOMPARE(r.prepare(u"2*PI:4"_s), u"#2#*#3,14159265358979#/#4#"_s);
    // The third bar opens a new abs( that nothing closes.
    QCOMPARE(r.prepare(u"|1|2|"_s), u"abs(#1#)#2#abs("_s);
}

void CalculatorTest::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << u"0"_s;
    QTest::newRow("whole") << 1500.0 << u"1500"_s;
    QTest::newRow("negative fraction") << -0.25 << u"-0,25"_s;
    QTest::newRow("smallest fixed") << 0.00001 << u"0,00001"_s;
    QTest::newRow("small") << 1e-7 << u"1E-7"_s;
    // Fifteen digits before the separator are still written out in full; 1.5e15 in the next row
    // would need sixteen and goes to the exponent form, whose exponent has neither plus sign nor
    // leading zeros.
    QTest::newRow("large fixed") << 123456789012345.0 << u"123456789012345"_s;
    QTest::newRow("large") << 1.5e15 << u"1,5E15"_s;
    QTest::newRow("rounded to 15 digits") << 2.0 / 3.0 << u"0,666666666666667"_s;
}

void CalculatorTest::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Recognition().numberText(value), text);
}

void CalculatorTest::pointLocale()
{
    const Recognition r{QLocale(QLocale::English, QLocale::UnitedStates)};
    // The locale decides the separator of the prepared and the shown text, while a typed comma is
    // still understood. In the formula below, 10:4 is 2.5, and 2.5 more makes 5.
    QCOMPARE(r.prepare(u"2,5+1"_s), u"#2.5#+#1#"_s);
    const RecognitionResult result = r.calculate(u"10:4+2,5"_s);
    QVERIFY(result.ok);
    QCOMPARE(r.numberText(result.value), u"5"_s);
    QCOMPARE(r.numberText(0.5), u"0.5"_s);
}

void CalculatorTest::floatingErrorsThrow_data()
{
    QTest::addColumn<QString>("formula");
    // These leave calculate as an Exception, not as a result with ok false; ln(0), by contrast, is
    // an ordinary failure in failures_data. The two overflows are beyond even an 80-bit long
    // double, which ends near 10^4932: exp(100000) is about 10^43429.
    QTest::newRow("exp overflow") << u"exp(100000)"_s;
    QTest::newRow("power overflow") << u"10^5000"_s;
    QTest::newRow("lg 0") << u"lg(0)"_s;
}

void CalculatorTest::floatingErrorsThrow()
{
    QFETCH(QString, formula);
    QVERIFY_THROWS_EXCEPTION(Exception, Recognition().calculate(formula));
}

void CalculatorTest::nestingIsBounded()
{
    const int depth = Recognition::MaxDepth;
    // The *2 after the last bracket shows that evaluation comes back out of the deepest level:
    // (1+1)*2 = 4.
    const RecognitionResult deepest =
        Recognition().calculate(QString(depth, u'(') + u"1+1"_s + QString(depth, u')') + u"*2"_s);
    QVERIFY(deepest.ok);
    QCOMPARE(double(deepest.value), 4.0);
    // Missing closing brackets are still supplied at the deepest level.
    QCOMPARE(double(Recognition().calculate(QString(depth, u'(') + u"2^3"_s).value), 8.0);
    // Bars open a level each, but do not nest.
    QCOMPARE(double(Recognition().calculate(QString(depth - 1, u'(') + u"|-3|+|-4|"_s).value), 7.0);

    // Deeper is a formula that cannot be worked out, like any other: no error of the program.
    for (const QString& formula : {QString(depth + 1, u'(') + u"1"_s, QString(depth, u'(') + u"|1|"_s,
                                   QString(200, u'(') + u"1"_s + QString(200, u')'), QString(32767, u'('),
                                   u"2+"_s + QString(depth + 1, u'(') + u"1"_s}) {
        QElapsedTimer timer;
        timer.start();
        const RecognitionResult result = Recognition().calculate(formula);
        QVERIFY(!result.ok);
        // Going too deep leaves 0 even when a sum was under way: the last formula begins with 2+,
        // and that 2 is not kept.
        QCOMPARE(double(result.value), 0.0);
        QVERIFY(timer.elapsed() < 2000);
    }
}

void CalculatorTest::longFormulasTakeLinearTime_data()
{
    // Each is four times what the formula box holds, so that work growing with the square of
    // the length would take minutes.
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("value");
    // 131064 bars, an even number, pair off into empty abs() calls worth 0 each.
    QTest::newRow("bars") << QString(qsizetype{4} * 32766, u'|') << 0.0;
    QTest::newRow("bars around numbers") << u"|-1|"_s.repeated(qsizetype{4} * 8191) << 4.0 * 8191;
    // Neighbouring brackets with no operator between them are added up, so 43688 times (1) gives
    // 43688; the bars in the row above behave alike.
    QTest::newRow("bracket pairs") << u"(1)"_s.repeated(qsizetype{4} * 10922) << 4.0 * 10922;
    // Without brackets a function takes the number right after it, so each sin0 is 0 and only the
    // last 1 counts.
    QTest::newRow("functions") << u"sin0+"_s.repeated(qsizetype{4} * 6553) + u"1"_s << 1.0;
    QTest::newRow("products") << u"1*"_s.repeated(qsizetype{4} * 16383) + u"2"_s << 2.0;
    QTest::newRow("powers") << u"1^"_s.repeated(qsizetype{4} * 16383) + u"2"_s << 1.0;
    // 13104 groups, each only four levels deep: the bound on nesting concerns the brackets open at
    // one time, not their total.
    QTest::newRow("nested and repeated")
        << u"((((1))))+"_s.repeated(qsizetype{4} * 3276) + u"0"_s << 4.0 * 3276;
}

void CalculatorTest::longFormulasTakeLinearTime()
{
    QFETCH(QString, formula);
    QFETCH(double, value);
    QElapsedTimer timer;
    timer.start();
    const RecognitionResult result = Recognition().calculate(formula);
    // The time is looked at after calculate has returned, so this check reports a slow evaluation
    // but does not cut it short.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(u"%1 ms"_s.arg(timer.elapsed())));
    QVERIFY(result.ok);
    QCOMPARE(double(result.value), value);
}

void CalculatorTest::windowCalculates()
{
    Settings settings(m_dir.filePath(u"k.ini"_s));
    CalculatorDialog window(settings);
    window.show();
    auto* edit = window.findChild<QLineEdit*>(u"formulaEdit"_s);
    // QVERIFY leaves the function when it fails, so the lines below never use a null pointer.
    QVERIFY(edit);
    QTest::keyClicks(edit, u"(2+3)*4"_s);
    QVERIFY(korvel::test::clickButton(&window, u"calculateButton"_s));
    QCOMPARE(edit->text(), u"20"_s);
    // The caret stands after the result "20", so typing goes on from its end.
    QCOMPARE(edit->cursorPosition(), 2);
    QVERIFY(scripted().messages.isEmpty());
    QVERIFY(korvel::test::clickButton(&window, u"clearButton"_s));
    QCOMPARE(edit->text(), QString());
}

void CalculatorTest::windowRefusesEmpty()
{
    Settings settings(m_dir.filePath(u"k.ini"_s));
    CalculatorDialog window(settings);
    window.show();
    QVERIFY(korvel::test::clickButton(&window, u"calculateButton"_s));
    QCOMPARE(scripted().messages.size(), 1);
    QCOMPARE(scripted().messages[0].text, u"Строка для расчета пуста!"_s);
    QCOMPARE(scripted().messages[0].caption, u"Расчет формулы"_s);
    QVERIFY(scripted().messages[0].warning);
}

void CalculatorTest::windowLinksInsertAtCaret()
{
    Settings settings(m_dir.filePath(u"k.ini"_s));
    CalculatorDialog window(settings);
    window.show();
    auto* edit = window.findChild<QLineEdit*>(u"formulaEdit"_s);
    edit->setText(u"1+2"_s);
    edit->setCursorPosition(2);
    auto* link = window.findChild<QWidget*>(u"link_arcctg"_s);
    QVERIFY(link);
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(edit->text(), u"1+arcctg()2"_s);
    // The caret was at 2 and "arcctg(" has 7 characters, so 9 is the place between the brackets,
    // where the argument typed next must land.
    QCOMPARE(edit->cursorPosition(), 9);
    QTest::keyClicks(edit, u"1"_s);
    QCOMPARE(edit->text(), u"1+arcctg(1)2"_s);
}

void CalculatorTest::windowKeepsFailedFormula()
{
    Settings settings(m_dir.filePath(u"k.ini"_s));
    CalculatorDialog window(settings);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* edit = window.findChild<QLineEdit*>(u"formulaEdit"_s);
    QTest::keyClicks(edit, u"2+3+x"_s);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), u"2+3+x"_s);
    QCOMPARE(scripted().messages.size(), 1);
    QCOMPARE(scripted().messages[0].text, u"Ошибка в формуле"_s);
    QCOMPARE(scripted().messages[0].caption, u"Расчет формулы"_s);

    // Corrected in place, it then gives its value.
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Both characters of "+x" have to go: "2+3+" would still fail, as a trailing plus does in
    // failures_data.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), u"5"_s);
    // Still the one message of the first attempt; the successful one adds none.
    QCOMPARE(scripted().messages.size(), 1);
}

void CalculatorTest::windowTellsDeepBracketsAsAFormulaError()
{
    Settings settings(m_dir.filePath(u"k.ini"_s));
    CalculatorDialog window(settings);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* edit = window.findChild<QLineEdit*>(u"formulaEdit"_s);
    // The same 200 levels that nestingIsBounded finds too deep, here typed key by key; the field
    // must take all 403 characters for the comparison below to hold.
    const QString formula = QString(200, u'(') + u"1+1"_s + QString(200, u')');
    QTest::keyClicks(edit, formula);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), formula);
    QCOMPARE(scripted().messages.size(), 1);
    QCOMPARE(scripted().messages[0].text, u"Ошибка в формуле"_s);
    QCOMPARE(scripted().messages[0].caption, u"Расчет формулы"_s);
    QVERIFY(scripted().messages[0].warning);
}

// Q_OBJECT in a .cpp file needs its moc output included in the same file, after the class, hence
// the line below.
KORVEL_TEST_MAIN(CalculatorTest)
#include "CalculatorTest.moc"
