#include "reports/Statistics.h"

#include "data/Database.h"
#include "photos/PhotoStore.h"

using namespace Qt::StringLiterals;

namespace korvel {

void Statistics::compute(const std::function<void(Count, qint64)>& shown,
                         const std::function<void()>& between) const
{
    auto pause = [&between] {
        if (between)
            between();
    };

    // The bin is the Erased flag; status 5 is honoured for rows of older databases.
    pause();
    QSqlQuery orders = m_db.query(
        u"SELECT Count(Id), Sum(CASE WHEN Status = 1 THEN 1 ELSE 0 END), Sum(CASE WHEN Status = 2 THEN 1 "
        u"ELSE 0 "
        u"END), Sum(CASE WHEN Status = 3 THEN 1 ELSE 0 END), Sum(CASE WHEN Status = 4 THEN 1 ELSE 0 END), "
        u"Sum(CASE WHEN Status = 5 OR Erased = true THEN 1 ELSE 0 END) FROM MainTable"_s);
    orders.next();
    for (int i = 0; i < 6; ++i)
        shown(static_cast<Count>(AllOrders + i), orders.value(i).toLongLong());

    pause();
    shown(Staff, m_db.scalar(u"SELECT Count(Id) FROM Users"_s).toLongLong());

    // A type or firm counts as used when any order names it, in any status or in the bin.
    auto usage = [&](const QString& table, const QString& column, Count all, Count used, Count unused) {
        pause();
        QSqlQuery q = m_db.query(u"SELECT Count(Id), Sum(CASE WHEN EXISTS (SELECT 1 FROM MainTable WHERE "
                                 u"MainTable.%2 = %1.Id) THEN 1 ELSE 0 END) FROM %1"_s.arg(table, column));
        q.next();
        const qint64 total = q.value(0).toLongLong();
        const qint64 inUse = q.value(1).toLongLong();
        shown(all, total);
        shown(used, inUse);
        shown(unused, total - inUse);
    };
    usage(u"Types"_s, u"Type"_s, AllTypes, UsedTypes, UnusedTypes);
    usage(u"Firms"_s, u"Firm"_s, AllFirms, UsedFirms, UnusedFirms);

    // One aggregate; the sizes come from the rows' headers, not from reading the pictures.
    const PhotoStore::Totals photos = PhotoStore::totals(m_db);
    shown(Photos, photos.photos);
    shown(OrdersWithPhotos, photos.orders);
    shown(PhotoBytes, photos.bytes);
}

} // namespace korvel
