/*
 * The constructor takes a snapshot of a view as row keys and scroll values, and restore looks
 * those keys up in the model the view has by then. No model index is kept, because a model reset
 * would invalidate it. The scroll value stands in when the top row's key is not found.
 */
#include "data/ViewPlace.h"

#include <QAbstractItemView>
#include <QScrollBar>

namespace korvel {

ViewPlace::ViewPlace(const QAbstractItemView* view, KeyOf key) : m_key(std::move(key))
{
    const QModelIndex current = view->currentIndex().siblingAtColumn(0);
    if (current.isValid()) {
        m_current = m_key(current);
        m_column = view->currentIndex().column();
        // Only a top-level row number is kept, since restore applies it without a parent.
        if (!current.parent().isValid())
            m_currentRow = current.row();
    }
    const QModelIndex top = view->indexAt(QPoint(0, 0)).siblingAtColumn(0);
    if (top.isValid())
        m_top = m_key(top);
    m_vertical = view->verticalScrollBar()->value();
    m_horizontal = view->horizontalScrollBar()->value();
}

QModelIndex ViewPlace::find(const QAbstractItemModel* model, const QVariant& wanted,
                            const QModelIndex& parent) const
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (m_key(index) == wanted)
            return index;
        if (const QModelIndex below = find(model, wanted, index); below.isValid())
            return below;
    }
    return {};
}

void ViewPlace::restore(QAbstractItemView* view, bool neighbourWhenGone) const
{
    const QAbstractItemModel* model = view->model();
    // A null key is not looked up: it would equal the key of the first row that has none.
    QModelIndex current = m_current.isNull() ? QModelIndex() : find(model, m_current, {});
    // With the last of five rows current and then deleted, qMin(4, 3) picks row 3, the new last
    // one.
    if (!current.isValid() && neighbourWhenGone && m_currentRow >= 0 && model->rowCount() > 0)
        current = model->index(qMin(m_currentRow, model->rowCount() - 1), 0);
    if (current.isValid())
        view->setCurrentIndex(current.siblingAtColumn(qMin(m_column, model->columnCount() - 1)));
    // This follows setCurrentIndex, which may scroll the view by itself.
    const QModelIndex top = m_top.isNull() ? QModelIndex() : find(model, m_top, {});
    if (top.isValid())
        view->scrollTo(top, QAbstractItemView::PositionAtTop);
    else
        view->verticalScrollBar()->setValue(m_vertical);
    view->horizontalScrollBar()->setValue(m_horizontal);
    if (current.isValid())
        view->scrollTo(current); // when rows came between the two
}

} // namespace korvel
