#pragma once

// Notices what other desks write to the register, so the windows can show it without a
// manual refresh. SQLite: another program on the same file moves `PRAGMA data_version`,
// read on a timer. PostgreSQL: the server's notifications on the register's channel.
// A burst of changes comes out as one changed() signal.

#include <QElapsedTimer>
#include <QObject>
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

signals:
    void changed();

private:
    void noticed();

    Database& m_db;
    QTimer m_poll;
    QTimer m_settle;
    QElapsedTimer m_sinceFirst;
    qint64 m_version = -1;
    bool m_watching = false;
    bool m_listening = false;
};

} // namespace korvel
