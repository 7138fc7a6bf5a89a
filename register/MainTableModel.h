#pragma once

// The rows behind the main grid. A refresh runs the main query once and keeps, per order,
// only what the grid shows plus what the colour rules need (master, urgency, warranty
// case, repair date), so painting runs no query at all, even with 100,000 orders.

#include "register/GridColumns.h"
#include "register/MainState.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDate>
#include <QVector>

namespace korvel {

class Database;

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

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    // Runs the main query for this state and replaces the rows.
    void refresh(const Database& db, const MainState& state, const RowColors& colors, const QDate& today);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    qint64 orderId(int row) const;
    int rowOfOrder(qint64 id) const;
    // The text colour the rules give a row, or an invalid colour when none applies.
    QColor rowColor(int row) const;

    static Qt::Alignment alignment(int code);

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
        union {
            qint64 integer = 0;
            double real;
            struct
            {
                quint32 offset;
                quint32 size;
            } text;
        };
    };

    QVariant cellValue(int row, int column) const;

    QList<GridColumn> m_columns;
    QVector<Row> m_rows;
    QVector<Cell> m_cells; // row by row, a cell per column
    QByteArray m_text;     // the text cells, UTF-8, one after another
    MainState m_state;
    RowColors m_colors;
    QDate m_today;
};

} // namespace korvel
