#pragma once

// Keeps a server connection: notices when it is lost (the server restarted, the network
// dropped), tells it once, opens a new one on a timer that waits longer after each failed
// try, and tells when it is back. The loss itself is known to Database alone; this only
// looks at it and acts on it. A file register has no connection to lose.

#include <QObject>
#include <QTimer>

namespace korvel {

class Database;

class ConnectionKeeper : public QObject
{
    Q_OBJECT

public:
    static constexpr int CheckMs = 500;
    static constexpr int FirstRetryMs = 500;
    static constexpr int LongestRetryMs = 8000;

    explicit ConnectionKeeper(Database& db, QObject* parent = nullptr);

    // Begins looking at the open connection; nothing happens on a file register.
    void start(int checkMs = CheckMs, int firstRetryMs = FirstRetryMs, int longestRetryMs = LongestRetryMs);
    void stop();
    bool isLost() const { return m_lost; }
    // The wait before the next try while the connection is lost.
    int retryDelay() const { return m_delay; }

signals:
    void lost();
    void restored();

private:
    void check();
    void retry();

    Database& m_db;
    QTimer m_check;
    QTimer m_retry;
    int m_firstDelay = FirstRetryMs;
    int m_longestDelay = LongestRetryMs;
    int m_delay = FirstRetryMs;
    bool m_lost = false;
};

} // namespace korvel
