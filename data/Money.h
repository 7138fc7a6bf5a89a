#pragma once

// Money: a sum in whole kopecks, from the database to the paper.
//
// Prices live in floating-point columns (REAL on SQLite, DOUBLE PRECISION on PostgreSQL);
// every value is rounded to the kopeck as it is read, so the binary noise of a stored 10.1
// never reaches a sum. Sums are added in kopecks, in SQL through kopecksOf() and in C++
// with operator+, and shown in the shortest form with the locale's separator: 1500,
// 1500,5, 1500,25. 999 999 999,99 is held exactly, as is any sum far beyond it.

#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <optional>

namespace korvel {

class Money
{
public:
    constexpr Money() = default;
    static constexpr Money fromKopecks(qint64 kopecks) { return Money(kopecks); }
    // A stored value (a number, or the text of one) rounded to the kopeck; null gives 0.
    static Money fromStored(const QVariant& value);
    // A whole-kopeck count read back from kopecksOf(); null gives 0.
    static Money fromKopecksValue(const QVariant& value);

    // A price typed by a user: digits, then optionally "," or "." and at most two digits,
    // at most nine digits before the separator. Anything else gives nothing.
    static std::optional<Money> parse(const QString& text);
    // What a refused price is told about.
    static QString inputRule();

    // An SQL expression of a price column in whole kopecks; SUM() over it is exact.
    static QString kopecksOf(const QString& column);
    // SUM() of a price column in whole kopecks, for fromKopecksValue().
    static QString sumOf(const QString& column);

    qint64 kopecks() const { return m_kopecks; }
    // The value to bind into a price column.
    QVariant toStored() const;
    double toDouble() const { return double(m_kopecks) / 100.0; }

    // Shortest form with the locale's decimal separator and no grouping: 1500, 1500,5.
    QString text() const;
    // The same with "." whatever the locale, for amounts handed on as numbers.
    QString plainText() const;

    // percent of the sum, rounded to the kopeck (halves away from zero); percent is
    // taken to the hundredth.
    Money percent(double percent) const;

    Money& operator+=(Money other)
    {
        m_kopecks += other.m_kopecks;
        return *this;
    }
    friend Money operator+(Money a, Money b) { return a += b; }
    friend bool operator==(Money a, Money b) { return a.m_kopecks == b.m_kopecks; }
    friend bool operator!=(Money a, Money b) { return a.m_kopecks != b.m_kopecks; }
    friend bool operator<(Money a, Money b) { return a.m_kopecks < b.m_kopecks; }

private:
    constexpr explicit Money(qint64 kopecks) : m_kopecks(kopecks) {}
    QString textWith(QChar separator) const;

    qint64 m_kopecks = 0;
};

} // namespace korvel
