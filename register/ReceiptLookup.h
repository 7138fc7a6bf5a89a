#pragma once

// Finds an order by its receipt number as typed or scanned at the desk: checks the text and
// tells in which selection mode and period the main table shows the order.

#include <QString>

namespace korvel {

class Database;

struct ReceiptLookup
{
    enum class Outcome
    {
        Empty,      // nothing typed: nothing to do, nothing to say
        NotANumber, // letters or signs among the digits
        TooLong,    // more digits than any receipt number has
        Unknown,    // no order carries the number
        Hidden,     // an order returned under guarantee, shown in no selection mode
        Found,
    };

    Outcome outcome = Outcome::Empty;
    qint64 id = 0;
    int mode = 0;  // the selection mode that lists the order
    int month = 0; // of its intake date, which the month and year filters look at
    int year = 0;
    QString message; // what to tell the desk when the order cannot be shown

    static ReceiptLookup find(const Database& db, const QString& typed);
};

} // namespace korvel
