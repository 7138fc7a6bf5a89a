#pragma once

// The year's work of the workshop or of one master, month by month: issued orders, the
// cost of the parts used, or the price of the work. One grouped query per computation.

#include <QString>
#include <array>

namespace korvel {

class Database;

class YearReport
{
public:
    enum Measure
    {
        IssuedOrders = 1, // every order with an issue record in the month
        PartsCost = 2,    // parts of the issued orders (status 3 or 4)
        WorkPrice = 3,    // repair prices of the same orders
    };

    explicit YearReport(const Database& db) : m_db(db) {}

    // January first; a month without matching orders is 0. masterId 0 is the whole
    // workshop. Sums are rounded to whole numbers, a half to the even neighbour.
    std::array<qint64, 12> monthly(int year, Measure measure, qint64 masterId) const;

    static QString caption(Measure measure);

private:
    const Database& m_db;
};

} // namespace korvel
