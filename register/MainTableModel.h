#pragma once

// The rows behind the main grid. A refresh runs the main query once and keeps, per order,
// only what the grid shows plus what the colour rules need (master, urgency, warranty
// case, repair date), so painting runs no query at all, even with 100,000 orders.
// A refresh shows the first screen at once and reads the rest in short steps between the
// window's events, appending rows as they come: on SQLite from the statement, on the server
// from a cursor on a connection of the list's own. A list the engine would sort
// whole first is ordered from narrow reads (ListOrder) and then read by key.

#include "register/GridColumns.h"
#include "register/MainState.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDate>
#include <QTimer>
#include <QVector>
#include <memory>

namespace korvel {

class Database;
class ServerCursor;

// The text colours of the colour rules, read from the settings when the table refreshes.
struct RowColors
{
    QColor noMaster;     // Colors/Attention1
    QColor urgent;       // Colors/Attention2
    QColor longWait;     // Colors/Attention3
    QColor warrantyCase; // Colors/Attention4
};

class MainTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit MainTableModel(QObject* parent = nullptr);
    ~MainTableModel() override;

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    // Runs the main query for this state and replaces the rows: the first screen now, the
    // rest following as fetchFinished() tells.
    void refresh(const Database& db, const MainState& state, const RowColors& colors, const QDate& today);
    // Whether rows of the last refresh are still to come. Invokable for tools that watch the
    // program from outside, as the start benchmark's probe does.
    Q_INVOKABLE bool isFetching() const { return m_fetch != nullptr; }
    // Reads every row still to come, for work that needs the whole list.
    void fetchAll();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    qint64 orderId(int row) const;
    // The row of an order in the whole list, reading the rest of it when need be; -1 when
    // the order is not listed.
    int rowOfOrder(qint64 id);
    // Whether the list holds an order, read or still to come, asked of the register for that
    // one order rather than by reading the rest of the list.
    bool listsOrder(const Database& db, qint64 id) const;
    // The same among the rows read so far, from row from on.
    int loadedRowOfOrder(qint64 id, int from = 0) const;
    // The text colour the rules give a row, or an invalid colour when none applies.
    QColor rowColor(int row) const;

    static Qt::Alignment alignment(int code);

    // Rows read before the list is first shown, unless the grid tells how many it can show:
    // more than a maximised grid shows.
    static constexpr int FirstScreenRows = 200;
    void setFirstScreenRows(int rows) { m_firstScreenRows = qMax(1, rows); }
    int firstScreenRows() const { return m_firstScreenRows; }
    // Rows read by key at once when the list's order was worked out first.
    static constexpr int BatchRows = 500;
    // How long one step of reading may keep the window from its events.
    static constexpr int StepMilliseconds = 12;
    // When the rest of a list starts to arrive. A window just shown gets its first paint from
    // the window system a moment later; the rest waits for it, not the other way round.
    static constexpr int RestAfterMilliseconds = 20;

signals:
    void fetchFinished();

private:
    // The list is kept in two flat blocks, not a value per cell: 85,000 rows of separate
    // strings cost more to make and to free than reading them from the engine.
    struct Row
    {
        qint64 id = 0;
        qint64 masterId = 0;
        bool urgent = false;
        bool warrantyCase = false;
        QDate repairDate;
    };
    struct Cell
    {
        enum Kind : quint8
        {
            Null,
            Integer,
            Real,
            Text
        } kind = Null;
        struct TextSpan
        {
            quint32 offset;
            quint32 size;
        };
        union {
            qint64 integer = 0;
            double real;
            TextSpan text;
        };
    };

    QVariant cellValue(int row, int column) const;
    void stopFetching();
    // Starts reading sql from the server on the list's own connection; false, having read
    // nothing, where the list is read another way.
    bool startServerRead(const Database& db, const QString& sql);
    // Reads rows into the list for up to milliseconds (all when negative).
    void readMore(int milliseconds);

    struct Fetch;
    std::unique_ptr<Fetch> m_fetch;
    std::unique_ptr<ServerCursor> m_server; // kept from list to list
    QTimer m_fetchTimer;

    QList<GridColumn> m_columns;
    // Rows are read straight onto the end of the list; the view is told of them, and sees
    // them, only once a step is done: m_shown rows are the model's.
    QVector<Row> m_rows;
    QVector<Cell> m_cells; // row by row, a cell per column
    int m_shown = 0;
    int m_firstScreenRows = FirstScreenRows;
    QByteArray m_text; // the text cells, UTF-8, one after another
    MainState m_state;
    RowColors m_colors;
    QDate m_today;
};

} // namespace korvel
