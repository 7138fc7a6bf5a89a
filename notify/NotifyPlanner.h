#pragma once

// What the register says should be sent, made into outbox rows. It looks at the register
// itself rather than at a desk's commands, so an order marked repaired at any desk, a desk
// that was closed when a reminder fell due, or two desks looking at once all come to the same
// rows: "Аппарат готов" for each repair of a repaired order of a consenting client, the
// reminders as they fall due, and queued messages cancelled once the order is no longer
// waiting for its client (returned to rework, issued, deleted). Reminders count from the day
// the readiness message of their channel went out, and follow only one that did.

#include "notify/Outbox.h"

#include <QDate>
#include <QDateTime>

namespace korvel {

class Database;
class Settings;

struct NotifySchedule
{
    QDate since;       // repairs before this date are not told about
    int afterDays = 7; // first reminder
    int everyDays = 7; // between reminders
    int times = 2;     // reminders at most
    QList<NotifyChannel> channels;

    static NotifySchedule read(const Settings& settings);
    // The reminder due on the given day when the client was told on that date: 0 for none
    // yet, else the latest one due (those missed while no desk looked are not sent late one
    // by one).
    int reminderDue(const QDate& told, const QDate& today) const;
};

class NotifyPlanner
{
public:
    NotifyPlanner(Database& db, const Settings& settings) : m_db(db), m_settings(settings) {}

    // Cancels what no longer applies and queues what is due; returns how many were queued.
    int reconcile(const NotifySchedule& schedule, const QDateTime& now);
    int cancelStale();

    // The message of an event for the order, addressed and with its text filled in; an
    // empty address when the client has no contact for the channel.
    OutboxMessage compose(qint64 orderId, NotifyEvent event, NotifyChannel channel) const;
    // The text with the order's fields filled in.
    QString render(qint64 orderId, const QString& text) const;

private:
    Database& m_db;
    const Settings& m_settings;
};

} // namespace korvel
