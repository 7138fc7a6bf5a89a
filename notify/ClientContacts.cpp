/*
 * Reads, replaces and checks the contact row of a client. check() is static and touches no
 * database: it normalises the typed fields in place, and save() writes what it is given without
 * checking, so the caller runs check() first.
 */
#include "notify/ClientContacts.h"

#include "data/Database.h"
#include "notify/PhoneNumber.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace korvel {

ClientContact ClientContacts::of(qint64 clientId) const
{
    QSqlQuery q =
        m_db.query(u"SELECT Mobile, EMail, Consent FROM ClientContacts WHERE ClientId = ?"_s, {clientId});
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toBool()};
}

void ClientContacts::save(qint64 clientId, const ClientContact& contact)
{
    m_db.transaction([&] {
        // Delete and append share one transaction, so a failure between them does not lose the old
        // row. Consent alone, with no number or address, still keeps a row.
        m_db.exec(u"DELETE FROM ClientContacts WHERE ClientId = ?"_s, {clientId});
        if (contact.mobile.isEmpty() && contact.email.isEmpty() && !contact.consent)
            return;
        m_db.append(u"ClientContacts"_s, {clientId, contact.mobile, contact.email, contact.consent});
    });
}

QString ClientContacts::check(ClientContact& typed)
{
    const PhoneNumber::Checked number = PhoneNumber::mobile(typed.mobile);
    if (!number.ok())
        return number.error;
    typed.mobile = number.international;
    typed.email = typed.email.trimmed();
    static const QRegularExpression address(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s.]+$"_s);
    if (!typed.email.isEmpty() && !address.match(typed.email).hasMatch())
        return u"Адрес электронной почты «%1» записан неверно. Пример: ivanov@mail.ru"_s.arg(typed.email);
    return {};
}

} // namespace korvel
