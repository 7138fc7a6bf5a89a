#include "data/ViewPlace.h"

#include <QAbstractItemView>
#include <QScrollBar>

namespace korvel {

ViewPlace::ViewPlace(const QAbstractItemView* view, const KeyOf& key)
{
    const QModelIndex current = view->currentIndex();
    if (current.isValid()) {
        m_current = key(current);
        m_column = current.column();
        if (!current.parent().isValid())
            m_currentRow = current.row();
    }
    const QModelIndex top = view->indexAt(QPoint(0, 0));
    if (top.isValid())
        m_top = key(top);
    m_vertical = view->verticalScrollBar()->value();
    m_horizontal = view->horizontalScrollBar()->value();
}

void ViewPlace::restore(QAbstractItemView* view, const Find& find, bool neighbourWhenGone) const
{
    const QAbstractItemModel* model = view->model();
    QModelIndex current = m_current.isNull() ? QModelIndex() : find(m_current);
    if (!current.isValid() && neighbourWhenGone && m_currentRow >= 0 && model->rowCount() > 0)
        current = model->index(qMin(m_currentRow, model->rowCount() - 1), 0);
    if (current.isValid())
        view->setCurrentIndex(current.siblingAtColumn(qMin(m_column, model->columnCount() - 1)));
    const QModelIndex top = m_top.isNull() ? QModelIndex() : find(m_top);
    if (top.isValid())
        view->scrollTo(top, QAbstractItemView::PositionAtTop);
    else
        view->verticalScrollBar()->setValue(m_vertical);
    view->horizontalScrollBar()->setValue(m_horizontal);
    if (current.isValid())
        view->scrollTo(current); // when rows came between the two
}

} // namespace korvel
