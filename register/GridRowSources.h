#pragma once

// How the main table's model reads a row of its list from each engine's result: where each
// part of a row is in the result, and the row sources (Qt's driver, a SQLite statement, a
// page of the server's list) that give the parts in place. Templates over the model's own
// row and cell types.

#include "data/ServerPage.h"
#include "register/GridColumns.h"
#include "register/MainTableQuery.h"

#include <QByteArray>
#include <QDate>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <sqlite3.h>

namespace korvel::gridrows {

using namespace Qt::StringLiterals;

// Where each part of a row comes from in the grid query's result.
struct RowPlan
{
    struct Cell
    {
        int column = -1;
        int parts[3] = {-1, -1, -1}; // a name the query returns in parts
        MainTableQuery::NameJoin join = MainTableQuery::NameJoin::Whole;
    };
    int id = -1;
    int master = -1;
    int urgent = -1;
    int warranty = -1;
    int repair = -1;
    QVector<Cell> cells;

    RowPlan(const QStringList& names, const QList<GridColumn>& columns)
    {
        auto find = [&](const QString& name) {
            for (int i = 0; i < names.size(); ++i)
                if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        };
        id = find(u"Id"_s);
        master = find(u"MasterId"_s);
        urgent = find(u"Attention1"_s);
        warranty = find(u"Attention2"_s);
        repair = find(u"RepairDate"_s);
        for (const GridColumn& c : columns) {
            Cell cell;
            cell.join = MainTableQuery::nameJoinOf(c.fieldName);
            cell.column = find(c.fieldName);
            if (cell.column < 0 && MainTableQuery::hasParts(c.fieldName))
                for (int p = 0; p < 3; ++p)
                    cell.parts[p] = find(MainTableQuery::partAlias(c.fieldName, p));
            cells << cell;
        }
    }
};

// An ISO date as both engines' text gives it, read without a QString in between.
inline QDate isoDate(QByteArrayView t)
{
    auto digits = [&](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return -1;
            n = n * 10 + (t[i] - '0');
        }
        return n;
    };
    if (t.size() >= 10 && t[4] == '-' && t[7] == '-') {
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        if (y >= 0 && m >= 0 && d >= 0)
            return QDate(y, m, d);
    }
    return QDate::fromString(QString::fromUtf8(t), Qt::ISODate);
}

// The current row of a Qt query (the server engine).
struct QtRow
{
    const QSqlQuery& q;
    bool isNull(int c) const { return q.isNull(c); }
    qint64 integer(int c) const { return q.value(c).toLongLong(); }
    QDate date(int c) const { return q.value(c).toDate(); }
    QByteArray utf8(int c) const { return q.value(c).toString().toUtf8(); }
    template <class Cell> Cell cell(int c, QByteArray& text) const
    {
        const QVariant v = q.value(c);
        Cell cell;
        if (v.isNull())
            return cell;
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            cell.kind = Cell::Integer;
            cell.integer = v.toLongLong();
            return cell;
        case QMetaType::Double:
            cell.kind = Cell::Real;
            cell.real = v.toDouble();
            return cell;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            return textCell<Cell>(v.toDate().toString(Qt::ISODate).toUtf8(), text);
        default:
            return textCell<Cell>(v.toString().toUtf8(), text);
        }
    }
    template <class Cell> static Cell textCell(QByteArrayView bytes, QByteArray& text)
    {
        Cell cell;
        cell.kind = Cell::Text;
        cell.text = {quint32(text.size()), quint32(bytes.size())};
        text.append(bytes);
        return cell;
    }
};

// The current row of a SQLite statement, read in place.
struct SqliteRow
{
    sqlite3_stmt* s;
    bool isNull(int c) const { return sqlite3_column_type(s, c) == SQLITE_NULL; }
    qint64 integer(int c) const { return sqlite3_column_int64(s, c); }
    QByteArrayView utf8(int c) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        return {p, sqlite3_column_bytes(s, c)};
    }
    QDate date(int c) const { return isoDate(utf8(c)); }
    template <class Cell> Cell cell(int c, QByteArray& text) const
    {
        Cell cell;
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_NULL:
            return cell;
        case SQLITE_INTEGER:
            cell.kind = Cell::Integer;
            cell.integer = sqlite3_column_int64(s, c);
            return cell;
        case SQLITE_FLOAT:
            cell.kind = Cell::Real;
            cell.real = sqlite3_column_double(s, c);
            return cell;
        default:
            return QtRow::textCell<Cell>(utf8(c), text);
        }
    }
};

// A row of a page of the server's list, read in place: the server's text of each value.
struct PageRow
{
    const ServerPage& page;
    int row;
    // Values as the server writes them: numbers in the C locale, booleans as t and f.
    QByteArray raw(int c) const
    {
        const QByteArrayView t = page.text(row, c);
        return QByteArray::fromRawData(t.data(), t.size());
    }
    bool isNull(int c) const { return page.isNull(row, c); }
    qint64 integer(int c) const
    {
        const QByteArrayView t = page.text(row, c);
        if (t.isEmpty() || t[0] == 'f')
            return 0;
        if (t[0] == 't')
            return 1;
        return raw(c).toLongLong();
    }
    QDate date(int c) const { return isoDate(page.text(row, c)); }
    QByteArrayView utf8(int c) const { return page.text(row, c); }
    template <class Cell> Cell cell(int c, QByteArray& text) const
    {
        Cell cell;
        if (isNull(c))
            return cell;
        // The server's numbers for its types, as Qt's driver reads them.
        switch (page.type(c)) {
        case 16: // boolean
        case 20: // bigint
        case 21: // smallint
        case 23: // integer
        case 26: // oid
            cell.kind = Cell::Integer;
            cell.integer = integer(c);
            return cell;
        case 700:  // real
        case 701:  // double precision
        case 1700: // numeric
            cell.kind = Cell::Real;
            cell.real = raw(c).toDouble();
            return cell;
        case 1114: // timestamp: its date
        case 1184: // timestamp with time zone
            return QtRow::textCell<Cell>(
                page.text(row, c).first(qMin<qsizetype>(10, page.text(row, c).size())), text);
        default:
            return QtRow::textCell<Cell>(page.text(row, c), text);
        }
    }
};

template <class Source, class Row, class Cell>
void readRow(const Source& r, const RowPlan& plan, QVector<Row>& rows, QVector<Cell>& cells, QByteArray& text)
{
    Row row;
    row.id = r.integer(plan.id);
    row.masterId = r.integer(plan.master);
    row.urgent = r.integer(plan.urgent) != 0;
    row.warrantyCase = r.integer(plan.warranty) != 0;
    if (plan.repair >= 0 && !r.isNull(plan.repair))
        row.repairDate = r.date(plan.repair);
    rows.append(row);
    for (const RowPlan::Cell& p : plan.cells) {
        if (p.column >= 0) {
            cells.append(r.template cell<Cell>(p.column, text));
            continue;
        }
        Cell cell;
        if (p.parts[0] >= 0 && !r.isNull(p.parts[0]) && !r.isNull(p.parts[1]) && !r.isNull(p.parts[2])) {
            cell.kind = Cell::Text;
            const auto offset = quint32(text.size());
            MainTableQuery::appendJoined(text, p.join, r.utf8(p.parts[0]), r.utf8(p.parts[1]),
                                         r.utf8(p.parts[2]));
            cell.text = {offset, quint32(text.size()) - offset};
        }
        cells.append(cell);
    }
}

} // namespace korvel::gridrows
