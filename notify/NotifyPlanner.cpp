/*
 * Compares the repaired orders with the rows already in Outbox and adds the missing messages.
 * NotifySchedule turns settings into limits, and its reminderDue picks a reminder's number.
 * reconcile withdraws stale rows, lists the candidates, loads the existing keys, then takes each
 * candidate and channel through compose and enqueue. Nothing is remembered between calls: the
 * tables are read anew, so a repeated call finds its earlier rows and does not add them twice.
 */
#include "notify/NotifyPlanner.h"

#include "data/Database.h"
#include "notify/ClientContacts.h"
#include "notify/SmtpMailer.h"
#include "register/MainTableQuery.h"
#include "register/OrderAttribute.h"
#include "settings/Settings.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace korvel {

// The limits are clamped here because reminderDue relies on them: everyDays is a divisor and must
// be at least 1. A start date that does not parse leaves since invalid, and reconcile then queues
// nothing.
NotifySchedule NotifySchedule::read(const Settings& settings)
{
    NotifySchedule s;
    s.since = QDate::fromString(settings.get(keys::NotifySince), Qt::ISODate);
    s.afterDays = std::max(0, settings.get(keys::ReminderAfterDays));
    s.everyDays = std::max(1, settings.get(keys::ReminderEveryDays));
    s.times = std::max(0, settings.get(keys::ReminderTimes));
    if (settings.get(keys::NotifySms))
        s.channels << NotifyChannel::Sms;
    // A build without libcurl queues no letters it could not send.
    if (settings.get(keys::NotifyEmail) && SmtpMailer::available())
        s.channels << NotifyChannel::Email;
    return s;
}

// Counts whole intervals since the first reminder fell due, capped at times. With afterDays 7,
// everyDays 7 and times 2, day 6 gives 0, day 7 gives 1, day 14 gives 1 + 7 / 7 = 2, and day 21
// would give 3 but stays 2. An invalid date gives 0.
int NotifySchedule::reminderDue(const QDate& repaired, const QDate& today) const
{
    if (times <= 0 || !repaired.isValid())
        return 0;
    const qint64 days = repaired.daysTo(today);
    if (days < afterDays)
        return 0;
    return int(std::min<qint64>(times, 1 + (days - afterDays) / everyDays));
}

// Touches queued rows only: a claimed one is left to the desk sending it, and manual messages do
// not depend on the order's status. RETURNING yields a row per cancelled message, which is what
// gets counted.
int NotifyPlanner::cancelStale()
{
    int cancelled = 0;
    m_db.transaction([&] {
        QSqlQuery q =
            m_db.query(u"UPDATE Outbox SET State = 'cancelled', LastError = ? WHERE State = 'queued' AND "
                       u"Event <> 'manual' "
                       u"AND (NOT EXISTS (SELECT 1 FROM Repaired WHERE Repaired.Id = Outbox.RepairId) OR NOT "
                       u"EXISTS (SELECT 1 "
                       u"FROM MainTable WHERE MainTable.Id = Outbox.OrderId AND MainTable.Status = 2 AND "
                       u"MainTable.Erased = false)) RETURNING Id"_s,
                       {u"Заказ больше не ждёт клиента"_s});
        while (q.next())
            ++cancelled;
        q.finish();
    });
    return cancelled;
}

int NotifyPlanner::reconcile(const NotifySchedule& schedule, const QDateTime& now)
{
    // Comes before the early returns, so stale messages are withdrawn even when no channel is on
    // or no start date is set.
    cancelStale();
    if (schedule.channels.isEmpty() || !schedule.since.isValid())
        return 0;
    const QDate today = now.toLocalTime().date();
    struct Candidate
    {
        qint64 order, repair;
    };
    QList<Candidate> candidates;
    QSqlQuery q = m_db.query(
        u"SELECT MainTable.Id, Repaired.Id FROM MainTable JOIN Repaired ON Repaired.HardwareId = "
        u"MainTable.Id "
        u"JOIN ClientContacts ON ClientContacts.ClientId = MainTable.ClientId "
        u"WHERE MainTable.Status = 2 AND MainTable.Erased = false AND ClientContacts.Consent = true AND "
        u"Repaired.RepairDate >= ?"_s,
        {schedule.since});
    while (q.next())
        candidates.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
    q.finish();
    if (candidates.isEmpty())
        return 0;

    auto keyText = [](qint64 o, qint64 r, const QString& e, const QString& c, int n) {
        return u"%1/%2/%3/%4/%5"_s.arg(o).arg(r).arg(e, c).arg(n);
    };
    // What is there already, and when each readiness message went: reminders count from the
    // day the client was told, so one told late is not reminded at once.
    QSet<QString> have;
    // Keyed by order, repair and channel, with the event left empty and the occurrence 0. A
    // readiness message still queued or failed has no entry, so the lookup below gives an invalid
    // date and no reminder.
    QHash<QString, QDate> readySent;
    QSqlQuery existing =
        m_db.query(u"SELECT OrderId, RepairId, Event, Channel, Occurrence, State, SentAt FROM Outbox WHERE "
                   u"Event <> 'manual' AND RepairId IN (SELECT Id FROM Repaired)"_s);
    while (existing.next()) {
        const qint64 o = existing.value(0).toLongLong();
        const qint64 r = existing.value(1).toLongLong();
        const QString event = existing.value(2).toString();
        const QString channel = existing.value(3).toString();
        have.insert(keyText(o, r, event, channel, existing.value(4).toInt()));
        if (event == u"ready" && existing.value(5).toString() == u"sent")
            readySent.insert(keyText(o, r, QString(), channel, 0),
                             Outbox::fromStamp(existing.value(6).toString()).toLocalTime().date());
    }
    existing.finish();

    int queued = 0;
    auto queue = [&](const Candidate& c, NotifyEvent event, NotifyChannel channel, int occurrence) {
        if (have.contains(keyText(c.order, c.repair, MessageTemplates::eventName(event),
                                  MessageTemplates::channelName(channel), occurrence)))
            return;
        // With no address or text no row is written, so the next pass tries this key again and can
        // pick up a contact added later.
        OutboxMessage m = compose(c.order, event, channel);
        if (m.address.isEmpty() || m.body.trimmed().isEmpty())
            return;
        m.repairId = c.repair;
        m.occurrence = occurrence;
        // The check against have only spares the composing. Another desk may have queued the key
        // since it was loaded; enqueue then returns false and the message is not counted.
        if (Outbox(m_db).enqueue(m, now))
            ++queued;
    };
    for (const Candidate& c : candidates)
        for (NotifyChannel channel : schedule.channels) {
            queue(c, NotifyEvent::Ready, channel, 0);
            const QDate told = readySent.value(
                keyText(c.order, c.repair, QString(), MessageTemplates::channelName(channel), 0));
            const int reminder = schedule.reminderDue(told, today);
            if (reminder > 0)
                queue(c, NotifyEvent::Reminder, channel, reminder);
        }
    return queued;
}

// Leaves repairId and occurrence at their defaults; the caller sets them before queueing.
OutboxMessage NotifyPlanner::compose(qint64 orderId, NotifyEvent event, NotifyChannel channel) const
{
    OutboxMessage m;
    m.orderId = orderId;
    m.event = event;
    m.channel = channel;
    const qint64 client =
        m_db.scalar(u"SELECT ClientId FROM MainTable WHERE Id = ?"_s, {orderId}).toLongLong();
    const ClientContact contact = ClientContacts(m_db).of(client);
    m.address = channel == NotifyChannel::Sms ? contact.mobile : contact.email;
    const MessageTemplate text = MessageTemplates(m_db).of(event, channel);
    m.subject = render(orderId, text.subject);
    m.body = render(orderId, text.body);
    return m;
}

QString NotifyPlanner::render(qint64 orderId, const QString& text) const
{
    if (text.isEmpty())
        return text;
    QSqlQuery q = m_db.query(MainTableQuery::forOrder(orderId));
    if (!q.next())
        return text;
    // The record holds its own copy of the row, so the query can be closed before the fields are
    // looked up.
    const QSqlRecord order = q.record();
    q.finish();
    const OrderAttribute attr(m_db, m_settings);
    return MessageTemplates::fill(text, [&](int code) { return attr.value(order, code); });
}

} // namespace korvel
