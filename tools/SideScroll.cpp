/*
 * Keeps a separate scroll bar and the grid's current row in step, in both directions. Bar values
 * count from 1 and rows from 0, so row 2 is value 3. The owner calls reset() after changing the
 * number of rows.
 */
#include "tools/SideScroll.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace korvel {

SideScroll::SideScroll(QTableWidget* grid)
    : QObject(grid), m_grid(grid), m_bar(new QScrollBar(Qt::Vertical, grid->parentWidget()))
{
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_bar->setObjectName(u"scrollBar"_s);
    m_bar->setSingleStep(1);
    m_bar->setPageStep(1);
    // In an empty grid the bar stands at 1, and the row count test rejects row 0.
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (value - 1 < m_grid->rowCount() && value - 1 != m_grid->currentRow())
            m_grid->setCurrentCell(value - 1, 0);
    });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0) {
            const QSignalBlocker quiet(m_bar);
            m_bar->setValue(row + 1);
        }
    });
    reset();
}

QHBoxLayout* SideScroll::makeRow() const
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(m_grid);
    row->addWidget(m_bar);
    return row;
}

void SideScroll::reset()
{
    // Without the blocker, a new range could shift the value and move the current row. The range
    // comes first because setValue() clamps to it.
    const QSignalBlocker quiet(m_bar);
    m_bar->setRange(1, std::max(1, m_grid->rowCount()));
    m_bar->setValue(std::max(1, m_grid->currentRow() + 1));
}

} // namespace korvel
