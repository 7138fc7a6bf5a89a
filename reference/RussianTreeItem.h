#pragma once

// A tree line that sorts by its text in Russian alphabetical order, as the lists read from
// the database do, instead of by code point.

#include "data/RussianCollation.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace korvel {

class RussianTreeItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return CompareRussian(text(column), other.text(column)) < 0;
    }
};

} // namespace korvel
