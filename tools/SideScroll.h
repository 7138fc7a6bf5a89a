#pragma once

// The separate vertical scroll bar beside a grid: it runs from 1 to the row count (1 when
// the grid is empty), one step per row, moves the current row and follows it.

#include <QObject>

class QScrollBar;
class QTableWidget;

namespace korvel {

class SideScroll : public QObject
{
    Q_OBJECT

public:
    SideScroll(QTableWidget* grid, QScrollBar* bar);

    // After the grid was refilled.
    void reset();

private:
    QTableWidget* m_grid;
    QScrollBar* m_bar;
};

} // namespace korvel
