#pragma once

// The order of a long list whose sort SQLite reads from no index. The engine would sort
// every wide row before it gave the first; here the order is worked out from narrow reads
// first, so that the grid then reads only the rows it shows, screen by screen.

#include "register/MainState.h"

#include <QString>
#include <QVector>

namespace korvel {

class Database;

class ListOrder
{
public:
    // Whether SQLite must sort every row of the statement before it gives the first.
    static bool sortsWhole(const Database& db, const QString& sql);
    // The orders of the list, in the order the main query lists them. SQLite only.
    static QVector<qint64> ids(const Database& db, const MainState& state, const QString& sortSql);

    struct Ranked
    {
        qint64 id = 0;
        int rank = 0; // 0 for an empty value
    };
    // By rank, then by key; descending is the exact reverse, so empty values come first
    // ascending and last descending, as the main query's ORDER BY has them.
    static QVector<qint64> arrange(QVector<Ranked> orders, bool descending);
};

} // namespace korvel
