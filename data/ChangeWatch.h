#pragma once

// Notices what other desks write to the register, so the windows can show it without a
// manual refresh. SQLite: another program on the same file moves `PRAGMA data_version`,
// read on a timer. PostgreSQL: the server's notifications on the register's channel, each
// naming the table written. A burst of changes comes out as one changed() signal.
//
// SQLite also: the file itself replaced by another program (a restore puts a copy under the
// name) or moved away. The connection still has the old file open; SQLite refuses to write
// into it, and replaced() is signalled at every read of the counter until the connection
// is opened again.

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

namespace korvel {

class Database;

class ChangeWatch : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxWaitMs = 800;

    explicit ChangeWatch(Database& db, QObject* parent = nullptr);
    ~ChangeWatch() override;

    // Begins watching the open connection; stop() before the connection closes.
    void start(int pollMs = 250, int settleMs = 150);
    void stop();
    bool isWatching() const { return m_watching; }

    // Reads the file's change counter once; true when another connection wrote since the last read.
    bool poll();

    // Whether a window showing watched tables is concerned by a change of changed tables
    // (empty: not known which, as on a shared file, so every window is).
    static bool concerns(const QStringList& changed, const QStringList& watched);

    // Whether the SQLite file the connection has open is no longer the one under its path
    // (SQLite compares the open file's inode with the path's); false on the server engine.
    static bool fileReplaced(const Database& db);

signals:
    // The open file is no longer the register's (see fileReplaced).
    void replaced();
    // The tables written, sorted; empty when the engine does not tell which.
    void changed(const QStringList& tables);

private:
    void noticed(const QString& table);
    void settled();

    Database& m_db;
    QTimer m_poll;
    QTimer m_settle;
    QElapsedTimer m_sinceFirst;
    QSet<QString> m_tables; // of the burst; empty when any may have changed
    bool m_anyTable = false;
    qint64 m_version = -1;
    bool m_watching = false;
    bool m_listening = false;
};

} // namespace korvel
