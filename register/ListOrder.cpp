#include "register/ListOrder.h"

#include "data/Database.h"
#include "data/RussianCollation.h"
#include "register/MainTableQuery.h"

#include <QByteArrayView>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <optional>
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

namespace {

QByteArrayView textOf(sqlite3_stmt* s, int column)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return {p, sqlite3_column_bytes(s, column)};
}

// Orders with the text they are sorted by, put in the main query's order: by the text in
// Russian order, then by order number, empty values first; descending, the exact reverse.
// The engine would call the collation over a million times for a long list; here most
// comparisons are of bytes.
class TextOrder
{
public:
    void addEmpty(qint64 id) { m_empty << id; }
    void add(qint64 id, QByteArrayView text)
    {
        // Places in one buffer, not a string per order: a list runs to 100,000.
        m_entries.append({id, m_texts.size(), int(text.size()), 0, 0});
        m_texts.append(text);
    }
    QVector<qint64> ids(bool descending);

private:
    struct Entry
    {
        qint64 id;
        qsizetype text;
        int textSize;
        qsizetype key;
        int keySize;
    };
    QVector<qint64> m_empty;
    QVector<Entry> m_entries;
    QByteArray m_texts;
};

QVector<qint64> TextOrder::ids(bool descending)
{
    QByteArray keys(3 * m_texts.size(), Qt::Uninitialized);
    qsizetype at = 0;
    for (Entry& e : m_entries) {
        e.key = at;
        e.keySize = RussianKey(m_texts.constData() + e.text, e.textSize, keys.data() + at);
        at += e.keySize;
    }
    const char* k = keys.constData();
    const char* t = m_texts.constData();
    std::sort(m_entries.begin(), m_entries.end(), [k, t](const Entry& a, const Entry& b) {
        if (const int c = std::memcmp(k + a.key, k + b.key, size_t(qMin(a.keySize, b.keySize))))
            return c < 0;
        if (a.keySize != b.keySize)
            return a.keySize < b.keySize;
        if (const int c = CompareRussian(t + a.text, a.textSize, t + b.text, b.textSize))
            return c < 0;
        return a.id < b.id;
    });
    std::sort(m_empty.begin(), m_empty.end());
    QVector<qint64> list;
    list.reserve(m_empty.size() + m_entries.size());
    list << m_empty;
    for (const Entry& e : std::as_const(m_entries))
        list << e.id;
    if (descending)
        std::reverse(list.begin(), list.end());
    return list;
}

// A text column of the order's own. Numbers and blobs sort apart from texts in the engine:
// a list that holds one is left to it.
std::optional<QVector<qint64>> byText(const Database& db, const QString& sql, bool descending)
{
    TextOrder order;
    const auto cursor = db.sqliteCursor(sql);
    sqlite3_stmt* s = cursor->statement();
    while (cursor->next()) {
        const qint64 id = sqlite3_column_int64(s, 0);
        switch (sqlite3_column_type(s, 1)) {
        case SQLITE_NULL:
            order.addEmpty(id);
            break;
        case SQLITE_TEXT:
            order.add(id, textOf(s, 1));
            break;
        default:
            return std::nullopt;
        }
    }
    return order.ids(descending);
}

// A name in parts, joined here as the grid joins it. A part that is NULL, or a row its key
// does not find, leaves the whole name empty, as the engine's || and outer join do; other
// values join as their text, as || takes them.
QVector<qint64> byParts(const Database& db, const MainState& state, const MainTableQuery::PartsSort& sort,
                        bool descending)
{
    constexpr int Parts = 3;
    QHash<qint64, QByteArray> joined[Parts];
    for (int i = 0; i < Parts; ++i) {
        if (sort.parts[i].table.isEmpty())
            continue;
        const auto cursor = db.sqliteCursor(MainTableQuery::buildPartValues(sort.parts[i]));
        sqlite3_stmt* s = cursor->statement();
        while (cursor->next())
            if (sqlite3_column_type(s, 1) != SQLITE_NULL)
                joined[i].insert(sqlite3_column_int64(s, 0), textOf(s, 1).toByteArray());
    }
    TextOrder order;
    QByteArray name;
    const auto cursor = db.sqliteCursor(MainTableQuery::buildParts(state, sort, db.dialect()));
    sqlite3_stmt* s = cursor->statement();
    while (cursor->next()) {
        const qint64 id = sqlite3_column_int64(s, 0);
        QByteArrayView part[Parts];
        bool empty = false;
        for (int i = 0; i < Parts && !empty; ++i) {
            const int column = i + 1;
            if (sqlite3_column_type(s, column) == SQLITE_NULL) {
                empty = true;
            } else if (sort.parts[i].table.isEmpty()) {
                part[i] = textOf(s, column);
            } else {
                const auto found = joined[i].constFind(sqlite3_column_int64(s, column));
                empty = found == joined[i].cend();
                if (!empty)
                    part[i] = *found;
            }
        }
        if (empty) {
            order.addEmpty(id);
            continue;
        }
        name.clear();
        MainTableQuery::appendJoined(name, sort.join, part[0], part[1], part[2]);
        order.add(id, name);
    }
    return order.ids(descending);
}

// An expression over one joined table: that table is ranked alone, by the engine, and the
// orders take their row's rank. Equal values share a rank, so that ties fall to the order
// number as in the query.
QVector<qint64> byRank(const Database& db, const MainState& state, const MainTableQuery::RankedSort& sort,
                       bool descending)
{
    QHash<qint64, int> rankOf;
    {
        const auto cursor = db.sqliteCursor(MainTableQuery::buildRanks(sort, db.dialect()));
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
    QVector<ListOrder::Ranked> orders;
    const auto cursor = db.sqliteCursor(MainTableQuery::buildKeys(state, sort, db.dialect()));
    sqlite3_stmt* s = cursor->statement();
    while (cursor->next()) {
        const int rank =
            sqlite3_column_type(s, 1) == SQLITE_NULL ? 0 : rankOf.value(sqlite3_column_int64(s, 1));
        orders.append({sqlite3_column_int64(s, 0), rank});
    }
    return ListOrder::arrange(std::move(orders), descending);
}

// Any other sort: the engine sorts the keys alone.
QVector<qint64> byEngine(const Database& db, const MainState& state, const QString& sortSql)
{
    QVector<qint64> list;
    const auto cursor = db.sqliteCursor(MainTableQuery::buildIds(state, sortSql, db.dialect()));
    while (cursor->next())
        list << sqlite3_column_int64(cursor->statement(), 0);
    return list;
}

} // namespace

QVector<qint64> ListOrder::ids(const Database& db, const MainState& state, const QString& given)
{
    const QString sortSql = MainTableQuery::ownSort(given);
    const bool descending = state.sortDirection != 1;
    if (const std::optional<MainTableQuery::RankedSort> ranked = MainTableQuery::rankedSort(sortSql))
        return byRank(db, state, *ranked, descending);
    if (const std::optional<MainTableQuery::PartsSort> parts = MainTableQuery::partsSort(sortSql))
        return byParts(db, state, *parts, descending);
    if (const std::optional<QString> text = MainTableQuery::sortedText(sortSql))
        if (std::optional<QVector<qint64>> list =
                byText(db, MainTableQuery::buildTexts(state, *text, db.dialect()), descending))
            return *list;
    return byEngine(db, state, sortSql);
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
