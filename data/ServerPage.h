#pragma once

// A page of a server list's rows as the server sent them, as text, read in place: Qt's
// driver would make a value, and a UTF-16 copy of every text, for each cell, which costs
// more than the rest of reading a long list.

#include <QByteArrayView>
#include <QString>

struct pg_conn;
struct pg_result;

namespace korvel {

class ServerPage
{
public:
    // Whether the client library can be asked directly; where it cannot, pages are read
    // through Qt's driver.
    static bool available();
    // Runs sql (a FETCH) on connection; throws DatabaseError on an engine error.
    ServerPage(pg_conn* connection, const QString& sql);
    ~ServerPage();
    ServerPage(const ServerPage&) = delete;
    ServerPage& operator=(const ServerPage&) = delete;

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    QString name(int column) const;
    // The column's type, by the server's number for it.
    unsigned type(int column) const;
    bool isNull(int row, int column) const;
    QByteArrayView text(int row, int column) const;

private:
    pg_result* m_result = nullptr;
    int m_rows = 0;
    int m_columns = 0;
};

} // namespace korvel
