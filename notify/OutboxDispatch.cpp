/*
 * Reads the settings, lets the planner fill the outbox, then claims and sends messages until none
 * is due or a stop is asked for. Each claimed row is settled by markSent or markFailedTry before
 * the next claim. Letters go through SmtpMailer and SMS through GsmModem.
 */
#include "notify/OutboxDispatch.h"

#include "data/Database.h"
#include "notify/GsmModem.h"
#include "notify/NoticePdf.h"
#include "notify/NotifyPlanner.h"
#include "settings/Settings.h"

using namespace Qt::StringLiterals;

namespace korvel {

OutboxDispatch::OutboxDispatch(Database& db, const Settings& settings, QString programFolder)
    : m_db(db), m_settings(settings), m_programFolder(std::move(programFolder))
{}

OutboxDispatch::Pass OutboxDispatch::run(const QDateTime& now)
{
    Pass pass;
    if (!m_settings.get(keys::NotifyEnabled))
        return pass;
    const NotifySchedule schedule = NotifySchedule::read(m_settings);
    pass.queued = NotifyPlanner(m_db, m_settings).reconcile(schedule, now);
    Outbox box(m_db);
    bool modemTaken = false;
    while (!(m_stop && m_stop())) {
        // Uses the time the pass began, so a message put back with a pause of at least a minute is
        // not due again in this pass and the loop ends.
        const std::optional<OutboxMessage> m = box.claim(schedule.channels, now);
        if (!m)
            break;
        // The port is taken only when an SMS turns up, and kept for the rest of the pass.
        if (m->channel == NotifyChannel::Sms && !modemTaken && m_takeModem) {
            m_takeModem();
            modemTaken = true;
        }
        const SendResult r = sendOne(*m);
        const QDateTime done = QDateTime::currentDateTimeUtc();
        if (r.ok) {
            box.markSent(m->id, std::max(done, now));
            ++pass.sent;
        } else {
            box.markFailedTry(m->id, r.error, r.retryable, std::max(done, now));
            ++pass.failed;
            pass.errors << r.error;
        }
    }
    if (modemTaken && m_giveModemBack)
        m_giveModemBack();
    return pass;
}

SendResult OutboxDispatch::sendOne(const OutboxMessage& m) const
{
    if (m.address.isEmpty())
        return {false, false, u"У клиента нет адреса для этого способа"_s};
    if (m.channel == NotifyChannel::Sms)
        return GsmModem(GsmConfig::read(m_settings)).send(m.address, m.body);
    QList<MailAttachment> files;
    // Messages written by hand go without the notice. When no PDF can be made, the letter is sent
    // without it.
    if (m.event != NotifyEvent::Manual && m_settings.get(keys::NotifyAttachNotice)) {
        const QByteArray pdf = NoticePdf::make(m_db, m_settings, m_programFolder, m.orderId);
        if (!pdf.isEmpty())
            files.append({u"notice-%1.pdf"_s.arg(m.orderId), pdf, u"application/pdf"_s});
    }
    return SmtpMailer::send(SmtpConfig::read(m_settings), m.address, m.subject, m.body, files);
}

} // namespace korvel
