#pragma once

// The outbox: every message to a client is a row, queued once per event of a repair, channel
// and repetition (a unique key, so two desks queueing the same event make one row), claimed
// by one desk for sending, retried with growing pauses and then marked failed.
//
// States: queued, sending (claimed by a desk), sent, failed, cancelled.

#include "notify/MessageTemplates.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace korvel {

class Database;

struct OutboxMessage
{
    qint64 id = 0;
    qint64 orderId = 0;
    qint64 repairId = 0; // the Repaired row the event belongs to; 0 for a message by hand
    NotifyEvent event = NotifyEvent::Manual;
    NotifyChannel channel = NotifyChannel::Sms;
    int occurrence = 0; // the reminder's number; the message's own for one by hand
    QString address;
    QString subject;
    QString body;
    QString state;
    int tries = 0;
    QString lastError;
    QDateTime createdAt;
    QDateTime nextTryAt;
    QDateTime sentAt;
};

class Outbox
{
public:
    static constexpr int MaxTries = 5;
    // A claim older than this is a desk that stopped while sending.
    static constexpr int StaleClaimSeconds = 600;

    explicit Outbox(Database& db) : m_db(db) {}

    // Queues the message unless its key is already there; true when this call queued it.
    bool enqueue(const OutboxMessage& message, const QDateTime& now);
    // A message written at the desk: a new occurrence of the order's manual messages.
    qint64 enqueueManual(OutboxMessage message, const QDateTime& now);

    // Takes the next due message of the channels for this desk, or nothing. A message claimed
    // by a desk that stopped is marked failed first: whether it went is unknown, so it is
    // never sent again by itself.
    std::optional<OutboxMessage> claim(const QList<NotifyChannel>& channels, const QDateTime& now);
    void markSent(qint64 id, const QDateTime& now);
    // After a failed try: queued again after a pause that grows with the tries, or failed
    // when they are used up or retrying cannot help.
    void markFailedTry(qint64 id, const QString& error, bool retryable, const QDateTime& now);
    // The pause after the given number of tries.
    static int pauseSeconds(int tries);
    // A failed or cancelled message queued again by hand.
    void retry(qint64 id, const QDateTime& now);
    void cancel(qint64 id, const QString& why);

    QList<OutboxMessage> ofOrder(qint64 orderId) const;
    QList<OutboxMessage> list(const QString& state = QString(), int limit = 1000) const;
    // The newest first; empty texts and a 0 order mean any.
    QList<OutboxMessage> find(const QString& state, const QString& channel, qint64 orderId,
                              int limit = 1000) const;
    std::optional<OutboxMessage> byId(qint64 id) const;

    static QString stamp(const QDateTime& t);
    static QDateTime fromStamp(const QString& s);
    static QString stateTitle(const QString& state);

private:
    QList<OutboxMessage> read(const QString& where, const QVariantList& binds, const QString& tail) const;

    Database& m_db;
};

} // namespace korvel
