#include "tools/SideScroll.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>

namespace korvel {

SideScroll::SideScroll(QTableWidget* grid, QScrollBar* bar) : QObject(grid), m_grid(grid), m_bar(bar)
{
    m_bar->setSingleStep(1);
    m_bar->setPageStep(1);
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

void SideScroll::reset()
{
    const QSignalBlocker quiet(m_bar);
    m_bar->setRange(1, std::max(1, m_grid->rowCount()));
    m_bar->setValue(std::max(1, m_grid->currentRow() + 1));
}

} // namespace korvel
