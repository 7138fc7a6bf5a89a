#include "register/WarrantyPass.h"

#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace korvel {

void WarrantyPass::run(Database& db, const QDate& today)
{
    // One statement per direction instead of a row-by-row walk; orders without a Sended row
    // are left alone. Neither visits the archive, and both pick their orders from indexes
    // alone before any order itself is read: issued ones by status, then the guarantee by
    // order; archived ones by the guarantees still running, then the status by order.
    db.transaction([&] {
        db.exec(
            u"UPDATE MainTable SET Status = 4 WHERE Id IN (SELECT Issued.Id FROM MainTable AS Issued "
            u"WHERE Issued.Status = 3 AND EXISTS (SELECT 1 FROM Sended WHERE Sended.HardwareId = Issued.Id "
            u"AND Sended.GuarantyDate <= ?))"_s,
            {today});
        db.exec(u"UPDATE MainTable SET Status = 3 WHERE Id IN (SELECT Sended.HardwareId FROM Sended "
                u"WHERE Sended.GuarantyDate > ?) AND Status = 4"_s,
                {today});
    });
}

} // namespace korvel
