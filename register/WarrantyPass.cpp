#include "register/WarrantyPass.h"

#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace korvel {

void WarrantyPass::run(Database& db, const QDate& today)
{
    // One statement per direction instead of a row-by-row walk; orders without a Sended row
    // are left alone. Neither visits the archive: issued orders are found through the status,
    // archived ones through the guarantees still running (the unary plus keeps the engine
    // from reading every archived order by the status instead).
    db.transaction([&] {
        db.exec(u"UPDATE MainTable SET Status = 4 WHERE Status = 3 AND EXISTS (SELECT 1 FROM Sended "
                u"WHERE Sended.HardwareId = MainTable.Id AND Sended.GuarantyDate <= ?)"_s,
                {today});
        db.exec(u"UPDATE MainTable SET Status = 3 WHERE Id IN (SELECT Sended.HardwareId FROM Sended "
                u"WHERE Sended.GuarantyDate > ?) AND +Status = 4"_s,
                {today});
    });
}

} // namespace korvel
