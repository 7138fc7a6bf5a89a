#include "tools/Recognition.h"

#include "core/Exception.h"

#include <algorithm>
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
    // Bars pair up in order: the first opens "abs(", the next closes it, and so on.
    QString out;
    out.reserve(text.size() + 8);
    bool inNumber = false;
    bool barOpen = false;
    for (QChar c : text) {
        const bool numeric = c.isDigit() || c == m_separator;
        if (numeric != inNumber)
            out += u'#';
        inNumber = numeric;
        if (c == u'|') {
            out += barOpen ? u")"_s : u"abs("_s;
            barOpen = !barOpen;
        } else {
            out += c;
        }
    }
    if (inNumber)
        out += u'#';
    return out;
}

// One piece of a prepared formula: a marked number, a bracket, or any other character.
struct Recognition::Token
{
    enum Kind : char
    {
        Number,
        Open,
        Close,
        Char,
    };
    Kind kind = Char;
    QChar ch;
    bool valid = false; // a number whose marked text reads as one
    long double value = 0;
};

Recognition::Token Recognition::number(const QString& text) const
{
    Token t;
    t.kind = Token::Number;
    t.valid = parseNumber(text, t.value);
    return t;
}

Recognition::Token Recognition::number(long double value) const
{
    // Written back and read again, as the text rewriting did: 15 significant digits.
    return number(numberText(value));
}

RecognitionResult Recognition::evaluate(const QString& prepared) const
{
    // The open bracket levels; each is evaluated once, when it closes.
    std::vector<std::vector<Token>> levels(1);
    const auto closeLevel = [&]() {
        const RecognitionResult inner = evaluateLevel(levels.back(), false);
        levels.pop_back();
        if (inner.ok)
            levels.back().push_back(number(inner.value));
        return inner.ok;
    };
    const int size = int(prepared.size());
    for (int i = 0; i < size; ++i) {
        const QChar c = prepared.at(i);
        if (c == u'#') {
            const int closing = int(prepared.indexOf(u'#', i + 1));
            if (closing >= 0) {
                levels.back().push_back(number(prepared.mid(i + 1, closing - i - 1)));
                i = closing;
                continue;
            }
        }
        if (c == u'(') {
            // Deeper than a person writes: a formula that cannot be worked out.
            if (int(levels.size()) > MaxDepth)
                return {};
            levels.emplace_back();
            continue;
        }
        if (c == u')' && levels.size() > 1) {
            if (!closeLevel())
                return {};
            continue;
        }
        Token t; // a closing bracket without an opening one stays as a character
        t.ch = c;
        levels.back().push_back(t);
    }
    // Brackets left open close at the end.
    while (levels.size() > 1)
        if (!closeLevel())
            return {};
    return evaluateLevel(levels.front(), true);
}

RecognitionResult Recognition::evaluateLevel(std::vector<Token>& t, bool topLevel) const
{
    // The level as a linked list: replacing a piece by its value unlinks the rest of it.
    const int n = int(t.size());
    std::vector<int> prev(size_t(n) + 1);
    std::vector<int> next(size_t(n) + 1);
    std::vector<char> removed(size_t(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
        prev[size_t(i)] = i - 1;
        next[size_t(i)] = i + 1;
    }
    int head = 0;
    const auto unlink = [&](int i) {
        removed[size_t(i)] = 1;
        const int before = prev[size_t(i)];
        const int after = next[size_t(i)];
        if (before >= 0)
            next[size_t(before)] = after;
        else
            head = after;
        if (after < n)
            prev[size_t(after)] = before;
    };
    const auto isNumber = [&](int i) { return i >= 0 && i < n && t[size_t(i)].kind == Token::Number; };
    const auto isChar = [&](int i, char16_t c) {
        return t[size_t(i)].kind == Token::Char && t[size_t(i)].ch == c;
    };

    // Functions. Names lie within runs of characters; a replacement puts a number between
    // two runs, so no name ever appears that was not there at the start. Taking each name
    // by priority at its leftmost place still whole is what searching the text again did.
    constexpr int functionCount = int(std::size(functions));
    std::vector<int> occurrences[functionCount];
    QString run;
    int runStart = 0;
    static const std::vector<QString> names = [] {
        std::vector<QString> list;
        for (const Function& f : functions)
            list.push_back(QString::fromUtf16(f.name));
        return list;
    }();
    const auto findNames = [&]() {
        for (int f = 0; f < functionCount; ++f) {
            const QString& name = names[size_t(f)];
            for (qsizetype at = run.indexOf(name); at >= 0; at = run.indexOf(name, at + 1))
                occurrences[f].push_back(runStart + int(at));
        }
        run.clear();
    };
    for (int i = 0; i < n; ++i) {
        if (t[size_t(i)].kind == Token::Char) {
            if (run.isEmpty())
                runStart = i;
            run += t[size_t(i)].ch;
        } else if (!run.isEmpty()) {
            findNames();
        }
    }
    if (!run.isEmpty())
        findNames();
    for (int f = 0; f < functionCount; ++f) {
        const int length = int(names[size_t(f)].size());
        for (const int at : occurrences[f]) {
            if (std::any_of(removed.begin() + at, removed.begin() + at + length, [](char r) { return r; }))
                continue;
            const int argument = next[size_t(at + length - 1)];
            long double value = 0;
            if (!isNumber(argument) || !t[size_t(argument)].valid ||
                !applyFunction(functions[f].id, t[size_t(argument)].value, value))
                return {};
            t[size_t(argument)] = number(checked(value));
            for (int k = at; k < at + length; ++k)
                unlink(k);
        }
    }

    // Powers, then products and quotients, each from left to right.
    for (int i = 0; i < n; ++i) {
        if (removed[size_t(i)] || !isChar(i, u'^'))
            continue;
        const int b = prev[size_t(i)];
        const int e = next[size_t(i)];
        long double value = 0;
        if (!isNumber(b) || !isNumber(e) || !t[size_t(b)].valid || !t[size_t(e)].valid ||
            !power(t[size_t(b)].value, t[size_t(e)].value, value))
            return {};
        t[size_t(b)] = number(value);
        unlink(i);
        unlink(e);
    }
    for (int i = 0; i < n; ++i) {
        if (removed[size_t(i)] || !(isChar(i, u'*') || isChar(i, u'/')))
            continue;
        const int a = prev[size_t(i)];
        const int b = next[size_t(i)];
        if (!isNumber(a) || !isNumber(b) || !t[size_t(a)].valid || !t[size_t(b)].valid)
            return {};
        long double value = 0;
        if (isChar(i, u'*')) {
            value = t[size_t(a)].value * t[size_t(b)].value;
        } else {
            if (std::fabs(t[size_t(b)].value) < Tiny)
                return {};
            value = t[size_t(a)].value / t[size_t(b)].value;
        }
        t[size_t(a)] = number(checked(value));
        unlink(i);
        unlink(b);
    }

    // The terms, each after any number of signs.
    RecognitionResult sum;
    for (int i = head; i < n;) {
        bool negative = false;
        while (i < n && (isChar(i, u'+') || isChar(i, u'-'))) {
            if (isChar(i, u'-'))
                negative = !negative;
            i = next[size_t(i)];
        }
        if (!isNumber(i) || !t[size_t(i)].valid) {
            if (!topLevel)
                sum.value = 0;
            return sum;
        }
        const long double term = t[size_t(i)].value;
        sum.value = checked(negative ? sum.value - term : sum.value + term);
        i = next[size_t(i)];
    }
    sum.ok = true;
    return sum;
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

} // namespace korvel
