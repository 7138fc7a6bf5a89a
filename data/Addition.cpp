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

const Words units{u"",      u"один ",  u"два ",  u"три ",    u"четыре ",
                  u"пять ", u"шесть ", u"семь ", u"восемь ", u"девять "};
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
const Words thousands{u"тысяч ",         u"тысяча ",       u"две тысячи ",   u"три тысячи ",
                      u"четыре тысячи ", u"пять тысячь ",  u"шесть тысячь ", u"семь тысячь ",
                      u"восемь тысячь ", u"девять тысячь "};
const Words millions{u"миллионов ",        u"один миллион ",    u"два миллиона ",    u"три миллиона ",
                     u"четыре миллиона ",  u"пять миллионов ",  u"шесть миллионов ", u"семь миллионов ",
                     u"восемь миллионов ", u"девять миллионов "};
const Words teens{u"десять ",      u"одинадцать ",   u"двенадцать ",  u"тринадцать ",    u"четырнадцать ",
                  u"пятьнадцать ", u"шестьнадцать ", u"семьнадцать ", u"восемьнадцать ", u"девятьнадцать "};

QString placeWord(int place, int digit)
{
    switch (place) {
    case 0:
        return QString::fromUtf16(units[digit]);
    case 1:
    case 4:
    case 7:
        return QString::fromUtf16(tens[digit]);
    case 2:
    case 5:
    case 8:
        return QString::fromUtf16(hundreds[digit]);
    case 3:
        return QString::fromUtf16(thousands[digit]);
    case 6:
        return QString::fromUtf16(millions[digit]);
    }
    return QString();
}

bool allDigits(const QString& text)
{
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
    const int L = int(digits.size());
    if (!allDigits(digits) || digits.front() == u'0' || L > 9)
        return QString();
    // digit(n): the n-th digit counted from the left, from 1
    const auto digit = [&digits](int n) { return digits.at(n - 1).digitValue(); };
    const auto teen = [](int d) { return QString::fromUtf16(teens[d]); };

    QString result;
    int i = L;
    if (L > 1 && digit(L - 1) == 1) {
        result = teen(digit(L));
        i = L - 2;
    }
    while (i > 0) {
        if (i == L - 3 && L > 4 && digit(L - 4) == 1) {
            result.prepend(teen(digit(L - 3)) + u"тысяч "_s);
            i -= 2;
        }
        if (i == L - 6 && L > 7 && digit(L - 7) == 1) {
            result.prepend(teen(digit(L - 6)) + u"миллионов "_s);
            i -= 2;
        }
        if (i > 0) {
            const int place = L - i;
            // A million or more with an empty thousands group names no thousands.
            if (!(place == 3 && L >= 7 && digits.mid(L - 6, 3) == u"000"))
                result.prepend(placeWord(place, digit(i)));
            --i;
        }
    }
    return result;
}

AmountParts SplitAmount(const QString& amount)
{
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

QString AmountInWords(const QString& amount, const QString& currency)
{
    const AmountParts parts = SplitAmount(amount);
    if (parts.whole.isEmpty() || parts.fraction.isEmpty() || !allDigits(parts.whole))
        return QString();
    bool ok = false;
    const qlonglong whole = parts.whole.toLongLong(&ok);
    if (!ok)
        return QString();
    const QString words = MoneyInWords(QString::number(whole));
    if (words.isEmpty())
        return QString();
    QString r = words + currency;

    QString kopecks = parts.fraction;
    if (kopecks != u"00") {
        if (!allDigits(kopecks))
            return QString();
        const qlonglong k = kopecks.toLongLong(&ok);
        if (!ok)
            return QString();
        kopecks = QString::number(k);
    }
    r[0] = r.at(0).toUpper();
    return r + kopecks + u" коп. "_s;
}

QString MonthName(int month)
{
    static const std::array<const char16_t*, 12> names{u"январь",   u"февраль", u"март",   u"апрель",
                                                       u"май",      u"июнь",    u"июль",   u"август",
                                                       u"сентябрь", u"октябрь", u"ноябрь", u"декабрь"};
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
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int WindowsFromColor(const QColor& color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const qint64 product = qint64(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const qint64 p = std::llabs(product);
    const qint64 d = std::llabs(qint64(c));
    const qint64 q = (p + d / 2) / d;
    return int(negative ? -q : q);
}

QString DecimalText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> DecimalFromText(const QString& text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace korvel
