#pragma once

// The grid's hint: the story of the order under the mouse in a few lines of text.

#include <QString>

class QSqlRecord;

namespace korvel {

class OrderAttribute;

class OrderHint
{
public:
    // Lines are separated by "\r", as the status bar tells hints apart by it.
    static QString build(const OrderAttribute& attr, const QSqlRecord& order, int selectionMode);
};

} // namespace korvel
