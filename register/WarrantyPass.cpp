#include "register/WarrantyPass.h"

#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace korvel {

// Each direction reads two short runs of index entries, the orders under guarantee and the
// guarantees still running, and looks up single orders only where the two differ. Orders
// without a Sended row are left alone.
QString WarrantyPass::toArchive()
{
    return u"Status = 3 AND Id NOT IN (SELECT HardwareId FROM Sended WHERE GuarantyDate > ? AND "
           u"HardwareId IS NOT NULL) AND EXISTS (SELECT 1 FROM Sended WHERE Sended.HardwareId = "
           u"MainTable.Id AND Sended.GuarantyDate <= ?)"_s;
}

QString WarrantyPass::fromArchive()
{
    return u"Id IN (SELECT HardwareId FROM Sended WHERE GuarantyDate > ? AND HardwareId NOT IN "
           u"(SELECT Id FROM MainTable WHERE Status = 3)) AND Status = 4"_s;
}

void WarrantyPass::run(Database& db, const QDate& today)
{
    db.transaction([&] {
        db.exec(u"UPDATE MainTable SET Status = 4 WHERE "_s + toArchive(), {today, today});
        db.exec(u"UPDATE MainTable SET Status = 3 WHERE "_s + fromArchive(), {today});
    });
}

} // namespace korvel
