/*
 * Reports changes other connections make to the database, by polling data_version on SQLite and
 * through driver notifications on other engines. Both ways end in noticed(), which gathers table
 * names until m_settle runs out; settled() then emits them as one changed(). An empty list there
 * means that the tables are not known. stop() discards what was gathered without emitting it.
 */
#include "data/ChangeWatch.h"

#include "data/Database.h"

#include <QSqlDriver>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace korvel {

ChangeWatch::ChangeWatch(Database& db, QObject* parent) : QObject(parent), m_db(db)
{
    m_settle.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, &ChangeWatch::poll);
    connect(&m_settle, &QTimer::timeout, this, &ChangeWatch::settled);
}

ChangeWatch::~ChangeWatch()
{
    stop();
}

void ChangeWatch::start(int pollMs, int settleMs)
{
    stop();
    m_settle.setInterval(settleMs);
    m_watching = true;
    if (m_db.params().engine == u"sqlite"_s) {
        // Marks that no version has been read, so the first poll that gets through only records
        // one.
        m_version = -1;
        poll(); // the starting point: nothing has changed yet
        m_poll.start(pollMs);
        return;
    }
    QSqlDriver* driver = m_db.handle().driver();
    m_listening = driver->subscribeToNotification(QString::fromLatin1(Database::ChangeChannel));
    if (m_listening)
        connect(driver, &QSqlDriver::notification, this,
                [this](const QString&, QSqlDriver::NotificationSource source, const QVariant& payload) {
                    // Skips this connection's own writes; data_version likewise moves only for
                    // those of others.
                    if (source != QSqlDriver::SelfSource)
                        noticed(payload.toString());
                });
}

void ChangeWatch::stop()
{
    m_poll.stop();
    m_settle.stop();
    m_tables.clear();
    m_anyTable = false;
    // The connection may already have been removed, and then there is no driver to detach from.
    if (m_listening && QSqlDatabase::contains(m_db.handle().connectionName())) {
        QSqlDriver* driver = m_db.handle().driver();
        // A lost connection has no subscription left to cancel; closing it drops the rest.
        if (m_db.isOpen() && !m_db.connectionLost())
            driver->unsubscribeFromNotification(QString::fromLatin1(Database::ChangeChannel));
        disconnect(driver, &QSqlDriver::notification, this, nullptr);
    }
    m_listening = false;
    m_watching = false;
}

bool ChangeWatch::poll()
{
    // m_version stays as it was during a transaction, so a change made meanwhile is noticed by a
    // later poll.
    if (!m_watching || !m_db.isOpen() || m_db.inTransaction())
        return false;
    if (fileReplaced(m_db)) {
        emit replaced();
        return false;
    }
    const qint64 version = m_db.scalar(u"PRAGMA data_version"_s).toLongLong();
    const bool moved = m_version >= 0 && version != m_version;
    m_version = version;
    if (moved)
        noticed(QString());
    return moved;
}

bool ChangeWatch::fileReplaced(const Database& db)
{
    sqlite3* handle = db.sqliteHandle();
    int moved = 0;
    // The flag counts only when SQLite handled the request; without a handle the answer is false.
    return handle && sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
           moved != 0;
}

bool ChangeWatch::concerns(const QStringList& changed, const QStringList& watched)
{
    // No names means that the table is unknown, so every watcher is concerned.
    if (changed.isEmpty())
        return true;
    for (const QString& table : changed)
        if (watched.contains(table, Qt::CaseInsensitive))
            return true;
    return false;
}

void ChangeWatch::settled()
{
    QStringList tables;
    // One change without a table name outweighs the names gathered, since a partial list would
    // hide it.
    if (!m_anyTable) {
        tables = QStringList(m_tables.cbegin(), m_tables.cend());
        tables.sort();
    }
    // Cleared before the signal, so changes noticed while its slots run start a new burst and are
    // not wiped.
    m_tables.clear();
    m_anyTable = false;
    emit changed(tables);
}

void ChangeWatch::noticed(const QString& table)
{
    if (table.isEmpty())
        m_anyTable = true;
    else
        m_tables.insert(table);
    // Each change of a burst waits for the next, but never past MaxWaitMs from the first, so
    // a steady stream of writes elsewhere still shows within a second.
    if (!m_settle.isActive())
        m_sinceFirst.start();
    else if (m_sinceFirst.elapsed() + m_settle.interval() > MaxWaitMs)
        return;
    // Starting a running timer restarts it, so the interval counts from the latest change; the
    // return above leaves it to fire as already set.
    m_settle.start();
}

} // namespace korvel
