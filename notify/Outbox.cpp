/*
 * Keeps the message queue in the Outbox table and moves its rows between states. enqueue and
 * enqueueManual add queued rows, claim turns one into sending, and markSent or markFailedTry
 * settles it; retry and cancel are the changes made from outside a send. Most updates name the
 * state they expect in WHERE, so a desk acting on outdated knowledge changes nothing. Times are
 * stored as UTC text, and the select methods share read().
 */
#include "notify/Outbox.h"

#include "data/Database.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {
// read() takes the values by position, so the order here and the indexes there must change
// together.
const QString Columns = u"Id, OrderId, RepairId, Event, Channel, Occurrence, Address, Subject, Body, State, "
                        u"Tries, LastError, CreatedAt, NextTryAt, SentAt"_s;
}

// The fixed width and the single zone make text order equal time order, which the NextTryAt and
// ClaimedAt comparisons in claim() rely on. For example, 12:00:05 at UTC+3 is stored as 09:00:05Z.
QString Outbox::stamp(const QDateTime& t)
{
    return t.toUTC().toString(u"yyyy-MM-ddTHH:mm:ssZ"_s);
}

QDateTime Outbox::fromStamp(const QString& s)
{
    if (s.isEmpty())
        return {};
    QDateTime t = QDateTime::fromString(s, Qt::ISODate);
    // Keeps the clock reading and declares it UTC, so a stamp without the Z is not taken as local
    // time.
    t.setTimeZone(QTimeZone::utc());
    return t;
}

QString Outbox::stateTitle(const QString& state)
{
    if (state == u"queued")
        return u"в очереди"_s;
    if (state == u"sending")
        return u"отправляется"_s;
    if (state == u"sent")
        return u"отправлено"_s;
    if (state == u"failed")
        return u"не отправлено"_s;
    if (state == u"cancelled")
        return u"отменено"_s;
    return state;
}

// Only the key, address and texts come from the message; its state, tries and times are ignored.
// NextTryAt is now, so the row is due at once.
bool Outbox::enqueue(const OutboxMessage& m, const QDateTime& now)
{
    // The unique key decides between desks; the statement returns a row only when it inserted.
    QSqlQuery q = m_db.query(
        u"INSERT INTO Outbox (OrderId, RepairId, Event, Channel, Occurrence, Address, Subject, Body, State, "
        u"Tries, LastError, CreatedAt, NextTryAt, SentAt, ClaimedAt) "
        u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'queued', 0, '', ?, ?, '', '') ON CONFLICT DO NOTHING RETURNING Id"_s,
        {m.orderId, m.repairId, MessageTemplates::eventName(m.event),
         MessageTemplates::channelName(m.channel), m.occurrence, m.address, m.subject, m.body, stamp(now),
         stamp(now)});
    const bool inserted = q.next();
    q.finish();
    return inserted;
}

// Manual messages have no repair, so their number keeps the unique key apart: after 1 and 2 the
// next is 3. Choosing the number and inserting share a transaction. Returns the new row's id, or 0
// when nothing was inserted.
qint64 Outbox::enqueueManual(OutboxMessage m, const QDateTime& now)
{
    qint64 id = 0;
    m_db.transaction([&] {
        m.event = NotifyEvent::Manual;
        m.repairId = 0;
        m.occurrence =
            m_db.scalar(u"SELECT COALESCE(MAX(Occurrence), 0) + 1 FROM Outbox WHERE OrderId = ? AND "
                        u"Event = 'manual' AND Channel = ?"_s,
                        {m.orderId, MessageTemplates::channelName(m.channel)})
                .toInt();
        if (enqueue(m, now))
            id = m_db.scalar(
                         u"SELECT Id FROM Outbox WHERE OrderId = ? AND Event = 'manual' AND Channel = ? AND "
                         u"Occurrence = ?"_s,
                         {m.orderId, MessageTemplates::channelName(m.channel), m.occurrence})
                     .toLongLong();
    });
    return id;
}

std::optional<OutboxMessage> Outbox::claim(const QList<NotifyChannel>& channels, const QDateTime& now)
{
    if (channels.isEmpty())
        return std::nullopt;
    QStringList names;
    // The names are written into the statement because the length of the IN list varies; they come
    // from the enum, not from typed text.
    for (NotifyChannel c : channels)
        names << u"'"_s + MessageTemplates::channelName(c) + u"'"_s;
    qint64 id = 0;
    m_db.transaction([&] {
        // With the limit of 600 seconds, a claim made at 12:00:00 is given up from 12:10:01. It
        // becomes failed rather than queued, so only retry() can send it again.
        m_db.exec(
            u"UPDATE Outbox SET State = 'failed', LastError = ? WHERE State = 'sending' AND ClaimedAt < ?"_s,
            {u"Отправка прервалась: ушло ли сообщение, неизвестно. Отправьте его снова, если нужно."_s,
             stamp(now.addSecs(-StaleClaimSeconds))});
        // "AND State = 'queued'" again: a desk that waited for the row finds it taken.
        QSqlQuery q = m_db.query(
            u"UPDATE Outbox SET State = 'sending', ClaimedAt = ?, Tries = Tries + 1 WHERE State = 'queued' "
            u"AND "
            u"Id = (SELECT Id FROM Outbox WHERE State = 'queued' AND NextTryAt <= ? AND Channel IN (%1) "
            u"ORDER BY NextTryAt, Id LIMIT 1) RETURNING Id"_s.arg(names.join(u", "_s)),
            {stamp(now), stamp(now)});
        if (q.next())
            id = q.value(0).toLongLong();
        q.finish();
    });
    if (id == 0)
        return std::nullopt;
    return byId(id);
}

// Has no condition on the state: a send that outlasted its claim and was marked failed meanwhile
// is still recorded as sent.
void Outbox::markSent(qint64 id, const QDateTime& now)
{
    m_db.exec(u"UPDATE Outbox SET State = 'sent', SentAt = ?, LastError = '' WHERE Id = ?"_s,
              {stamp(now), id});
}

int Outbox::pauseSeconds(int tries)
{
    // 1, 5, 15, 45 minutes...
    int pause = 60;
    // The first step is fivefold and the later ones threefold, hence the separate case: tries 3
    // gives 60, 300, 900. With MaxTries 5 the longest pause used is 2700 seconds, after the fourth
    // try.
    for (int i = 1; i < tries; ++i)
        pause = i == 1 ? 300 : pause * 3;
    return pause;
}

// Tries already includes the try that failed, so the fifth failure is final. The state condition
// keeps a claim already given up as stale from returning to the queue.
void Outbox::markFailedTry(qint64 id, const QString& error, bool retryable, const QDateTime& now)
{
    const int tries = m_db.scalar(u"SELECT Tries FROM Outbox WHERE Id = ?"_s, {id}).toInt();
    if (retryable && tries < MaxTries)
        m_db.exec(u"UPDATE Outbox SET State = 'queued', LastError = ?, NextTryAt = ? WHERE Id = ? AND "
                  u"State = 'sending'"_s,
                  {error, stamp(now.addSecs(pauseSeconds(tries))), id});
    else
        m_db.exec(u"UPDATE Outbox SET State = 'failed', LastError = ? WHERE Id = ? AND State = 'sending'"_s,
                  {error, id});
}

// Tries starts again from 0, giving the message a full set of tries. Sent and sending rows are
// left alone, so this cannot send a delivered message twice.
void Outbox::retry(qint64 id, const QDateTime& now)
{
    m_db.exec(u"UPDATE Outbox SET State = 'queued', Tries = 0, NextTryAt = ? WHERE Id = ? AND "
              u"State IN ('failed', 'cancelled')"_s,
              {stamp(now), id});
}

void Outbox::cancel(qint64 id, const QString& why)
{
    m_db.exec(u"UPDATE Outbox SET State = 'cancelled', LastError = ? WHERE Id = ? AND State = 'queued'"_s,
              {why, id});
}

// where and tail go into the statement as text, so callers pass values through binds, in the order
// of the question marks.
QList<OutboxMessage> Outbox::read(const QString& where, const QVariantList& binds, const QString& tail) const
{
    QList<OutboxMessage> out;
    QSqlQuery q = m_db.query(u"SELECT %1 FROM Outbox %2 %3"_s.arg(Columns, where, tail), binds);
    while (q.next()) {
        OutboxMessage m;
        m.id = q.value(0).toLongLong();
        m.orderId = q.value(1).toLongLong();
        m.repairId = q.value(2).toLongLong();
        m.event = MessageTemplates::eventOf(q.value(3).toString());
        m.channel = MessageTemplates::channelOf(q.value(4).toString());
        m.occurrence = q.value(5).toInt();
        m.address = q.value(6).toString();
        m.subject = q.value(7).toString();
        m.body = q.value(8).toString();
        m.state = q.value(9).toString();
        m.tries = q.value(10).toInt();
        m.lastError = q.value(11).toString();
        m.createdAt = fromStamp(q.value(12).toString());
        m.nextTryAt = fromStamp(q.value(13).toString());
        m.sentAt = fromStamp(q.value(14).toString());
        out << m;
    }
    return out;
}

QList<OutboxMessage> Outbox::ofOrder(qint64 orderId) const
{
    return read(u"WHERE OrderId = ?"_s, {orderId}, u"ORDER BY Id"_s);
}

QList<OutboxMessage> Outbox::list(const QString& state, int limit) const
{
    if (state.isEmpty())
        return read(QString(), {}, u"ORDER BY Id DESC LIMIT %1"_s.arg(limit));
    return read(u"WHERE State = ?"_s, {state}, u"ORDER BY Id DESC LIMIT %1"_s.arg(limit));
}

// Each condition and its value are added together, which keeps them in step. A state and an order
// give "WHERE State = ? AND OrderId = ?" with two binds.
QList<OutboxMessage> Outbox::find(const QString& state, const QString& channel, qint64 orderId,
                                  int limit) const
{
    QStringList where;
    QVariantList binds;
    if (!state.isEmpty()) {
        where << u"State = ?"_s;
        binds << state;
    }
    if (!channel.isEmpty()) {
        where << u"Channel = ?"_s;
        binds << channel;
    }
    if (orderId > 0) {
        where << u"OrderId = ?"_s;
        binds << orderId;
    }
    return read(where.isEmpty() ? QString() : u"WHERE "_s + where.join(u" AND "_s), binds,
                u"ORDER BY Id DESC LIMIT %1"_s.arg(limit));
}

std::optional<OutboxMessage> Outbox::byId(qint64 id) const
{
    const QList<OutboxMessage> found = read(u"WHERE Id = ?"_s, {id}, QString());
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

} // namespace korvel
