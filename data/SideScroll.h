#pragma once

// A read-only grid of whole-row single selection with its separate vertical scroll bar beside
// it, and its sort by title. The bar runs from 1 to the row count (1 when the grid is empty),
// one step per row, moves the current row and follows it and the model's rows. A click on a
// title sorts by that column ascending, or turns the order over when it is sorted by it
// already; the title carries the sort mark.

#include <QObject>
#include <QString>

class QAbstractItemView;
class QHBoxLayout;
class QHeaderView;
class QScrollBar;

namespace korvel {

class SideScroll : public QObject
{
    Q_OBJECT

public:
    // Prepares the grid, whose model is set already, and creates the bar, named barName,
    // beside it.
    SideScroll(QAbstractItemView* grid, const QString& barName);

    QScrollBar* bar() const { return m_bar; }
    // The grid and the bar side by side, for the window's layout.
    QHBoxLayout* makeRow() const;
    // The bar's range and place as the grid stands now.
    void reset();
    // Makes a row current and brings it into view; a row out of range is left.
    void setCurrentRow(int row);
    int currentRow() const;

    int sortColumn() const { return m_sortColumn; }
    bool ascending() const { return m_ascending; }
    // 1 ascending, 2 descending, as the registers store it.
    int sortDirection() const { return m_ascending ? 1 : 2; }
    // Sets the sort and shows its mark, without sortChanged.
    void setSort(int column, bool ascending);
    // Whether a click on the title of clicked sorts ascending, given the sort now: the rule
    // for grids that keep their sort elsewhere.
    static bool nextAscending(int sortColumn, bool ascending, int clicked)
    {
        return clicked == sortColumn ? !ascending : true;
    }

signals:
    // A title was clicked and the sort changed; the owner reads its rows anew.
    void sortChanged(int column, bool ascending);

private:
    QHeaderView* header() const;
    void connectModel();

    // The grid, or null while it is being destroyed (its model may still signal then).
    QAbstractItemView* liveGrid() const;

    QAbstractItemView* m_grid;
    QObject* m_gridObject; // the same grid, asked whether it still is one while it is destroyed
    QScrollBar* m_bar;
    int m_sortColumn = 0;
    bool m_ascending = true;
};

} // namespace korvel
