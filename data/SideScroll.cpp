/*
 * Keeps a grid's current row, a separate scroll bar and the header's sort mark in step. Moving the
 * bar sets the current row, and a change of row or of the model's rows sets the bar, with the
 * bar's signals blocked on the way back so that the two do not chase each other. Bar values are
 * one more than row numbers. The class sorts nothing itself: it keeps the column and order and
 * emits sortChanged.
 */
#include "data/SideScroll.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QTreeView>

namespace korvel {

// The object is a child of the grid and is deleted with it; the bar is created under the grid's
// parent instead.
SideScroll::SideScroll(QAbstractItemView* grid, const QString& barName)
    : QObject(grid), m_grid(grid), m_gridObject(grid),
      m_bar(new QScrollBar(Qt::Vertical, grid->parentWidget()))
{
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (auto* table = qobject_cast<QTableView*>(m_grid))
        table->verticalHeader()->hide();
    if (QHeaderView* titles = header()) {
        titles->setSectionsClickable(true);
        titles->setSortIndicatorShown(true);
        titles->setSortIndicator(m_sortColumn, Qt::AscendingOrder);
        // The new sort is stored before the signal goes out, so a slot that asks sortColumn() or
        // ascending() gets the new values.
        connect(titles, &QHeaderView::sectionClicked, this, [this](int column) {
            setSort(column, nextAscending(m_sortColumn, m_ascending, column));
            emit sortChanged(m_sortColumn, m_ascending);
        });
    }

    m_bar->setObjectName(barName);
    m_bar->setSingleStep(1);
    m_bar->setPageStep(1);
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int value) {
        // Value 1 is row 0. In an empty grid that row does not exist and setCurrentRow leaves it.
        if (value - 1 != currentRow())
            setCurrentRow(value - 1);
    });
    connectModel();
    reset();
}

QAbstractItemView* SideScroll::liveGrid() const
{
    // Past its own destructor the object is a plain QObject again, which qobject_cast tells.
    return qobject_cast<QAbstractItemView*>(m_gridObject);
}

QHeaderView* SideScroll::header() const
{
    if (auto* table = qobject_cast<QTableView*>(m_grid))
        return table->horizontalHeader();
    if (auto* tree = qobject_cast<QTreeView*>(m_grid))
        return tree->header();
    return nullptr;
}

void SideScroll::connectModel()
{
    QAbstractItemModel* model = m_grid->model();
    if (!model)
        return;
    // Rows added or taken away, one by one or all at once, change the range at once.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, [this] { reset(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { reset(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { reset(); });
    // The connections are to the model and selection model the grid has now; setting another model
    // on the grid later would not connect it.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                const QSignalBlocker quiet(m_bar);
                m_bar->setValue(current.isValid() ? current.row() + 1 : 1);
            });
}

QHBoxLayout* SideScroll::makeRow() const
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(m_grid, 1);
    row->addWidget(m_bar);
    return row;
}

void SideScroll::reset()
{
    if (!liveGrid())
        return;
    const int rows = m_grid->model() ? m_grid->model()->rowCount() : 0;
    // setRange may move the value to fit, and the signal of that would change the current row.
    const QSignalBlocker quiet(m_bar);
    m_bar->setRange(1, std::max(1, rows));
    // With no current row, -1 + 1 = 0 is raised to 1: the bar stands at its start and no row is
    // made current.
    m_bar->setValue(std::max(1, currentRow() + 1));
}

int SideScroll::currentRow() const
{
    if (!liveGrid())
        return -1;
    const QModelIndex index = m_grid->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void SideScroll::setCurrentRow(int row)
{
    if (!liveGrid())
        return;
    QAbstractItemModel* model = m_grid->model();
    if (!model || row < 0 || row >= model->rowCount())
        return;
    // Stays in the current column; without a current index column() is -1 and column 0 is taken.
    const QModelIndex index = model->index(row, std::max(0, m_grid->currentIndex().column()));
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index);
}

void SideScroll::setSort(int column, bool ascending)
{
    m_sortColumn = column;
    m_ascending = ascending;
    if (QHeaderView* titles = header())
        titles->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

} // namespace korvel
