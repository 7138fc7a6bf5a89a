/*
 * Validates the typed text first and queries the database only for a number that can exist. Each
 * exit sets its outcome, and the refusals other than Empty also set the message for the desk. A
 * found order's row then decides between Hidden and Found with its mode and period.
 */
#include "register/ReceiptLookup.h"

#include "data/Database.h"
#include "register/MainState.h"

#include <QDate>
#include <QSqlQuery>

#include <limits>

using namespace Qt::StringLiterals;

namespace korvel {

ReceiptLookup ReceiptLookup::find(const Database& db, const QString& typed)
{
    ReceiptLookup r;
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return r;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            r.outcome = Outcome::NotANumber;
            r.message = u"Номер квитанции состоит только из цифр: \"%1\" не подходит."_s.arg(text);
            return r;
        }
    }
    // Receipt numbers are 32-bit integers on both engines.
    bool fits = false;
    // Text over 10 characters is refused even if zeros lead it: "0000000123" is looked up as 123.
    // 2147483647 passes and 2147483648 is too long.
    const qint64 number = text.size() <= 10 ? text.toLongLong(&fits) : 0;
    if (!fits || number > std::numeric_limits<qint32>::max()) {
        r.outcome = Outcome::TooLong;
        r.message = u"Номер квитанции слишком длинный: заказа с таким номером быть не может."_s;
        return r;
    }
    // The paper and its barcode carry the receipt number, which need not be the order's key.
    QSqlQuery q = db.query(
        u"SELECT Id, Status, Erased, Attention2, GetDate FROM MainTable WHERE DocNum = ?"_s, {int(number)});
    if (!q.next()) {
        r.outcome = Outcome::Unknown;
        r.message = u"Заказ с номером квитанции %1 не найден!"_s.arg(number);
        return r;
    }
    r.id = q.value(0).toLongLong();
    const int status = q.value(1).toInt();
    const bool erased = q.value(2).toBool();
    // An erased order is exempt because the bin lists it whatever its status. The id is already
    // set, so a Hidden result still identifies the order.
    if (!erased && status == ModeWarranty && q.value(3).toBool()) {
        r.outcome = Outcome::Hidden;
        r.message = u"Аппарат по квитанции %1 возвращен на гарантийный ремонт и в списке \"по гарантии\" "
                    u"не показывается."_s.arg(number);
        return r;
    }
    r.outcome = Outcome::Found;
    r.mode = erased ? int(ModeBin) : status;
    const QDate intake = q.value(4).toDate();
    r.month = intake.month();
    r.year = intake.year();
    return r;
}

} // namespace korvel
