/*
 * Keeps amounts as whole kopecks, so that sums and percentages are exact integer work, and
 * converts at the edges. Stored values and typed text come in through fromStored and parse;
 * toStored, text and plainText lead out. The SQL builders make the database count in kopecks too.
 */
#include "data/Money.h"

#include <QLocale>
#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// a / b rounded to the nearest whole number, halves away from zero (b > 0).
qint64 roundedDivision(qint64 a, qint64 b)
{
    // Rounding works on the magnitude and the sign returns afterwards: -5 / 2 gives (5 + 1) / 2 =
    // 3, so -3.
    const qint64 q = (std::llabs(a) + b / 2) / b;
    return a < 0 ? -q : q;
}

} // namespace

Money Money::fromStored(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok) {
        // Text kept in a price column by hand: read it as typed.
        if (const std::optional<Money> typed = parse(value.toString().trimmed()))
            return *typed;
        return {};
    }
    // Rounding, not truncation: 0.29 * 100 comes out just under 29 in binary and would lose a
    // kopeck.
    return Money(std::llround(number * 100.0));
}

Money Money::fromKopecksValue(const QVariant& value)
{
    // SUM over no rows yields NULL, which lands here.
    if (value.isNull() || !value.isValid())
        return {};
    return Money(value.toLongLong());
}

std::optional<Money> Money::parse(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype sep = -1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (isAsciiDigit(c))
            continue;
        // One separator at most; a second one, a sign or an inner space rejects the text.
        if ((c == u',' || c == u'.') && sep < 0) {
            sep = i;
            continue;
        }
        return std::nullopt;
    }
    const QString whole = sep < 0 ? t : t.left(sep);
    const QString fraction = sep < 0 ? QString() : t.mid(sep + 1);
    // Either side may be missing, not both: ",5" is 50 kopecks and "5," is 500.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (fraction.size() > 2 || whole.size() > 9)
        return std::nullopt;
    qint64 kopecks = whole.isEmpty() ? 0 : whole.toLongLong() * 100;
    // A single digit counts tens of kopecks: "12,5" gives 1200 + 50 = 1250.
    if (!fraction.isEmpty())
        kopecks += fraction.size() == 1 ? fraction.toLongLong() * 10 : fraction.toLongLong();
    return Money(kopecks);
}

QString Money::inputRule()
{
    return u"Сумма вводится цифрами, с запятой или точкой и не более чем двумя знаками после "
           u"нее (например, 1500 или 1500,25), до 999999999,99."_s;
}

QString Money::kopecksOf(const QString& column)
{
    // Each row is rounded before sumOf adds it, so fractions of binary storage do not pile up in a
    // total.
    return u"CAST(ROUND(%1 * 100) AS BIGINT)"_s.arg(column);
}

QString Money::sumOf(const QString& column)
{
    return u"SUM("_s + kopecksOf(column) + u')';
}

QVariant Money::toStored() const
{
    return toDouble();
}

QString Money::textWith(QChar separator) const
{
    const qint64 whole = std::llabs(m_kopecks) / 100;
    const qint64 cents = std::llabs(m_kopecks) % 100;
    // The sign is written separately because -5 kopecks has a whole part of 0: "-0,05".
    QString t = m_kopecks < 0 ? u"-"_s : QString();
    t += QString::number(whole);
    if (cents != 0) {
        t += separator;
        // A trailing zero is dropped and a leading one kept: 1250 gives "12,5", 1205 gives
        // "12,05".
        t += cents % 10 == 0 ? QString::number(cents / 10) : u"%1"_s.arg(cents, 2, 10, QChar(u'0'));
    }
    return t;
}

QString Money::text() const
{
    const QString separator = QLocale().decimalPoint();
    return textWith(separator.isEmpty() ? QChar(u',') : separator.front());
}

QString Money::plainText() const
{
    return textWith(u'.');
}

Money Money::percent(double percent) const
{
    // The rate is held to two decimals. 12.5% of 101 kopecks: 101 * 1250 = 126250, divided by
    // 10000 and rounded, is 13.
    const qint64 hundredths = std::llround(percent * 100.0);
    return Money(roundedDivision(m_kopecks * hundredths, 10000));
}

} // namespace korvel
