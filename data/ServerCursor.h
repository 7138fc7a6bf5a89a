#pragma once

// A long list read from the server a page at a time, so that its first screen shows at once
// and the rest follows between the window's events, as a SQLite statement is stepped. The
// read runs on a connection of its own, in a read-only transaction that sees the register
// as it was when the list was asked for, so the program's own writes go on meanwhile on the
// main connection and the pages of one list always agree.

#include "data/Database.h"
#include "data/ServerPage.h"

#include <QSqlQuery>
#include <QString>
#include <memory>

namespace korvel {

class ServerCursor
{
public:
    // Opens the connection; throws DatabaseError when it cannot.
    explicit ServerCursor(const ConnectionParams& params);
    ~ServerCursor();
    ServerCursor(const ServerCursor&) = delete;
    ServerCursor& operator=(const ServerCursor&) = delete;

    const ConnectionParams& params() const { return m_db.params(); }
    // Starts reading sql, ending the list read before; throws DatabaseError.
    void start(const QString& sql);
    // The next rows of the list, at most count; fewer only at its end. Throws DatabaseError.
    QSqlQuery fetch(int count);
    // The same read in place, where ServerPage::available().
    std::unique_ptr<ServerPage> fetchPage(int count);
    // Ends the read; the connection stays for the next list. Never throws: a connection
    // that cannot end it is dropped, and the next start opens another.
    void finish() noexcept;
    bool reading() const { return m_reading; }

private:
    Database m_db;
    bool m_reading = false;
};

} // namespace korvel
