#include "register/MainTableModel.h"

#include "data/Database.h"
#include "register/MainTableQuery.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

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

void MainTableModel::refresh(const Database& db, const MainState& state, const RowColors& colors,
                             const QDate& today)
{
    QStringList fields;
    for (const GridColumn& c : m_columns)
        fields << c.fieldName;
    const QString sql = MainTableQuery::buildForGrid(
        state, GridColumns::sortSqlFor(m_columns, state.sortColumn), db.dialect(), fields);
    QSqlQuery q = db.query(sql);
    const QSqlRecord rec = q.record();
    const int idCol = rec.indexOf(u"Id"_s);
    const int masterCol = rec.indexOf(u"MasterId"_s);
    const int urgentCol = rec.indexOf(u"Attention1"_s);
    const int warrantyCol = rec.indexOf(u"Attention2"_s);
    const int repairCol = rec.indexOf(u"RepairDate"_s);
    QVector<int> cellCols;
    for (const GridColumn& c : m_columns)
        cellCols << rec.indexOf(c.fieldName);

    QVector<Row> rows;
    while (q.next()) {
        Row r;
        r.id = q.value(idCol).toLongLong();
        r.masterId = q.value(masterCol).toLongLong();
        r.urgent = q.value(urgentCol).toBool();
        r.warrantyCase = q.value(warrantyCol).toBool();
        r.repairDate = q.value(repairCol).toDate();
        r.cells.reserve(cellCols.size());
        for (int c : cellCols)
            r.cells << (c >= 0 ? q.value(c) : QVariant());
        rows.append(std::move(r));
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
