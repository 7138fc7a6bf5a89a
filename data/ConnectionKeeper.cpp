/*
 * Alternates between two timers: m_check looks at the connection until it is lost, then m_retry
 * reopens it until that works. Only one of them runs at a time, and stop() ends both.
 */
#include "data/ConnectionKeeper.h"

#include "core/Exception.h"
#include "data/Database.h"

namespace korvel {

ConnectionKeeper::ConnectionKeeper(Database& db, QObject* parent) : QObject(parent), m_db(db)
{
    m_retry.setSingleShot(true);
    connect(&m_check, &QTimer::timeout, this, &ConnectionKeeper::check);
    connect(&m_retry, &QTimer::timeout, this, &ConnectionKeeper::retry);
}

void ConnectionKeeper::start(int checkMs, int firstRetryMs, int longestRetryMs)
{
    stop();
    if (m_db.dialect().isFileBased())
        return;
    m_firstDelay = firstRetryMs;
    m_longestDelay = qMax(firstRetryMs, longestRetryMs);
    m_check.start(checkMs);
}

void ConnectionKeeper::stop()
{
    m_check.stop();
    m_retry.stop();
    m_lost = false;
}

void ConnectionKeeper::check()
{
    if (m_db.connectionAlive())
        return;
    m_check.stop();
    m_lost = true;
    m_delay = m_firstDelay;
    emit lost();
    m_retry.start(m_delay);
}

void ConnectionKeeper::retry()
{
    try {
        m_db.reconnect();
    } catch (const DatabaseError&) {
        // The server is not back yet: try again, a little later each time.
        m_delay = qMin(m_delay * 2, m_longestDelay);
        // By default the waits run 500, 1000, 2000, 4000 and then 8000 ms for each further try.
        m_retry.start(m_delay);
        return;
    }
    m_lost = false;
    // Restarts with the interval given to start(), before restored() is emitted, so a slot may
    // call stop() and have it hold.
    m_check.start();
    emit restored();
}

} // namespace korvel
