#include "register/ListOrder.h"

#include "data/Database.h"
#include "register/MainTableQuery.h"

#include <QByteArrayView>
#include <QHash>
#include <algorithm>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace korvel {

bool ListOrder::sortsWhole(const Database& db, const QString& sql)
{
    // The plan's wording for a sort of the whole result; a partial sort ("FOR RIGHT PART OF
    // ORDER BY") already gives rows as it goes. Should the wording change, the list is only
    // read as before.
    const auto plan = db.sqliteCursor(u"EXPLAIN QUERY PLAN "_s + sql);
    if (!plan)
        return false;
    const int detail = sqlite3_column_count(plan->statement()) - 1;
    while (plan->next()) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(plan->statement(), detail));
        if (text && QByteArrayView(text) == "USE TEMP B-TREE FOR ORDER BY")
            return true;
    }
    return false;
}

QVector<qint64> ListOrder::ids(const Database& db, const MainState& state, const QString& sortSql)
{
    const std::optional<MainTableQuery::RankedSort> ranked = MainTableQuery::rankedSort(sortSql);
    QVector<qint64> list;
    if (!ranked) {
        const auto cursor = db.sqliteCursor(MainTableQuery::buildIds(state, sortSql, db.dialect()));
        while (cursor->next())
            list << sqlite3_column_int64(cursor->statement(), 0);
        return list;
    }

    // Equal values share a rank, so that ties fall to the order number as in the query.
    QHash<qint64, int> rankOf;
    {
        const auto cursor = db.sqliteCursor(MainTableQuery::buildRanks(*ranked, db.dialect()));
        sqlite3_stmt* s = cursor->statement();
        int rank = 0;
        int lastType = SQLITE_NULL;
        QByteArray last;
        while (cursor->next()) {
            const int type = sqlite3_column_type(s, 1);
            if (type == SQLITE_NULL)
                continue;
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(s, 1));
            const QByteArrayView value(p, sqlite3_column_bytes(s, 1));
            if (rank == 0 || type != lastType || value != last) {
                ++rank;
                lastType = type;
                last = value.toByteArray();
            }
            rankOf.insert(sqlite3_column_int64(s, 0), rank);
        }
    }
    QVector<Ranked> orders;
    const auto cursor = db.sqliteCursor(MainTableQuery::buildKeys(state, *ranked, db.dialect()));
    sqlite3_stmt* s = cursor->statement();
    while (cursor->next()) {
        const int rank =
            sqlite3_column_type(s, 1) == SQLITE_NULL ? 0 : rankOf.value(sqlite3_column_int64(s, 1));
        orders.append({sqlite3_column_int64(s, 0), rank});
    }
    return arrange(std::move(orders), state.sortDirection != 1);
}

QVector<qint64> ListOrder::arrange(QVector<Ranked> orders, bool descending)
{
    std::sort(orders.begin(), orders.end(), [](const Ranked& a, const Ranked& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.id < b.id;
    });
    QVector<qint64> list;
    list.reserve(orders.size());
    for (const Ranked& o : orders)
        list << o.id;
    if (descending)
        std::reverse(list.begin(), list.end());
    return list;
}

} // namespace korvel
