#pragma once

// Database: the one connection of a run, and the only way SQL reaches an engine.
//
// Every statement of the program is written once and runs on SQLite (the single-desk file)
// and PostgreSQL (several desks on one server); what differs goes through dialect().
// Text typed by a user always travels as a bound parameter ("?"), never inside the SQL
// text. Failures throw DatabaseError carrying the engine's message and the statement, so
// the application-wide handler can log them.
//
// The routines mirror the old query helpers: query() opens a statement and returns its
// rows, exec() runs a statement without rows, setField() changes one field of one row,
// append() adds a row by position (values in the table's column order, key left to the
// engine).
//
// A server connection can be lost (the server restarts, the network drops). Database is the
// one place that knows: every failure and connectionAlive() look at the connection itself,
// and once it is lost every statement fails at once, without reaching the server, until
// reconnect() opens a new one. Nothing is retried behind the caller's back, so a write in
// the outage fails as a whole and is reported like any other error.

#include "data/Dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace korvel {

// A SQLite statement read a few rows at a time, so that a long list can be shown while it
// is still being read. The statement is let go when the cursor is destroyed; a cursor must
// not outlive the connection it reads.
class SqliteCursor
{
public:
    ~SqliteCursor();
    SqliteCursor(const SqliteCursor&) = delete;
    SqliteCursor& operator=(const SqliteCursor&) = delete;
    // Steps to the next row; false after the last. Throws DatabaseError on an engine error.
    bool next();
    sqlite3_stmt* statement() const { return m_statement; }

private:
    friend class Database;
    SqliteCursor(sqlite3* connection, sqlite3_stmt* statement, QString sql);
    sqlite3* m_connection;
    sqlite3_stmt* m_statement;
    QString m_sql; // for messages
};

// The default of the setting Main/PageCache (keys::PageCache), here so that the users of a
// connection need not include every setting; Database.cpp checks that the two agree.
inline constexpr int DefaultPageCacheMiB = 48;

struct ConnectionParams
{
    QString engine = QStringLiteral("sqlite");
    QString path;                           // SQLite file
    bool readOnly = false;                  // SQLite: look, never write (nor create a missing file)
    int pageCacheMiB = DefaultPageCacheMiB; // SQLite
    QString host;                           // PostgreSQL server
    int port = 5432;
    QString database;
    QString user;
    QString password;
};

class Database
{
public:
    explicit Database(ConnectionParams params);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A connection to a SQLite file (created when missing).
    static std::unique_ptr<Database> openSqlite(const QString& path);

    void open();
    void close();
    bool isOpen() const;

    // Server engine: whether the open connection still stands, from what the client library
    // already knows (no round trip). A lost connection is remembered until reconnect().
    bool connectionAlive();
    bool connectionLost() const { return m_lost; }
    // Drops a lost connection and opens a new one; throws DatabaseError when it cannot.
    void reconnect();

    const ConnectionParams& params() const { return m_params; }
    const Dialect& dialect() const { return *m_dialect; }
    QSqlDatabase handle() const;
    // The SQLite connection underneath, for reads too large for a value per cell;
    // null on the server engine.
    sqlite3* sqliteHandle() const;

    // On the server engine every INSERT, UPDATE and DELETE notifies this channel with the
    // table's name, delivered to the other desks when the transaction commits.
    static constexpr const char* ChangeChannel = "korvel_changes";

    // Runs a statement that yields rows; the returned query is positioned before the first.
    QSqlQuery query(const QString& sql, const QVariantList& binds = {}) const;
    // On SQLite, runs a statement and hands each row to row() as the statement itself, with
    // no value made per cell on the way. Returns false, having run nothing, on the server engine.
    bool eachSqliteRow(const QString& sql, const std::function<void(sqlite3_stmt*)>& row) const;
    // On SQLite, a statement to be stepped through by the caller; null on the server engine.
    // Throws DatabaseError when the statement cannot be prepared.
    std::unique_ptr<SqliteCursor> sqliteCursor(const QString& sql) const;
    // Runs a statement that yields no rows.
    void exec(const QString& sql, const QVariantList& binds = {});
    // The first column of the first row, or a null variant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) const;
    // Keys for an IN (…) list, "1,2,3": numbers only, so safe to write into a statement.
    static QString keyList(const QList<qint64>& keys);
    // Appends a row: values in the table's column order after the key. Returns the new key.
    qint64 append(const QString& table, const QVariantList& valuesAfterKey);
    // Sets one column of the row with the given key.
    void setField(const QString& table, qint64 id, const QString& column, const QVariant& value);

    // Runs work in one transaction: committed when it returns, rolled back when it throws.
    // Transactions of all desks on one register run one at a time (see Dialect).
    void transaction(const std::function<void()>& work);
    bool inTransaction() const { return m_transactionDepth > 0; }

private:
    QSqlQuery prepare(const QString& sql, const QVariantList& binds) const;
    void announceWrite(const QString& sql) const;
    [[noreturn]] void fail(const QString& what, const QString& engineMessage, const QString& sql) const;
    [[noreturn]] void failAndRelease(QSqlQuery& q, const QString& sql) const;
    void registerFunctions();
    // Marks the connection lost when the client library says it is; true when it is.
    bool noticeLoss() const;
    void failWhenLost(const QString& sql) const;

    ConnectionParams m_params;
    std::unique_ptr<Dialect> m_dialect;
    QString m_connectionName;
    int m_transactionDepth = 0;
    bool m_opened = false; // by open(), until close()
    mutable bool m_lost = false;
};

} // namespace korvel
