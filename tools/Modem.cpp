/*
 * Opens a serial device through a replaceable opener, writes one command to it and keeps the
 * device open in m_port until hangUp() or the next successful open replaces it.
 */
#include "tools/Modem.h"

#include "settings/Settings.h"

#include <QSerialPort>

using namespace Qt::StringLiterals;

namespace korvel {

Modem::Modem(Opener opener) : m_open(std::move(opener)) {}

Modem& Modem::shared()
{
    static Modem modem;
    return modem;
}

Modem::Opener Modem::serialOpener()
{
    return [](const QString& device) -> std::unique_ptr<QIODevice> {
        auto port = std::make_unique<QSerialPort>(device);
        if (!port->open(QIODevice::WriteOnly))
            return nullptr;
        return port;
    };
}

QByteArray Modem::dialCommand(const QString& number, bool tone)
{
    return (tone ? "ATDT " : "ATDP ") + number.toLocal8Bit() + "\r\n";
}

QString Modem::deviceFor(const Settings& settings)
{
    QString device = settings.get(keys::DialDevice);
    if (!device.isEmpty())
        return device;
    const int port = settings.get(keys::ComPortDialer);
#ifdef Q_OS_WIN
    return u"COM%1"_s.arg(port);
#else
    return u"/dev/ttyS%1"_s.arg(port - 1);
#endif
}

Modem::Result Modem::dial(const QString& device, const QByteArray& command)
{
    // Opened into a local first, so a failed open returns before m_port changes; on success the
    // move below destroys the port held until then.
    std::unique_ptr<QIODevice> port = m_open(device);
    if (!port)
        return Result::OpenFailed;
    m_port = std::move(port);
    // Anything but the full length fails, including the -1 that write() returns on error.
    if (m_port->write(command) != command.size())
        return Result::WriteFailed;
    // A serial port writes from its buffer; wait until the command has left it.
    while (m_port->bytesToWrite() > 0)
        if (!m_port->waitForBytesWritten(3000))
            return Result::WriteFailed;
    return Result::Written;
}

void Modem::hangUp()
{
    // With no port held this does nothing.
    m_port.reset();
}

} // namespace korvel
