#pragma once

// A client's mobile number, e-mail address and consent to be told by them, one row of
// ClientContacts per client. The number is kept in the international form (PhoneNumber).

#include <QString>

namespace korvel {

class Database;

struct ClientContact
{
    QString mobile; // +79123456789, or empty
    QString email;
    bool consent = false;

    bool operator==(const ClientContact& o) const
    {
        return mobile == o.mobile && email == o.email && consent == o.consent;
    }
};

class ClientContacts
{
public:
    explicit ClientContacts(Database& db) : m_db(db) {}

    // An empty contact for a client without a row.
    ClientContact of(qint64 clientId) const;
    // Writes the row (or removes it when everything is empty).
    void save(qint64 clientId, const ClientContact& contact);

    // The desk's message for what typed text cannot be kept, empty when all is well; on
    // success typed.mobile is rewritten in the international form.
    static QString check(ClientContact& typed);

private:
    Database& m_db;
};

} // namespace korvel
