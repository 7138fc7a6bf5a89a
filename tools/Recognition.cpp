#include "tools/Recognition.h"

#include "core/Exception.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <sstream>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

constexpr long double Tiny = 0.00001L;
constexpr long double Pi = 3.141592653589793238462643383279502884L;

// The run time's floating-point errors are not the evaluator's failures: they reach the
// program's error handler, and the calculator keeps the formula.
long double checked(long double value)
{
    if (std::isnan(value))
        throw Exception(u"Недопустимая операция с плавающей точкой"_s);
    if (std::isinf(value))
        throw Exception(u"Переполнение при вычислении с плавающей точкой"_s);
    return value;
}

struct Function
{
    const char16_t* name;
    int id;
};

// Highest priority first, so that a longer name containing a shorter one wins.
constexpr Function functions[] = {
    {u"exp", 0},    {u"lg", 1},     {u"ln", 2},  {u"abs", 3}, {u"arcctg", 4}, {u"arctg", 5},
    {u"arccos", 6}, {u"arcsin", 7}, {u"ctg", 8}, {u"tg", 9},  {u"cos", 10},   {u"sin", 11},
};

bool applyFunction(int id, long double x, long double& out)
{
    switch (id) {
    case 0:
        out = std::exp(x);
        return true;
    case 1:
        if (x < 0)
            return false;
        out = std::log10(x);
        return true;
    case 2:
        if (x < Tiny)
            return false;
        out = std::log(x);
        return true;
    case 3:
        out = std::fabs(x);
        return true;
    case 4:
        out = Pi / 2 - std::atan(x);
        return true;
    case 5:
        out = std::atan(x);
        return true;
    case 6:
        if (std::fabs(x) > 1)
            return false;
        out = std::acos(x);
        return true;
    case 7:
        if (std::fabs(x) > 1)
            return false;
        out = std::asin(x);
        return true;
    case 8:
        if (std::fabs(std::sin(x)) < Tiny)
            return false;
        out = std::cos(x) / std::sin(x);
        return true;
    case 9:
        if (std::fabs(std::cos(x)) < Tiny)
            return false;
        out = std::sin(x) / std::cos(x);
        return true;
    case 10:
        out = std::cos(x);
        return true;
    default:
        out = std::sin(x);
        return true;
    }
}

bool power(long double b, long double e, long double& out)
{
    const long double whole = std::trunc(e);
    if (b < 0 && std::fabs(e - whole) > Tiny)
        return false;
    if (std::fabs(b) < Tiny && e < 0)
        return false;
    if (e == 0) {
        out = 1;
    } else if (b == 0 && e > 0) {
        out = 0;
    } else if (e == whole && std::fabs(e) <= std::numeric_limits<qint32>::max()) {
        // Whole exponents by multiplication, so that negative bases work.
        unsigned long long n = static_cast<unsigned long long>(std::fabs(e));
        long double result = 1;
        long double factor = b;
        while (n) {
            if (n & 1)
                result = checked(result * factor);
            n >>= 1;
            if (n)
                factor = checked(factor * factor);
        }
        out = e < 0 ? 1 / result : result;
    } else {
        out = std::exp(e * std::log(b));
    }
    out = checked(out);
    return true;
}

} // namespace

Recognition::Recognition(const QLocale& locale)
    : m_locale(locale), m_separator(locale.decimalPoint().isEmpty() ? u',' : locale.decimalPoint().at(0))
{}

QString Recognition::numberText(long double value) const
{
    if (value == 0)
        return u"0"_s;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14Le", value);
    // Read the digits and the exponent without trusting the C locale's decimal point.
    const QString raw = QString::fromLatin1(buffer);
    const int ePos = raw.indexOf(u'e');
    QString digits;
    for (int i = 0; i < ePos; ++i)
        if (raw.at(i).isDigit())
            digits += raw.at(i);
    int exponent = raw.mid(ePos + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    const QString sign = value < 0 ? u"-"_s : QString();

    if (exponent >= -5 && exponent < 15) {
        QString text;
        if (exponent < 0) {
            text = u"0"_s + m_separator + QString(-exponent - 1, u'0') + digits;
        } else if (digits.size() <= exponent + 1) {
            text = digits + QString(exponent + 1 - digits.size(), u'0');
        } else {
            text = digits.left(exponent + 1) + m_separator + digits.mid(exponent + 1);
        }
        return sign + text;
    }
    QString mantissa = digits.left(1);
    if (digits.size() > 1)
        mantissa += m_separator + digits.mid(1);
    return sign + mantissa + u"E"_s + QString::number(exponent);
}

QString Recognition::prepare(const QString& formula) const
{
    QString text = formula;
    text.remove(u' ');
    text = text.toLower();
    if (m_separator == u'.')
        text.replace(u',', u'.');
    else
        text.replace(u'.', m_separator);
    text.replace(u"pi"_s, numberText(Pi));
    text.replace(u':', u'/');
    for (int bar = text.indexOf(u'|'); bar >= 0; bar = text.indexOf(u'|')) {
        text.replace(bar, 1, u"abs("_s);
        const int closing = text.indexOf(u'|', bar + 4);
        if (closing >= 0)
            text.replace(closing, 1, u")"_s);
    }
    QString out;
    out.reserve(text.size() + 8);
    bool inNumber = false;
    for (QChar c : text) {
        const bool numeric = c.isDigit() || c == m_separator;
        if (numeric != inNumber)
            out += u'#';
        inNumber = numeric;
        out += c;
    }
    if (inNumber)
        out += u'#';
    return out;
}

RecognitionResult Recognition::evaluate(const QString& prepared) const
{
    return evaluateLevel(prepared, true);
}

RecognitionResult Recognition::evaluateLevel(QString text, bool topLevel) const
{
    for (int open = text.indexOf(u'('); open >= 0; open = text.indexOf(u'(')) {
        int depth = 0;
        int close = -1;
        for (int i = open; i < text.size(); ++i) {
            if (text.at(i) == u'(')
                ++depth;
            else if (text.at(i) == u')' && --depth == 0) {
                close = i;
                break;
            }
        }
        if (close < 0) {
            text += u')';
            close = text.size() - 1;
        }
        const RecognitionResult inner = evaluateLevel(text.mid(open + 1, close - open - 1), false);
        if (!inner.ok)
            return {};
        text.replace(open, close - open + 1, marked(inner.value));
    }
    if (!applyFunctions(text) || !applyPowers(text) || !applyProducts(text))
        return {};
    RecognitionResult sum = sumTerms(text);
    if (!sum.ok && !topLevel)
        sum.value = 0;
    return sum;
}

bool Recognition::applyFunctions(QString& text) const
{
    for (;;) {
        const Function* chosen = nullptr;
        int at = -1;
        for (const Function& f : functions) {
            at = text.indexOf(QString::fromUtf16(f.name));
            if (at >= 0) {
                chosen = &f;
                break;
            }
        }
        if (!chosen)
            return true;
        const int nameEnd = at + int(std::char_traits<char16_t>::length(chosen->name));
        const Operand x = markedAfter(text, nameEnd);
        long double value = 0;
        if (!x.ok || !applyFunction(chosen->id, x.value, value))
            return false;
        text.replace(at, x.to - at, marked(checked(value)));
    }
}

bool Recognition::applyPowers(QString& text) const
{
    for (int op = text.indexOf(u'^'); op >= 0; op = text.indexOf(u'^')) {
        const Operand b = markedBefore(text, op);
        const Operand e = markedAfter(text, op + 1);
        long double value = 0;
        if (!b.ok || !e.ok || !power(b.value, e.value, value))
            return false;
        text.replace(b.from, e.to - b.from, marked(value));
    }
    return true;
}

bool Recognition::applyProducts(QString& text) const
{
    for (;;) {
        const int times = text.indexOf(u'*');
        const int divide = text.indexOf(u'/');
        if (times < 0 && divide < 0)
            return true;
        const int op = times < 0 ? divide : divide < 0 ? times : std::min(times, divide);
        const Operand a = markedBefore(text, op);
        const Operand b = markedAfter(text, op + 1);
        if (!a.ok || !b.ok)
            return false;
        long double value = 0;
        if (text.at(op) == u'*') {
            value = a.value * b.value;
        } else {
            if (std::fabs(b.value) < Tiny)
                return false;
            value = a.value / b.value;
        }
        text.replace(a.from, b.to - a.from, marked(checked(value)));
    }
}

RecognitionResult Recognition::sumTerms(const QString& text) const
{
    RecognitionResult result;
    int pos = 0;
    while (pos < text.size()) {
        bool negative = false;
        while (pos < text.size() && (text.at(pos) == u'+' || text.at(pos) == u'-')) {
            if (text.at(pos) == u'-')
                negative = !negative;
            ++pos;
        }
        const Operand term = markedAfter(text, pos);
        if (!term.ok)
            return result;
        result.value = checked(negative ? result.value - term.value : result.value + term.value);
        pos = term.to;
    }
    result.ok = true;
    return result;
}

Recognition::Operand Recognition::markedAfter(const QString& text, int pos) const
{
    Operand o;
    if (pos >= text.size() || text.at(pos) != u'#')
        return o;
    const int closing = text.indexOf(u'#', pos + 1);
    if (closing < 0)
        return o;
    o.from = pos;
    o.to = closing + 1;
    o.ok = parseNumber(text.mid(pos + 1, closing - pos - 1), o.value);
    return o;
}

Recognition::Operand Recognition::markedBefore(const QString& text, int pos) const
{
    Operand o;
    if (pos < 2 || text.at(pos - 1) != u'#')
        return o;
    const int opening = text.lastIndexOf(u'#', pos - 2);
    if (opening < 0)
        return o;
    o.from = opening;
    o.to = pos;
    o.ok = parseNumber(text.mid(opening + 1, pos - opening - 2), o.value);
    return o;
}

bool Recognition::parseNumber(const QString& text, long double& value) const
{
    // A marked number is either a typed run of digits and separators or a value written
    // back by numberText(); anything else (such as "1,2,3") is no number.
    QString plain = text;
    plain.replace(m_separator, u'.');
    if (plain.isEmpty() || plain == u"." || plain.count(u'.') > 1)
        return false;
    std::istringstream in(plain.toStdString());
    in.imbue(std::locale::classic());
    in >> value;
    return !in.fail() && in.peek() == std::char_traits<char>::eof();
}

QString Recognition::marked(long double value) const
{
    return u"#"_s + numberText(value) + u"#"_s;
}

} // namespace korvel
