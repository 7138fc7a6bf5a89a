#pragma once

// A read-only grid of whole-row selection with its separate vertical scroll bar beside it:
// the bar runs from 1 to the row count (1 when the grid is empty), one step per row, moves
// the current row and follows it. Titles carry sort marks.

#include <QObject>

class QHBoxLayout;
class QScrollBar;
class QTableWidget;

namespace korvel {

class SideScroll : public QObject
{
    Q_OBJECT

public:
    // Prepares the grid and creates the bar (object name "scrollBar") beside it.
    explicit SideScroll(QTableWidget* grid);

    // The grid and the bar side by side, for the window's layout.
    QHBoxLayout* makeRow() const;
    // After the grid was refilled.
    void reset();

private:
    QTableWidget* m_grid;
    QScrollBar* m_bar;
};

} // namespace korvel
