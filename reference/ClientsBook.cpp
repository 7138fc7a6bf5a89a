/*
 * Turns client reads and writes into SQL on the Clients table. Rows for list and client are
 * selected with one shared column list and unpacked by readRow. The single ClientMark is split
 * into TooBad and TooGood on writing and joined again by markOf on reading. The class holds
 * nothing but the database reference, so no client data is kept between calls.
 */
#include "reference/ClientsBook.h"

#include "data/Database.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// readRow takes the values by position, so a change of this order must be made there too.
const QString columns = u"Id, Name, Address, PhoneH, PhoneW, TooBad, TooGood"_s;

ClientRow readRow(const QSqlQuery& q)
{
    ClientRow row;
    row.id = q.value(0).toLongLong();
    row.data.name = q.value(1).toString();
    row.data.address = q.value(2).toString();
    row.data.phoneH = q.value(3).toString();
    row.data.phoneW = q.value(4).toString();
    row.data.mark = ClientsBook::markOf(q.value(5).toBool(), q.value(6).toBool());
    return row;
}

} // namespace

ClientMark ClientsBook::markOf(bool tooBad, bool tooGood)
{
    if (tooGood)
        return ClientMark::White;
    return tooBad ? ClientMark::Black : ClientMark::None;
}

QList<ClientRow> ClientsBook::list(const QString& prefix, ClientFilter filter, int sortColumn,
                                   int direction) const
{
    QString sql = u"SELECT "_s + columns + u" FROM Clients WHERE 1 = 1"_s;
    QVariantList binds;
    if (!prefix.isEmpty()) {
        // The start of the name is compared, not matched with LIKE, so % and _ in a prefix are
        // plain characters. The prefix Ив compares substr(Name, 1, 2) with the bound value.
        sql += u" AND "_s +
               m_db.dialect().equalsIgnoringCase(u"substr(Name, 1, %1)"_s.arg(prefix.size()), u"?"_s);
        binds << prefix;
    }
    if (filter == ClientFilter::BlackList)
        sql += u" AND TooBad = true"_s;
    else if (filter == ClientFilter::WhiteList)
        sql += u" AND TooGood = true"_s;
    const QString order = direction == 2 ? u" DESC"_s : u" ASC"_s;
    // Id settles equal names or addresses, so their order is the same at each reading. It turns
    // with the direction, which makes the descending list the reverse of the ascending one.
    sql += u" ORDER BY "_s + m_db.dialect().collated(sortColumn == 1 ? u"Address"_s : u"Name"_s) + order +
           u", Id"_s + order;
    QSqlQuery q = m_db.query(sql, binds);
    QList<ClientRow> rows;
    while (q.next())
        rows.append(readRow(q));
    return rows;
}

std::optional<ClientData> ClientsBook::client(qint64 id) const
{
    QSqlQuery q = m_db.query(u"SELECT "_s + columns + u" FROM Clients WHERE Id = %1"_s.arg(id));
    if (!q.next())
        return std::nullopt;
    return readRow(q).data;
}

qint64 ClientsBook::addClient(const ClientData& data)
{
    // The mark becomes two flags: White is stored as TooBad false and TooGood true, None as two
    // falses.
    return m_db.append(u"Clients"_s, {data.name, data.address, data.phoneH, data.phoneW,
                                      data.mark == ClientMark::Black, data.mark == ClientMark::White});
}

RowGuard ClientsBook::watch(qint64 id) const
{
    // updateClient gives its values by position, so this order and the one there must agree. Both
    // mark columns carry the same caption, that of the one group of buttons that sets them.
    return RowGuard::read(m_db, u"Clients"_s, id,
                          {{u"Name"_s, u"Ф.И.О. клиента"_s},
                           {u"Address"_s, u"Адрес"_s},
                           {u"PhoneH"_s, u"Дом.телефон"_s},
                           {u"PhoneW"_s, u"Раб.телефон"_s},
                           {u"TooBad"_s, u"Тип клиента"_s},
                           {u"TooGood"_s, u"Тип клиента"_s}});
}

void ClientsBook::updateClient(const RowGuard& read, const ClientData& data)
{
    read.updateAll(m_db, {data.name, data.address, data.phoneH, data.phoneW, data.mark == ClientMark::Black,
                          data.mark == ClientMark::White});
}

bool ClientsBook::setMark(qint64 id, ClientMark mark)
{
    // The row is counted first, so a missing client gives false without an UPDATE being sent.
    if (m_db.scalar(u"SELECT COUNT(*) FROM Clients WHERE Id = %1"_s.arg(id)).toInt() != 1)
        return false;
    m_db.exec(u"UPDATE Clients SET TooBad = ?, TooGood = ? WHERE Id = %1"_s.arg(id),
              {mark == ClientMark::Black, mark == ClientMark::White});
    return true;
}

bool ClientsBook::inUse(qint64 id) const
{
    return m_db.scalar(u"SELECT Id FROM MainTable WHERE ClientId = %1"_s.arg(id)).isValid();
}

void ClientsBook::deleteClient(qint64 id)
{
    // Orders are not checked here: Clients::deleteClient asks inUse first.
    m_db.exec(u"DELETE FROM Clients WHERE Id = %1"_s.arg(id));
}

bool PutClientOnBlackList(Database& db, qint64 clientId)
{
    return ClientsBook(db).setMark(clientId, ClientMark::Black);
}

bool PutClientOnWhiteList(Database& db, qint64 clientId)
{
    return ClientsBook(db).setMark(clientId, ClientMark::White);
}

bool ClearClientMarks(Database& db, qint64 clientId)
{
    return ClientsBook(db).setMark(clientId, ClientMark::None);
}

} // namespace korvel
