#pragma once

// The clients register: names, addresses, phones and the two priority marks, always
// written as a pair (TooBad, TooGood). A row with both marks set reads as white-listed.

#include "data/RowGuard.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

class Database;

enum class ClientMark
{
    None = 0,
    Black = 1,
    White = 2,
};

enum class ClientFilter
{
    BlackList = 0,
    WhiteList = 1,
    All = 2,
};

struct ClientData
{
    QString name;
    QString address;
    QString phoneH;
    QString phoneW;
    ClientMark mark = ClientMark::None;
};

struct ClientRow
{
    qint64 id = 0;
    ClientData data;
};

class ClientsBook
{
public:
    explicit ClientsBook(Database& db) : m_db(db) {}

    // The clients whose name begins with prefix (letter case aside), within the filter,
    // ordered by name (sortColumn 0) or address (1), ascending (direction 1) or descending (2).
    QList<ClientRow> list(const QString& prefix, ClientFilter filter, int sortColumn, int direction) const;
    std::optional<ClientData> client(qint64 id) const;
    // What a save of the client's data checks against; read it before the data shown.
    RowGuard watch(qint64 id) const;

    qint64 addClient(const ClientData& data);
    // Writes the texts and the mark of an existing client, unless another desk changed or
    // deleted it since the reading (RowChanged).
    void updateClient(const RowGuard& read, const ClientData& data);
    // Writes both mark columns; false when the client row does not exist.
    bool setMark(qint64 id, ClientMark mark);

    bool inUse(qint64 id) const;
    void deleteClient(qint64 id);

    static ClientMark markOf(bool tooBad, bool tooGood);

private:
    Database& m_db;
};

// The main window's priority commands on the current order's client. Each writes both
// marks and does nothing when the client row does not exist.
bool PutClientOnBlackList(Database& db, qint64 clientId);
bool PutClientOnWhiteList(Database& db, qint64 clientId);
bool ClearClientMarks(Database& db, qint64 clientId);

} // namespace korvel
