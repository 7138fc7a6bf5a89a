#pragma once

// The order summary: one printable attribute of an order, by its OrderSummaryCode. The grid's
// hint, the documents' macros, the order properties and the repair operations all read an
// order through it. Each call computes afresh from the order's row of the main query and at most
// two lookups, so it always tells what the database holds now.

#include "data/Money.h"
#include "data/OrderSummaryCode.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>

namespace korvel {

class Database;
class Settings;

class OrderAttribute
{
public:
    OrderAttribute(const Database& db, const Settings& settings);

    // order: the order's row of the main query (every MainTable column plus Name).
    // A code outside OrderSummaryCode gives back fallback unchanged.
    QString value(const QSqlRecord& order, int code, const QString& fallback = QString()) const;

    // The status word of an order status code; empty for unknown codes.
    static QString statusWord(int status);
    // Whole months between two dates, as the warranty length counts them.
    static int wholeMonths(const QDate& from, const QDate& to);

private:
    QString lookup(const QString& sql, const QString& column, const QString& otherwise) const;
    QString sum(Money value) const;

    const Database& m_db;
    const Settings& m_settings;
};

} // namespace korvel
