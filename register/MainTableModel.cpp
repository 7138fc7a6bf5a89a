#include "register/MainTableModel.h"

#include "core/Exception.h"
#include "data/Database.h"
#include "data/ServerCursor.h"
#include "register/GridRowSources.h"
#include "register/ListOrder.h"
#include "register/MainTableQuery.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace korvel {

MainTableModel::MainTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    connect(&m_fetchTimer, &QTimer::timeout, this, [this] {
        if (m_fetchTimer.interval() != 0) // after the wait for the first paint; setting restarts
            m_fetchTimer.setInterval(0);
        readMore(StepMilliseconds);
    });
}

MainTableModel::~MainTableModel() = default;

void MainTableModel::setColumns(const QList<GridColumn>& columns)
{
    // Also how the window lets go of the connection: no statement may stay open on it.
    stopFetching();
    m_server.reset();
    beginResetModel();
    m_columns = columns;
    m_rows.clear();
    m_cells.clear();
    m_shown = 0;
    m_text.clear();
    endResetModel();
}

using namespace gridrows;

struct MainTableModel::Fetch
{
    std::optional<RowPlan> plan;
    // Either the list's statement, stepped as it goes,
    std::unique_ptr<SqliteCursor> cursor;
    // or the list's keys in order, whose rows are read a batch at a time. All of it in one
    // read of the register, as the statement would be: the keys and the rows agree, and the
    // batches need not lock the file again each.
    std::unique_ptr<SqliteCursor> reading;
    // or the server's cursor, read a page at a time, the page sized to a step.
    ServerCursor* server = nullptr;
    int serverPage = FirstScreenRows;
    const Database* db = nullptr;
    MainState state;
    QStringList fields;
    QVector<qint64> ids;
    qsizetype nextId = 0;

    bool done() const { return !cursor && !server && nextId >= ids.size(); }

    // Reads the server's next page; false at the end of the list.
    template <class Row, class Cell>
    bool readPage(int count, const QList<GridColumn>& columns, QVector<Row>& rows, QVector<Cell>& cells,
                  QByteArray& text)
    {
        if (ServerPage::available()) {
            const std::unique_ptr<ServerPage> page = server->fetchPage(count);
            if (!plan) {
                QStringList names;
                for (int c = 0; c < page->columns(); ++c)
                    names << page->name(c);
                plan.emplace(names, columns);
            }
            for (int r = 0; r < page->rows(); ++r)
                readRow(PageRow{*page, r}, *plan, rows, cells, text);
            return endOfPage(page->rows(), count);
        }
        QSqlQuery q = server->fetch(count);
        if (!plan) {
            const QSqlRecord rec = q.record();
            QStringList names;
            for (int c = 0; c < rec.count(); ++c)
                names << rec.fieldName(c);
            plan.emplace(names, columns);
        }
        int read = 0;
        while (q.next()) {
            readRow(QtRow{q}, *plan, rows, cells, text);
            ++read;
        }
        return endOfPage(read, count);
    }

    // A page short of what was asked for ends the list.
    bool endOfPage(int read, int count)
    {
        if (read < count) {
            server->finish();
            server = nullptr;
            return false;
        }
        return true;
    }

    // Appends the rows of the next count keys, in the keys' order; those no longer listed
    // (another desk moved or deleted them since) are left out.
    void readBatch(qsizetype count, const QList<GridColumn>& columns, QVector<Row>& rows,
                   QVector<Cell>& cells, QByteArray& text)
    {
        const QVector<qint64> batch = ids.mid(nextId, count);
        const auto rowCursor =
            db->sqliteCursor(MainTableQuery::buildForGridRows(state, db->dialect(), fields, batch));
        if (!rowCursor) { // the connection was closed under the list
            nextId = ids.size();
            return;
        }
        sqlite3_stmt* s = rowCursor->statement();
        if (!plan)
            plan.emplace(columnNames(s), columns);
        QVector<Row> read;
        QVector<Cell> readCells;
        while (rowCursor->next())
            readRow(SqliteRow{s}, *plan, read, readCells, text);
        // The engine gives them in key order.
        QHash<qint64, qsizetype> at;
        at.reserve(read.size());
        for (qsizetype i = 0; i < read.size(); ++i)
            at.insert(read.at(i).id, i);
        const qsizetype width = columns.size();
        for (const qint64 id : batch) {
            const auto found = at.constFind(id);
            if (found == at.cend())
                continue;
            rows.append(read.at(*found));
            cells.append(readCells.mid(*found * width, width));
        }
        nextId += batch.size();
    }

    static QStringList columnNames(sqlite3_stmt* s)
    {
        QStringList names;
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            names << QString::fromUtf8(sqlite3_column_name(s, c));
        return names;
    }
};

void MainTableModel::stopFetching()
{
    m_fetchTimer.stop();
    if (m_fetch && m_fetch->server)
        m_fetch->server->finish();
    m_fetch.reset();
}

bool MainTableModel::startServerRead(const Database& db, const QString& sql)
{
    // The program's own writes not yet committed are seen only on its main connection, and a
    // lost server is told of by the main connection's own error.
    if (db.sqliteHandle() || db.inTransaction() || db.connectionLost())
        return false;
    try {
        if (!m_server || m_server->params().database != db.params().database ||
            m_server->params().host != db.params().host || m_server->params().port != db.params().port ||
            m_server->params().user != db.params().user)
            m_server = std::make_unique<ServerCursor>(db.params());
        m_server->start(sql);
        return true;
    } catch (const DatabaseError&) {
        // A server that takes no second connection still lists on the main one, whole.
        m_server.reset();
        return false;
    }
}

void MainTableModel::refresh(const Database& db, const MainState& state, const RowColors& colors,
                             const QDate& today)
{
    QStringList fields;
    for (const GridColumn& c : m_columns)
        fields << c.fieldName;
    const QString sortSql = GridColumns::sortSqlFor(m_columns, state.sortColumn);
    const QString sql = MainTableQuery::buildForGrid(state, sortSql, db.dialect(), fields);

    // A list is mostly refreshed as it was: room for as many rows again saves the copies of
    // growing block by block.
    QVector<Row> rows;
    rows.reserve(m_rows.size());
    QVector<Cell> cells;
    cells.reserve(m_rows.size() * m_columns.size());
    QByteArray text;
    text.reserve(m_text.size());
    stopFetching();
    // On SQLite the rows are read from the statement itself: Qt's driver would make a value,
    // and a UTF-16 copy of every text, for each cell. The first screen is read now, the
    // rest between the window's events.
    auto fetch = std::make_unique<Fetch>();
    const bool onSqlite = db.sqliteHandle() != nullptr;
    if (onSqlite && ListOrder::sortsWhole(db, sql)) {
        // Sorting every wide row would keep the first screen waiting for the whole list.
        // A statement stopped after its first row keeps the read open.
        fetch->reading = db.sqliteCursor(u"SELECT 1 FROM MainTable"_s);
        fetch->reading->next();
        fetch->db = &db;
        fetch->state = state;
        fetch->fields = fields;
        fetch->ids = ListOrder::ids(db, state, sortSql);
        fetch->readBatch(m_firstScreenRows, m_columns, rows, cells, text);
        if (fetch->done())
            fetch.reset();
    } else if (onSqlite) {
        fetch->cursor = db.sqliteCursor(sql);
        sqlite3_stmt* s = fetch->cursor->statement();
        fetch->plan.emplace(Fetch::columnNames(s), m_columns);
        bool more = true;
        while (rows.size() < m_firstScreenRows && (more = fetch->cursor->next()))
            readRow(SqliteRow{s}, *fetch->plan, rows, cells, text);
        if (!more)
            fetch.reset();
    } else if (startServerRead(db, sql)) {
        fetch->server = m_server.get();
        try {
            if (!fetch->readPage(m_firstScreenRows, m_columns, rows, cells, text))
                fetch.reset();
        } catch (...) {
            m_server->finish();
            throw;
        }
    } else {
        fetch.reset();
        QSqlQuery q = db.query(sql);
        const QSqlRecord rec = q.record();
        QStringList names;
        for (int c = 0; c < rec.count(); ++c)
            names << rec.fieldName(c);
        const RowPlan qtPlan(names, m_columns);
        while (q.next())
            readRow(QtRow{q}, qtPlan, rows, cells, text);
    }

    beginResetModel();
    m_rows = std::move(rows);
    m_cells = std::move(cells);
    m_shown = int(m_rows.size());
    m_text = std::move(text);
    m_state = state;
    m_colors = colors;
    m_today = today;
    m_fetch = std::move(fetch);
    endResetModel();
    if (m_fetch)
        m_fetchTimer.start(RestAfterMilliseconds);
}

void MainTableModel::readMore(int milliseconds)
{
    if (!m_fetch)
        return;
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    try {
        if (m_fetch->cursor) {
            sqlite3_stmt* s = m_fetch->cursor->statement();
            // The clock is read every few rows: reading it costs more than a row.
            while ((more = m_fetch->cursor->next())) {
                readRow(SqliteRow{s}, *m_fetch->plan, m_rows, m_cells, m_text);
                if (milliseconds >= 0 && (m_rows.size() - m_shown) % 64 == 0 &&
                    clock.elapsed() >= milliseconds)
                    break;
            }
        } else if (m_fetch->server) {
            QElapsedTimer page;
            if (milliseconds < 0) // the whole list, at once: fewer round trips
                m_fetch->serverPage = qMax(m_fetch->serverPage, 20000);
            do {
                page.start();
                more = m_fetch->readPage(m_fetch->serverPage, m_columns, m_rows, m_cells, m_text);
                // A page that takes a fraction of a step doubles; one that keeps the window
                // waiting for several halves, though not below a size that a distant server's
                // round trip, which no page size shortens, would make crawl.
                const qint64 took = page.elapsed();
                if (took * 3 < StepMilliseconds)
                    m_fetch->serverPage = qMin(m_fetch->serverPage * 2, 50000);
                else if (took > 3LL * StepMilliseconds)
                    m_fetch->serverPage = qMax(m_fetch->serverPage / 2, 1000);
            } while (more && (milliseconds < 0 || clock.elapsed() < milliseconds));
        } else {
            while (!m_fetch->done()) {
                m_fetch->readBatch(BatchRows, m_columns, m_rows, m_cells, m_text);
                if (milliseconds >= 0 && clock.elapsed() >= milliseconds)
                    break;
            }
            more = !m_fetch->done();
        }
    } catch (...) {
        // A row read in part, or rows the view was never told of, must not stay.
        m_rows.resize(m_shown);
        m_cells.resize(qsizetype(m_shown) * m_columns.size());
        stopFetching();
        throw;
    }
    if (m_rows.size() > m_shown) {
        beginInsertRows({}, m_shown, int(m_rows.size() - 1));
        m_shown = int(m_rows.size());
        endInsertRows();
    }
    if (!more) {
        stopFetching();
        emit fetchFinished();
    }
}

void MainTableModel::fetchAll()
{
    readMore(-1);
}

QVariant MainTableModel::cellValue(int row, int column) const
{
    const Cell& c = m_cells.at(qsizetype(row) * m_columns.size() + column);
    switch (c.kind) {
    case Cell::Integer:
        return QVariant(qlonglong(c.integer));
    case Cell::Real:
        return QVariant(c.real);
    case Cell::Text:
        return QString::fromUtf8(m_text.constData() + c.text.offset, c.text.size);
    default:
        return {};
    }
}

int MainTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown;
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
    if (!index.isValid() || index.row() >= m_shown || index.column() >= m_columns.size())
        return {};
    switch (role) {
    case Qt::EditRole: {
        // The value as stored, dates as dates, for exports that keep types.
        QVariant v = cellValue(index.row(), index.column());
        if (!v.isNull() && v.typeId() == QMetaType::QString &&
            m_columns.at(index.column()).type == ColumnType::Date) {
            const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
            return d.isValid() ? QVariant(d) : v;
        }
        return v;
    }
    case Qt::DisplayRole: {
        QVariant v = cellValue(index.row(), index.column());
        if (v.isNull())
            return QString();
        if (m_columns.at(index.column()).type == ColumnType::Date) {
            // Dates are kept as ISO text, whichever engine gave them.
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
    return row >= 0 && row < m_shown ? m_rows.at(row).id : 0;
}

int MainTableModel::loadedRowOfOrder(qint64 id, int from) const
{
    for (int i = qMax(0, from); i < m_shown; ++i)
        if (m_rows.at(i).id == id)
            return i;
    return -1;
}

bool MainTableModel::listsOrder(const Database& db, qint64 id) const
{
    if (loadedRowOfOrder(id) >= 0)
        return true;
    if (!m_fetch)
        return false;
    QSqlQuery q = db.query(MainTableQuery::buildForGridRows(m_state, db.dialect(), {}, {id}));
    return q.next();
}

int MainTableModel::rowOfOrder(qint64 id)
{
    const int loaded = m_shown;
    const int row = loadedRowOfOrder(id);
    if (row >= 0 || !m_fetch)
        return row;
    fetchAll();
    return loadedRowOfOrder(id, loaded);
}

} // namespace korvel
