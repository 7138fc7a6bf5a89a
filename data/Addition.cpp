/*
 * Spells amounts in Russian words and converts months, columns, colours and numbers for display.
 * AmountInWords splits the text at its separator, has MoneyInWords spell the whole part group by
 * group, then adds the currency and the kopecks in digits. An amount that cannot be spelled gives
 * an empty string rather than an exception, so callers must check for it.
 */
#include "data/Addition.h"

#include "settings/Settings.h"

#include <QLocale>
#include <QStringList>
#include <array>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

using Words = std::array<const char16_t*, 10>;

// Each word ends with its own space, so the pieces are joined without separators. These are the
// masculine forms; groupWords swaps in the feminine ones.
const Words units{u"",      u"один ",  u"два ",  u"три ",    u"четыре ",
                  u"пять ", u"шесть ", u"семь ", u"восемь ", u"девять "};
// Index 1 is empty because 10 to 19 come from teens.
const Words tens{u"",
                 u"",
                 u"двадцать ",
                 u"тридцать ",
                 u"сорок ",
                 u"пятьдесят ",
                 u"шестьдесят ",
                 u"семьдесят ",
                 u"восемьдесят ",
                 u"девяносто "};
const Words hundreds{u"",         u"сто ",      u"двести ",  u"триста ",    u"четыреста ",
                     u"пятьсот ", u"шестьсот ", u"семьсот ", u"восемьсот ", u"девятьсот "};
const Words teens{u"десять ",     u"одиннадцать ", u"двенадцать ", u"тринадцать ",   u"четырнадцать ",
                  u"пятнадцать ", u"шестнадцать ", u"семнадцать ", u"восемнадцать ", u"девятнадцать "};

// The name of a group in its three forms: after 1, after 2..4, after anything else.
struct GroupName
{
    const char16_t* one;
    const char16_t* few;
    const char16_t* many;
    bool feminine;
};

const GroupName thousandsName{u"тысяча ", u"тысячи ", u"тысяч ", true};
const GroupName millionsName{u"миллион ", u"миллиона ", u"миллионов ", false};

// Words of a number 1..999; thousands are feminine ("одна", "две").
QString groupWords(int n, bool feminine)
{
    // For 342 this takes "триста ", then "сорок " for the 4, then "два ", or "две " when feminine.
    QString words = QString::fromUtf16(hundreds[n / 100]);
    const int lastTwo = n % 100;
    if (lastTwo >= 10 && lastTwo < 20)
        return words + QString::fromUtf16(teens[lastTwo - 10]);
    words += QString::fromUtf16(tens[lastTwo / 10]);
    const int unit = lastTwo % 10;
    if (feminine && unit == 1)
        return words + u"одна "_s;
    if (feminine && unit == 2)
        return words + u"две "_s;
    return words + QString::fromUtf16(units[unit]);
}

QString groupName(int n, const GroupName& name)
{
    const int lastTwo = n % 100;
    const int unit = n % 10;
    // Must come before the tests on the last digit: 12 and 112 take the "many" form although they
    // end in 2, while 22 takes "few".
    if (lastTwo >= 11 && lastTwo <= 14)
        return QString::fromUtf16(name.many);
    if (unit == 1)
        return QString::fromUtf16(name.one);
    if (unit >= 2 && unit <= 4)
        return QString::fromUtf16(name.few);
    return QString::fromUtf16(name.many);
}

bool allDigits(const QString& text)
{
    // Accepts ASCII digits only, so a sign, a space or another script's digit fails, as does empty
    // text.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return !text.isEmpty();
}

} // namespace

QString MoneyInWords(const QString& digits)
{
    if (digits == u"0")
        return u"Ноль "_s;
    // Nine digits at most keep the number within int and the millions group within 999, the limit
    // of groupWords. Zero has returned above, as it would fail the leading-zero test.
    if (!allDigits(digits) || digits.front() == u'0' || digits.size() > 9)
        return QString();
    const int number = digits.toInt();
    // 1002003 splits into 1, 2 and 3 and gives "один миллион две тысячи три ".
    const int millions = number / 1000000;
    const int thousands = number / 1000 % 1000;
    const int rest = number % 1000;

    // An empty group says nothing, not even its name.
    QString result;
    if (millions > 0)
        result += groupWords(millions, millionsName.feminine) + groupName(millions, millionsName);
    // A lone thousand is "тысяча", as in "тысяча двести"; 21 thousand is "двадцать одна тысяча".
    if (thousands == 1)
        result += groupName(thousands, thousandsName);
    else if (thousands > 0)
        result += groupWords(thousands, thousandsName.feminine) + groupName(thousands, thousandsName);
    // The last group is masculine whatever the currency.
    if (rest > 0)
        result += groupWords(rest, false);
    return result;
}

AmountParts SplitAmount(const QString& amount)
{
    // A comma wins over a dot: "1.234,5" gives "1.234" and "50", and AmountInWords then rejects
    // the whole part for its dot.
    qsizetype sep = amount.indexOf(u',');
    if (sep < 0)
        sep = amount.indexOf(u'.');
    if (sep < 0)
        return {amount, u"00"_s};
    if (sep == amount.size() - 1)
        return {amount.left(sep), u"00"_s};
    QString fraction = amount.mid(sep + 1);
    // One digit after the separator counts tenths: "1234,5" is 50 kopecks.
    if (fraction.size() == 1)
        fraction += u'0';
    if (sep == 0)
        return {u"0"_s, fraction};
    return {amount.left(sep), fraction};
}

QString AmountInWords(Money amount, const QString& currency)
{
    return AmountInWords(amount.plainText(), currency);
}

QString AmountInWords(const QString& amount, const QString& currency)
{
    const AmountParts parts = SplitAmount(amount);
    if (parts.whole.isEmpty() || parts.fraction.isEmpty() || !allDigits(parts.whole))
        return QString();
    bool ok = false;
    const qlonglong whole = parts.whole.toLongLong(&ok);
    if (!ok)
        return QString();
    // Going through a number drops leading zeros, which MoneyInWords would refuse: "007" becomes
    // "7".
    const QString words = MoneyInWords(QString::number(whole));
    if (words.isEmpty())
        return QString();
    QString r = words + currency;

    QString kopecks = parts.fraction;
    // "00" is printed as it stands; other fractions lose a leading zero, so "05" becomes "5".
    if (kopecks != u"00") {
        if (!allDigits(kopecks))
            return QString();
        const qlonglong k = kopecks.toLongLong(&ok);
        if (!ok)
            return QString();
        kopecks = QString::number(k);
    }
    // words was checked above, so there is a first letter to raise.
    r[0] = r.at(0).toUpper();
    return r + kopecks + u" коп. "_s;
}

QString MonthName(int month)
{
    static const std::array<const char16_t*, 12> names{u"январь",   u"февраль", u"март",   u"апрель",
                                                       u"май",      u"июнь",    u"июль",   u"август",
                                                       u"сентябрь", u"октябрь", u"ноябрь", u"декабрь"};
    // Months count from 1; others give the text "error" instead of reading past the array.
    if (month < 1 || month > 12)
        return u"error"_s;
    return QString::fromUtf16(names[month - 1]);
}

QColor MonthColor(int month)
{
    static const std::array<int, 12> colors{5648408, 8548730, 14862520, 12117174, 4962885, 8890586,
                                            2374310, 1716318, 11791088, 10934745, 2505802, 7552800};
    if (month < 1 || month > 12)
        return ColorFromWindows(0);
    return ColorFromWindows(colors[month - 1]);
}

QString ColumnLetter(int column)
{
    // Columns count from 1, so 2 is "B" and 20 is "T"; any number outside 2 to 20 gives "A".
    if (column < 2 || column > 20)
        return u"A"_s;
    return QString(QChar(u'A' + column - 1));
}

QString CurrencySuffix(const Settings& settings)
{
    return u" "_s + settings.get(keys::MoneyValue);
}

QColor ColorFromWindows(int value)
{
    // Red is in the lowest byte, the reverse of the usual RGB order: 0x0000FF is red and 0xFF0000
    // blue. Bits above the third byte are ignored.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int WindowsFromColor(const QColor& color)
{
    // Reverses ColorFromWindows; alpha is dropped.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is taken in 64 bits, as two ints can overflow 32.
    const qint64 product = qint64(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const qint64 p = std::llabs(product);
    const qint64 d = std::llabs(qint64(c));
    // Adding half the divisor to the absolute values rounds halves away from zero: 5 * 1 / 2 gives
    // 3, and -5 * 1 / 2 gives -3.
    const qint64 q = (p + d / 2) / d;
    return int(negative ? -q : q);
}

QString DecimalText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Writes the fewest digits that read back as the same double, with the default locale's
    // decimal separator: 1234.5 is "1234,5" in a Russian locale.
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace korvel
