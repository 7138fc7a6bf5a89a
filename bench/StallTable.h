#pragma once

// The main table's figures as a user meets them: from a click to the first screen, the
// longest time the window could not answer (taken from a 2 ms timer beside the reading, as
// the window's own events would see it) and the whole list, for one engine's register.

#include <QString>
#include <QStringList>
#include <functional>

namespace korvel {

class Database;

class StallTable
{
public:
    struct Figure
    {
        double firstMs = 0;   // until the first screen is in the model
        double longestMs = 0; // the longest gap between the timer's ticks
        double wholeMs = 0;   // until the last row is in
        int rows = 0;
    };

    // Times start() and then the event loop until done() holds.
    static Figure measure(const std::function<int()>& start, const std::function<bool()>& done);
    // Prints the table's lines for db, headed by engine.
    static void print(Database& db, const QString& engine);
};

} // namespace korvel
