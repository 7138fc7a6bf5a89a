#pragma once

// Where a list stands: its current line and its first line in view, by the keys of their
// rows (an Id), so that after the rows are read again the same lines are current and on
// top, whatever rows came or went elsewhere.

#include <QModelIndex>
#include <QVariant>
#include <functional>

class QAbstractItemView;

namespace korvel {

class ViewPlace
{
public:
    // key: what names a row (its column 0) across a new reading; a null variant for rows
    // without one.
    using KeyOf = std::function<QVariant(const QModelIndex&)>;

    ViewPlace(const QAbstractItemView* view, KeyOf key);

    // When the current row is gone, the line that took its place becomes current if
    // neighbourWhenGone, else none is.
    void restore(QAbstractItemView* view, bool neighbourWhenGone = true) const;

private:
    // The row the key names now, at any depth; invalid when it is gone.
    QModelIndex find(const QAbstractItemModel* model, const QVariant& wanted,
                     const QModelIndex& parent) const;

    KeyOf m_key;
    QVariant m_current;
    QVariant m_top;
    int m_currentRow = -1;
    int m_column = 0;
    int m_vertical = 0;
    int m_horizontal = 0;
};

} // namespace korvel
