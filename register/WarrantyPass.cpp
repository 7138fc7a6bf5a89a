#include "register/WarrantyPass.h"

#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace korvel {

void WarrantyPass::run(Database& db, const QDate& today)
{
    // One statement per direction; orders without a Sended row are left alone. Each reads
    // two short runs of index entries, the orders under guarantee and the guarantees still
    // running, and looks up single orders only where the two differ: an order whose guarantee
    // ended goes to the archive, a running one brings it back from there.
    db.transaction([&] {
        db.exec(u"UPDATE MainTable SET Status = 4 WHERE Status = 3 AND Id NOT IN (SELECT HardwareId "
                u"FROM Sended WHERE GuarantyDate > ? AND HardwareId IS NOT NULL) AND EXISTS (SELECT 1 "
                u"FROM Sended WHERE Sended.HardwareId = MainTable.Id AND Sended.GuarantyDate <= ?)"_s,
                {today, today});
        db.exec(u"UPDATE MainTable SET Status = 3 WHERE Id IN (SELECT HardwareId FROM Sended WHERE "
                u"GuarantyDate > ? AND HardwareId NOT IN (SELECT Id FROM MainTable WHERE Status = 3)) "
                u"AND Status = 4"_s,
                {today});
    });
}

} // namespace korvel
