#pragma once

// The SQL behind the main grid: every column of MainTable plus the joined names, narrowed by
// the selection mode, the filter panel's clause and the month and year of intake, ordered
// by the sort expression of the column whose title was clicked.

#include "data/Dialect.h"
#include "register/MainState.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace korvel {

class MainTableQuery
{
public:
    // sortSql: the program's sort expression of the sorted column (Schema::sortSqlOf); empty,
    // or any other text, sorts by order number.
    static QString build(const MainState& state, const QString& sortSql, const Dialect& dialect);
    // The text itself when it is one of the program's sort expressions, else empty.
    static QString ownSort(const QString& sortSql);
    // The same rows with only the columns the grid needs: the fields shown plus the key,
    // the master, the two flags and, in a list the long-wait colour applies to, the repair date.
    static QString buildForGrid(const MainState& state, const QString& sortSql, const Dialect& dialect,
                                const QStringList& fields);

    // A long list the engine could only give by sorting every wide row before the first is
    // instead ordered from narrow reads, and its rows are then read by key, screen by screen.
    // The orders' keys in the list's order, with the columns a sort expression names.
    static QString buildIds(const MainState& state, const QString& sortSql, const Dialect& dialect);
    // A sort by an expression over one joined table (the client's name, the master's, the
    // firm) ranks that table's rows, a few thousand, instead of sorting every order by text.
    struct RankedSort
    {
        QString table;      // the joined table
        QString key;        // MainTable's column that joins it
        QString expression; // what is sorted, over the table's columns
    };
    static std::optional<RankedSort> rankedSort(const QString& sortSql);
    // The joined table's keys and sorted values, in Russian order, empty values first.
    static QString buildRanks(const RankedSort& sort, const Dialect& dialect);
    // The listed orders' keys with their key into the joined table, in no order.
    static QString buildKeys(const MainState& state, const RankedSort& sort, const Dialect& dialect);
    // A sort by a name the grid reads in parts (the device: type, firm and model) reads the
    // parts' keys, and the few types and firms once each, instead of joining them per order.
    enum class NameJoin
    {
        Whole,
        Initials,
    };
    struct PartsSort
    {
        struct Part
        {
            QString table;  // the joined table, or empty for MainTable's own column
            QString key;    // MainTable's column that joins it
            QString column; // the part, a column of that table
        };
        NameJoin join = NameJoin::Whole;
        Part parts[3];
    };
    static std::optional<PartsSort> partsSort(const QString& sortSql);
    // The listed orders' keys with, for each part, its own column or its key into its table.
    static QString buildParts(const MainState& state, const PartsSort& sort, const Dialect& dialect);
    // A joined part's table: its keys and the part.
    static QString buildPartValues(const PartsSort::Part& part);
    // The text a sort orders by in Russian order, when it orders by one text: a joined name
    // or a text column of MainTable.
    static std::optional<QString> sortedText(const QString& sortSql);
    // The listed orders' keys with that text, in no order.
    static QString buildTexts(const MainState& state, const QString& text, const Dialect& dialect);
    // The grid's columns for the listed orders among ids, in no order.
    static QString buildForGridRows(const MainState& state, const Dialect& dialect, const QStringList& fields,
                                    const QVector<qint64>& ids);

    // buildForGrid returns a shown MasterName or Name, when the list is not sorted by it, in
    // three columns named partAlias(alias, 0..2); appendJoined adds to out, in UTF-8, the text
    // the full query gives. A missing part (an outer join that found nothing) leaves the whole
    // empty, as in SQL: the reader checks that before it joins.
    static bool hasParts(const QString& alias);
    static QString partAlias(const QString& alias, int part);
    // How a name's parts are joined: the master's as "Surname N.P.", the others whole.
    static NameJoin nameJoinOf(const QString& alias);
    static void appendJoined(QByteArray& out, NameJoin join, QByteArrayView a, QByteArrayView b,
                             QByteArrayView c);
    // What a column of the main query holds, by its name: MainTable's own as the schema
    // declares them, the computed ones as declared beside their expressions; text for a
    // name the query has no column for.
    static ColumnType columnType(const QString& field);
    // Every column for one order, whatever its state.
    static QString forOrder(qint64 id);
};

} // namespace korvel
