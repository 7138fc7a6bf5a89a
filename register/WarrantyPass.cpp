#include "register/WarrantyPass.h"

#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace korvel {

void WarrantyPass::run(Database& db, const QDate& today)
{
    // One statement per direction instead of a row-by-row walk; orders without a Sended row
    // are left alone by the EXISTS.
    db.transaction([&] {
        db.exec(u"UPDATE MainTable SET Status = 4 WHERE Status = 3 AND EXISTS (SELECT 1 FROM Sended "
                u"WHERE Sended.HardwareId = MainTable.Id AND Sended.GuarantyDate <= ?)"_s,
                {today});
        db.exec(u"UPDATE MainTable SET Status = 3 WHERE Status = 4 AND EXISTS (SELECT 1 FROM Sended "
                u"WHERE Sended.HardwareId = MainTable.Id AND Sended.GuarantyDate > ?)"_s,
                {today});
    });
}

} // namespace korvel
