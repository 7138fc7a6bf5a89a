#pragma once

// The counts of the statistics window: orders by status, staff, device types and firms,
// how many types and firms some order uses, and what the photos take. In display order.

#include <QString>
#include <functional>

namespace korvel {

class Database;

class Statistics
{
public:
    enum Count
    {
        AllOrders,
        InRepair,
        Repaired,
        UnderWarranty,
        Archived,
        InBin,
        Staff,
        AllTypes,
        UsedTypes,
        UnusedTypes,
        AllFirms,
        UsedFirms,
        UnusedFirms,
        Photos,
        OrdersWithPhotos,
        PhotoBytes, // pictures and thumbnails
        CountTotal
    };

    explicit Statistics(const Database& db) : m_db(db) {}

    // Computes every count in display order and hands each to shown as soon as it is known;
    // before each query, between runs so a window can repaint.
    void compute(const std::function<void(Count, qint64)>& shown,
                 const std::function<void()>& between = {}) const;

private:
    const Database& m_db;
};

} // namespace korvel
