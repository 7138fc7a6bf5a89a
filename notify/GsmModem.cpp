/*
 * Sends a text as SMS parts through a modem, one blocking dialogue per message. send() opens the
 * port, has prepare() bring the modem to a known state, then for each part gives the length, waits
 * for the prompt, writes the part and waits for the final answer. Incoming bytes gather in
 * m_buffer, which readLine() and waitForPrompt() consume. Each failure becomes a SendResult that
 * says whether another try makes sense, and the port is released on every way out of send().
 */
#include "notify/GsmModem.h"

#include "notify/SmsPdu.h"
#include "settings/Settings.h"
#include "tools/Modem.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QSerialPort>

using namespace Qt::StringLiterals;

namespace korvel {

GsmConfig GsmConfig::read(const Settings& settings)
{
    GsmConfig c;
    c.device = settings.get(keys::GsmDevice).trimmed();
    // With no port of its own set, the SMS modem shares the port that Modem::deviceFor() gives.
    if (c.device.isEmpty())
        c.device = Modem::deviceFor(settings);
    c.speed = settings.get(keys::GsmSpeed);
    c.pin = settings.get(keys::GsmPin).trimmed();
    c.deliveryReports = settings.get(keys::GsmDeliveryReports);
    return c;
}

GsmModem::GsmModem(GsmConfig config) : m_config(std::move(config))
{
    // A random start makes it unlikely that two GsmModem objects number their first texts alike.
    m_reference = quint8(QRandomGenerator::global()->bounded(256));
}

GsmModem::~GsmModem() = default;

QString GsmModem::cmsText(int code)
{
    switch (code) {
    case 8:
        return u"оператор запретил отправку"_s;
    case 21:
        return u"сообщение отклонено"_s;
    case 27:
    case 28:
        return u"номер получателя недоступен"_s;
    case 38:
        return u"сеть не работает"_s;
    case 42:
        return u"сеть перегружена"_s;
    case 300:
    case 302:
        return u"модем не может выполнить отправку"_s;
    case 304:
    case 305:
        return u"модем не принял сообщение (неверный формат)"_s;
    case 310:
        return u"в модеме нет SIM-карты"_s;
    case 311:
        return u"SIM-карта требует PIN-код"_s;
    case 322:
        return u"память модема заполнена"_s;
    case 330:
        return u"не задан номер SMS-центра"_s;
    case 331:
        return u"нет сети"_s;
    case 332:
        return u"сеть не ответила вовремя"_s;
    default:
        return u"отказ модема"_s;
    }
}

SendResult GsmModem::silence()
{
    return {false, true, u"Модем не отвечает. Проверьте, что он включён и подключён к компьютеру"_s};
}

SendResult GsmModem::failure(const QByteArray& line) const
{
    if (line.startsWith("+CMS ERROR:")) {
        // The prefix is 11 characters long: "+CMS ERROR: 304" leaves 304, which is not retried,
        // while 331 is. Text that is not a number reads as 0 and counts as retryable.
        const int code = line.mid(11).trimmed().toInt();
        // Format errors will not pass by trying again; the network's troubles may.
        const bool retryable = code != 304 && code != 305 && code != 8 && code != 21;
        return {false, retryable,
                u"Модем не отправил СМС: %1 (+CMS ERROR: %2)"_s.arg(cmsText(code)).arg(code)};
    }
    if (line.startsWith("+CME ERROR:")) {
        const int code = line.mid(11).trimmed().toInt();
        if (code == 10)
            return {false, true, u"В модеме нет SIM-карты"_s};
        // The PIN comes from the settings, so nothing changes until someone enters it; a retry
        // would fail in the same way.
        if (code == 11 || code == 12)
            return {false, false, u"SIM-карта модема требует PIN-код: впишите его в настройках"_s};
        return {false, true, u"Модем сообщил об ошибке (+CME ERROR: %1)"_s.arg(code)};
    }
    return {false, true, u"Модем ответил ошибкой: %1"_s.arg(QString::fromLatin1(line))};
}

QByteArray GsmModem::readLine(int waitMs)
{
    // One deadline covers the whole call, so a stream of blank lines cannot prolong it. Blank
    // lines are dropped here, which lets callers take an empty result as a timeout.
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n');
        if (end >= 0) {
            QByteArray line = m_buffer.left(end).trimmed();
            m_buffer.remove(0, end + 1);
            if (!line.isEmpty())
                return line;
            continue;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !m_port->waitForReadyRead(int(left)))
            return {};
        m_buffer += m_port->readAll();
    }
}

bool GsmModem::waitForPrompt(int waitMs)
{
    // The prompt comes without a line end, so readLine() would wait for it in vain. Whatever
    // precedes the '>' is thrown away with it; on a timeout the buffer is kept, and send() looks
    // there for an error line.
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        const qsizetype at = m_buffer.indexOf('>');
        if (at >= 0) {
            m_buffer.remove(0, at + 1);
            return true;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !m_port->waitForReadyRead(int(left)))
            return false;
        m_buffer += m_port->readAll();
    }
}

SendResult GsmModem::command(const QByteArray& cmd, QList<QByteArray>* lines, int waitMs)
{
    // Late answers to an earlier command would otherwise be taken for the answer to this one.
    m_buffer.clear();
    m_port->write(cmd + "\r");
    if (!m_port->waitForBytesWritten(m_config.answerMs))
        return silence();
    const int wait = waitMs > 0 ? waitMs : m_config.answerMs;
    for (;;) {
        // The wait starts afresh for each line, so it bounds the modem's silence and not the whole
        // command.
        const QByteArray line = readLine(wait);
        if (line.isEmpty())
            return silence();
        if (line == cmd)
            continue; // the echo, before ATE0 takes effect
        if (line == "OK")
            return {true, false, QString()};
        if (line == "ERROR" || line.startsWith("+CMS ERROR:") || line.startsWith("+CME ERROR:"))
            return failure(line);
        if (lines)
            lines->append(line);
    }
}

SendResult GsmModem::open()
{
    if (m_config.device.isEmpty())
        return {false, true, u"Не указан порт GSM-модема (Настройки → Оповещения)"_s};
    auto port = std::make_unique<QSerialPort>(m_config.device);
    port->setBaudRate(m_config.speed);
    if (!port->open(QIODevice::ReadWrite)) {
        if (port->error() == QSerialPort::PermissionError)
            return {false, true,
                    u"Порт модема %1 занят (идёт дозвон?) или нет прав на него"_s.arg(m_config.device)};
        return {false, true,
                u"Не могу открыть порт модема %1: %2"_s.arg(m_config.device, port->errorString())};
    }
    // The member takes the port only once it is open; after a failed open it stays empty.
    m_port = std::move(port);
    return {true, false, QString()};
}

SendResult GsmModem::prepare()
{
    SendResult r = command("AT");
    if (!r.ok)
        r = command("AT"); // a modem waking up may miss the first
    if (!r.ok)
        return r;
    if (!(r = command("ATE0")).ok)
        return r;
    // Asks for numeric +CME ERROR codes, which failure() can tell apart. The answer is ignored,
    // because a modem that refuses this can still send.
    command("AT+CMEE=1");
    QList<QByteArray> lines;
    if (!(r = command("AT+CPIN?", &lines)).ok)
        return r;
    // The status is the last line before OK, so other lines that arrive ahead of it do no harm.
    const QByteArray pin = lines.isEmpty() ? QByteArray() : lines.last();
    if (pin.contains("SIM PIN")) {
        if (m_config.pin.isEmpty())
            return {false, false, u"SIM-карта модема требует PIN-код: впишите его в настройках"_s};
        if (!(r = command("AT+CPIN=\"" + m_config.pin.toLatin1() + "\"")).ok)
            return {false, false, u"Модем не принял PIN-код SIM-карты"_s};
    } else if (!pin.contains("READY")) {
        // Neither ready nor waiting for the PIN, a PUK request for example: a person has to deal
        // with the card, so no retry.
        return {false, false, u"SIM-карта модема заблокирована (%1)"_s.arg(QString::fromLatin1(pin))};
    }
    lines.clear();
    if (!(r = command("AT+CREG?", &lines)).ok)
        return r;
    const QByteArray reg = lines.isEmpty() ? QByteArray() : lines.last();
    const QList<QByteArray> fields = reg.mid(reg.indexOf(':') + 1).split(',');
    // "+CREG: 0,1" splits into 0 and 1, and the second field is the state, here 1. An answer with
    // fewer fields gives -1 and counts as not registered. A modem still searching for its network
    // is refused here too, but as retryable.
    const int state = fields.size() >= 2 ? fields.at(1).trimmed().toInt() : -1;
    if (state != 1 && state != 5) // home network or roaming
        return {false, true, u"Модем не зарегистрирован в сети оператора (нет связи)"_s};
    // Mode 0 is PDU mode; the hex that send() writes would be wrong in text mode.
    return command("AT+CMGF=0");
}

SendResult GsmModem::send(const QString& number, const QString& text)
{
    SendResult r = open();
    if (r.ok)
        r = prepare();
    if (!r.ok) {
        m_port.reset();
        return r;
    }
    // All parts of one text are built with the same reference, and the next text gets the next
    // one; the 8-bit counter wraps from 255 to 0.
    const QList<SmsPduPart> parts = SmsPdu::submit(number, text, ++m_reference, m_config.deliveryReports);
    for (int i = 0; i < parts.size(); ++i) {
        m_buffer.clear();
        m_port->write("AT+CMGS=" + QByteArray::number(parts.at(i).tpduLength) + "\r");
        if (!waitForPrompt(m_config.answerMs)) {
            // In place of the prompt the modem may have sent an error, already in the buffer or
            // about to come; 100 ms is enough to pick it up and report the cause instead of
            // silence.
            const QByteArray line = readLine(100);
            m_port.reset();
            return line.isEmpty() ? silence() : failure(line);
        }
        // Ctrl-Z (0x1A) ends the part and makes the modem send it.
        m_port->write(parts.at(i).hex + "\x1a");
        QList<QByteArray> lines;
        // Lines such as +CMGS: with the message number are passed over; only OK or an error
        // settles the part, and the next part is not begun before that.
        for (;;) {
            const QByteArray line = readLine(m_config.sendMs);
            if (line.isEmpty()) {
                m_port.reset();
                // Parts before this one may have gone; the retry sends them all again.
                return {false, true,
                        u"Модем не сообщил об отправке части %1 из %2 за %3 с"_s.arg(i + 1)
                            .arg(parts.size())
                            .arg(m_config.sendMs / 1000)};
            }
            if (line == "OK")
                break;
            if (line.startsWith("+CMS ERROR:") || line.startsWith("+CME ERROR:") || line == "ERROR") {
                m_port.reset();
                return failure(line);
            }
        }
    }
    m_port.reset();
    return {true, false, QString()};
}

} // namespace korvel
