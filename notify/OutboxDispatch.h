#pragma once

// One pass of the desk's sender: queue what the register says is due (NotifyPlanner), then
// send every due message of the channels turned on, one claimed row at a time, and record
// how each went. Blocking; NotifyService runs it on a thread of its own.

#include "notify/Outbox.h"
#include "notify/SmtpMailer.h"

#include <QDateTime>
#include <QStringList>
#include <functional>

namespace korvel {

class Database;
class Settings;

class OutboxDispatch
{
public:
    struct Pass
    {
        int queued = 0;
        int sent = 0;
        int failed = 0; // tries that failed, whether retried later or not
        QStringList errors;
    };

    OutboxDispatch(Database& db, const Settings& settings, QString programFolder);

    // Nothing happens while notifications are turned off.
    Pass run(const QDateTime& now = QDateTime::currentDateTimeUtc());
    SendResult sendOne(const OutboxMessage& message) const;
    // Asked between messages; a pass stops early when it says so.
    void setStopRequested(std::function<bool()> stop) { m_stop = std::move(stop); }
    // Called before the pass's first SMS and after its last: the caller-ID listener lets the
    // modem's port go meanwhile.
    void setModemTurn(std::function<void()> take, std::function<void()> giveBack)
    {
        m_takeModem = std::move(take);
        m_giveModemBack = std::move(giveBack);
    }

private:
    Database& m_db;
    const Settings& m_settings;
    QString m_programFolder;
    std::function<bool()> m_stop;
    std::function<void()> m_takeModem;
    std::function<void()> m_giveModemBack;
};

} // namespace korvel
