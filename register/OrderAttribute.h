#pragma once

// The order summary: one printable attribute of an order, by code 0..39. The grid's hint,
// the documents' macros, the order properties and the repair operations all read an order
// through it. Each call computes afresh from the order's row of the main query and at most
// two lookups, so it always tells what the database holds now.

#include "data/Money.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>

namespace korvel {

class Database;
class Settings;

class OrderAttribute
{
public:
    enum Code
    {
        OrderNumber = 0,
        IntakeDate = 1,
        MasterShort = 2,
        MasterFull = 3,
        MasterPhone = 4,
        Notes = 5,
        TypeName = 6,
        TypeKey = 7,
        FirmName = 8,
        Model = 9,
        SerialNumber = 10,
        DeviceName = 11,
        StatedFault = 12,
        Completeness = 13,
        StatusWord = 14,
        FirmCategoryKey = 15,
        ClientName = 16,
        ClientAddress = 17,
        ClientHomePhone = 18,
        ClientWorkPhone = 19,
        ClientPriority = 20,
        ReceiptNumber = 21,
        RepairPrice = 22,
        WorkDone = 23,
        RepairDate = 24,
        FullPrice = 25,
        IssueDate = 26,
        WarrantyLength = 27,
        WarrantyEnd = 28,
        PartsTotal = 29,
        PartsCount = 30,
        WorkshopName = 31,
        WorkshopAddress = 32,
        WorkshopPhone = 33,
        WorkshopFax = 34,
        WorkshopEMail = 35,
        Director = 36,
        ChiefAccountant = 37,
        FirstIntakeYear = 38,
        LastIntakeYear = 39,
    };

    OrderAttribute(const Database& db, const Settings& settings);

    // order: the order's row of the main query (every MainTable column plus Name).
    // A code outside 0..39 gives back fallback unchanged.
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
