#include "register/MainTableModel.h"

#include "data/Database.h"
#include "register/MainTableQuery.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace korvel {

MainTableModel::MainTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void MainTableModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    m_rows.clear();
    endResetModel();
}

namespace {

// Where each part of a row comes from in the grid query's result.
struct RowPlan
{
    struct Cell
    {
        int column = -1;
        int parts[3] = {-1, -1, -1}; // a name the query returns in parts
        QString alias;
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
            cell.alias = c.fieldName;
            cell.column = find(c.fieldName);
            if (cell.column < 0 && MainTableQuery::hasParts(c.fieldName))
                for (int p = 0; p < 3; ++p)
                    cell.parts[p] = find(MainTableQuery::partAlias(c.fieldName, p));
            cells << cell;
        }
    }
};

// The current row of a Qt query.
struct QtRow
{
    const QSqlQuery& q;
    QVariant value(int c) const { return q.value(c); }
    bool isNull(int c) const { return q.isNull(c); }
    QString text(int c) const { return q.value(c).toString(); }
    qint64 integer(int c) const { return q.value(c).toLongLong(); }
};

// The current row of a SQLite statement, values made only for what the model keeps.
struct SqliteRow
{
    sqlite3_stmt* s;
    QString text(int c) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        return QString::fromUtf8(p, sqlite3_column_bytes(s, c));
    }
    bool isNull(int c) const { return sqlite3_column_type(s, c) == SQLITE_NULL; }
    qint64 integer(int c) const { return sqlite3_column_int64(s, c); }
    QVariant value(int c) const
    {
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(s, c)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(s, c));
        case SQLITE_NULL:
            return {};
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(s, c)),
                              sqlite3_column_bytes(s, c));
        default:
            return text(c);
        }
    }
};

template <class Source> QVariant cellOf(const Source& r, const RowPlan::Cell& cell)
{
    if (cell.column >= 0)
        return r.value(cell.column);
    if (cell.parts[0] < 0)
        return {};
    for (int p : cell.parts)
        if (r.isNull(p))
            return {};
    return MainTableQuery::joinParts(cell.alias, r.text(cell.parts[0]), r.text(cell.parts[1]),
                                     r.text(cell.parts[2]));
}

template <class Source, class Row> Row rowOf(const Source& r, const RowPlan& plan)
{
    Row row;
    row.id = r.integer(plan.id);
    row.masterId = r.integer(plan.master);
    row.urgent = r.integer(plan.urgent) != 0;
    row.warrantyCase = r.integer(plan.warranty) != 0;
    if (!r.isNull(plan.repair))
        row.repairDate = QDate::fromString(r.text(plan.repair), Qt::ISODate);
    row.cells.reserve(plan.cells.size());
    for (const RowPlan::Cell& cell : plan.cells)
        row.cells << cellOf(r, cell);
    return row;
}

} // namespace

void MainTableModel::refresh(const Database& db, const MainState& state, const RowColors& colors,
                             const QDate& today)
{
    QStringList fields;
    for (const GridColumn& c : m_columns)
        fields << c.fieldName;
    const QString sql = MainTableQuery::buildForGrid(
        state, GridColumns::sortSqlFor(m_columns, state.sortColumn), db.dialect(), fields);

    QVector<Row> rows;
    // On SQLite the rows are read from the statement itself: Qt's driver would make a value,
    // and a UTF-16 copy of every text, for each cell, a third of a refresh's time.
    std::optional<RowPlan> plan;
    const bool read = db.eachSqliteRow(sql, [&](sqlite3_stmt* s) {
        if (!plan) {
            QStringList names;
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                names << QString::fromUtf8(sqlite3_column_name(s, c));
            plan.emplace(names, m_columns);
        }
        rows.append(rowOf<SqliteRow, Row>(SqliteRow{s}, *plan));
    });
    if (!read) {
        QSqlQuery q = db.query(sql);
        const QSqlRecord rec = q.record();
        QStringList names;
        for (int c = 0; c < rec.count(); ++c)
            names << rec.fieldName(c);
        const RowPlan qtPlan(names, m_columns);
        while (q.next())
            rows.append(rowOf<QtRow, Row>(QtRow{q}, qtPlan));
    }

    beginResetModel();
    m_rows = std::move(rows);
    m_state = state;
    m_colors = colors;
    m_today = today;
    endResetModel();
}

int MainTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MainTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

Qt::Alignment MainTableModel::alignment(int code)
{
    switch (code) {
    case 1:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case 3:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return {};
    }
}

QColor MainTableModel::rowColor(int row) const
{
    const Row& r = m_rows.at(row);
    QColor color;
    if (r.urgent && (m_state.selectionMode == ModeInRepair || m_state.selectionMode == ModeRepaired))
        color = m_colors.urgent;
    if (r.masterId == 0)
        color = m_colors.noMaster;
    // An order without a repair date has nothing to compare, so it keeps its colour.
    if (m_state.selectionMode == ModeRepaired && m_state.longWaitHighlight && r.repairDate.isValid() &&
        r.repairDate.daysTo(m_today) > 7)
        color = m_colors.longWait;
    if (r.warrantyCase)
        color = m_colors.warrantyCase;
    return color;
}

QVariant MainTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    switch (role) {
    case Qt::EditRole: {
        // The value as stored, dates as dates, for exports that keep types.
        const QVariant& v = m_rows.at(index.row()).cells.at(index.column());
        if (!v.isNull() && v.typeId() == QMetaType::QString &&
            m_columns.at(index.column()).fieldName.endsWith(u"Date"_s)) {
            const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
            return d.isValid() ? QVariant(d) : v;
        }
        return v;
    }
    case Qt::DisplayRole: {
        const QVariant& v = m_rows.at(index.row()).cells.at(index.column());
        if (v.isNull())
            return QString();
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            return QLocale().toString(v.toDate(), QLocale::ShortFormat);
        if (m_columns.at(index.column()).fieldName.endsWith(u"Date"_s)) {
            // SQLite hands dates back as ISO text.
            const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
            if (d.isValid())
                return QLocale().toString(d, QLocale::ShortFormat);
        }
        return v;
    }
    case Qt::TextAlignmentRole: {
        const Qt::Alignment a = alignment(m_columns.at(index.column()).columnAlign);
        return a ? QVariant(int(a)) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor c = rowColor(index.row());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return {};
    }
}

QVariant MainTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).caption;
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment a = alignment(m_columns.at(section).fieldAlign);
        return a ? QVariant(int(a)) : QVariant();
    }
    return {};
}

qint64 MainTableModel::orderId(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).id : 0;
}

int MainTableModel::rowOfOrder(qint64 id) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == id)
            return i;
    return -1;
}

} // namespace korvel
