/*
 * Turns the serial port's bytes into one ringing() signal per call. start() opens the port and
 * connects it to readLines(), which cuts the buffer into lines and asks numberIn() for a number.
 * The last number and the call-over timer together tell a new call from one still ringing. Neither
 * pause() nor start() resets them, so a short loan of the port does not announce the same caller
 * twice.
 */
#include "notify/CallerIdListener.h"

#include <QRegularExpression>
#include <QSerialPort>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {
// A call rings every few seconds; one quiet this long has ended.
constexpr int CallOverMs = 8000;
} // namespace

CallerIdListener::CallerIdListener(QString device, int speed, QObject* parent)
    : QObject(parent), m_device(std::move(device)), m_speed(speed), m_callOver(new QTimer(this))
{
    m_callOver->setSingleShot(true);
    m_callOver->setInterval(CallOverMs);
    connect(m_callOver, &QTimer::timeout, this, [this] { m_lastNumber.clear(); });
}

CallerIdListener::~CallerIdListener() = default;

bool CallerIdListener::listening() const
{
    return m_port && m_port->isOpen();
}

bool CallerIdListener::start()
{
    if (listening())
        return true;
    delete m_port;
    m_port = new QSerialPort(m_device, this);
    m_port->setBaudRate(m_speed);
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_error = u"Не могу открыть порт модема %1 для определителя номера: %2"_s.arg(m_device,
                                                                                      m_port->errorString());
        delete m_port;
        m_port = nullptr;
        return false;
    }
    m_error.clear();
    // Half a line left from before a pause must not be joined to new data.
    m_buffer.clear();
    connect(m_port, &QSerialPort::readyRead, this, &CallerIdListener::readLines);
    // GSM caller ID; a landline modem answers ERROR and sends its own lines anyway.
    m_port->write("AT+CLIP=1\r");
    return true;
}

void CallerIdListener::pause()
{
    if (!m_port)
        return;
    m_port->close();
    // pause() may be called from a ringing() slot, while the port's own readyRead is still being
    // delivered, so the port cannot be deleted on the spot.
    m_port->deleteLater();
    m_port = nullptr;
}

QString CallerIdListener::numberIn(const QByteArray& line)
{
    static const QRegularExpression clip(uR"re(^\+CLIP:\s*"([^"]*)")re"_s);
    static const QRegularExpression nmbr(uR"re(^NMBR\s*=\s*(\S+))re"_s);
    const QString text = QString::fromLatin1(line.trimmed());
    QRegularExpressionMatch m = clip.match(text);
    if (!m.hasMatch())
        m = nmbr.match(text);
    // +CLIP: "+79123456789",145 gives +79123456789; an empty pair of quotes gives an empty string,
    // which readLines() skips like any other line.
    return m.hasMatch() ? m.captured(1) : QString();
}

void CallerIdListener::readLines()
{
    m_buffer += m_port->readAll();
    for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n')) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (line.trimmed() == "RING" && m_callOver->isActive())
            m_callOver->start(); // the same call rings on
        const QString number = numberIn(line);
        if (number.isEmpty())
            continue;
        // The same number 5 s later is silent and starts the 8 s again; after 8 s of quiet the
        // timer has cleared it, and it is told anew.
        const bool again = number == m_lastNumber && m_callOver->isActive();
        m_lastNumber = number;
        m_callOver->start();
        if (!again)
            emit ringing(number);
    }
}

} // namespace korvel
