/*
 * Finds the clients behind a phone number and gathers their orders for display. The number is
 * first brought to the form PhoneNumber gives, then matched against the stored mobiles and against
 * the free-text home and work phones. The matching client ids are merged, and for each one the
 * orders are read newest first and split into open ones and a short list of the others.
 */
#include "notify/CallerLookup.h"

#include "data/Database.h"
#include "data/OrderSummaryCode.h"
#include "notify/PhoneNumber.h"
#include "register/MainTableQuery.h"
#include "register/OrderAttribute.h"

#include <QRegularExpression>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace korvel {

QList<CallerClient> CallerLookup::find(const QString& number) const
{
    const QString caller = PhoneNumber::anyNumber(number);
    if (caller.isEmpty())
        return {};
    QList<qint64> ids;
    QSqlQuery contacts = m_db.query(u"SELECT ClientId FROM ClientContacts WHERE Mobile = ?"_s, {caller});
    while (contacts.next())
        ids << contacts.value(0).toLongLong();
    contacts.finish();
    // Home and work phones are free text: each is read in the international form. The last
    // seven digits narrow the rows first.
    const QString tail = caller.right(7);
    QSqlQuery phones = m_db.query(
        u"SELECT Id, PhoneH, PhoneW FROM Clients WHERE PhoneH IS NOT NULL OR PhoneW IS NOT NULL"_s);
    while (phones.next()) {
        for (int i : {1, 2}) {
            QString digits = phones.value(i).toString();
            digits.remove(QRegularExpression(u"\\D"_s));
            // For +79123456789 the tail is 3456789: "8 (912) 345-67-89" is stripped to
            // 89123456789, passes the cheap test and goes on to the full comparison, which reads
            // the original text, not the stripped digits.
            if (digits.endsWith(tail) && PhoneNumber::anyNumber(phones.value(i).toString()) == caller) {
                ids << phones.value(0).toLongLong();
                break;
            }
        }
    }
    phones.finish();
    // A client can match by mobile and by home phone as well; unique() drops only neighbouring
    // duplicates, so the sort must come first. Clients therefore come out in order of id.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    const OrderAttribute attr(m_db, m_settings);
    QList<CallerClient> out;
    for (qint64 id : ids) {
        CallerClient c;
        c.id = id;
        c.name = m_db.scalar(u"SELECT Name FROM Clients WHERE Id = ?"_s, {id}).toString();
        QList<qint64> orders;
        QSqlQuery q = m_db.query(
            u"SELECT Id FROM MainTable WHERE ClientId = ? AND Erased = false ORDER BY GetDate DESC, Id DESC"_s,
            {id});
        while (q.next())
            orders << q.value(0).toLongLong();
        q.finish();
        // The loop does not stop once the last orders are full: an open order may be older than
        // all of them, and open ones are kept without a limit.
        for (qint64 orderId : orders) {
            QSqlQuery row = m_db.query(MainTableQuery::forOrder(orderId));
            // An order that the main query no longer returns is passed over, not shown half empty.
            if (!row.next())
                continue;
            const QSqlRecord r = row.record();
            row.finish();
            CallerOrder o;
            o.id = orderId;
            o.taken = r.value(u"GetDate"_s).toDate();
            o.device = attr.value(r, OrderSummaryCode::DeviceName);
            o.status = r.value(u"Status"_s).toInt();
            o.statusWord = OrderAttribute::statusWord(o.status);
            o.price = attr.value(r, OrderSummaryCode::FullPrice);
            if (o.status == 1 || o.status == 2)
                c.open << o;
            else if (c.last.size() < LastOrders)
                c.last << o;
        }
        out << c;
    }
    return out;
}

} // namespace korvel
