#pragma once

// The voice modem on a serial port. The dialer writes one Hayes dial command and reads
// nothing back; the port stays held until someone hangs up, whichever dialer window that
// is, so the program keeps one shared modem.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>

namespace korvel {

class Settings;

class Modem
{
public:
    // Opens a device for writing; null when it is missing or busy.
    using Opener = std::function<std::unique_ptr<QIODevice>(const QString& device)>;

    enum class Result
    {
        Written,
        OpenFailed,
        WriteFailed,
    };

    explicit Modem(Opener opener = serialOpener());

    // The one modem of the program.
    static Modem& shared();
    static Opener serialOpener();

    // "ATDT " (tone) or "ATDP " (pulse), the number as typed, CR LF.
    static QByteArray dialCommand(const QString& number, bool tone);
    // DialUp/Device when set; otherwise COM n of DialUp/ComPort, which is /dev/ttyS(n-1)
    // outside Windows.
    static QString deviceFor(const Settings& settings);

    // Opens the device and writes the command in one write. A failed open leaves a port
    // already held alone; after a failed write the port stays held.
    Result dial(const QString& device, const QByteArray& command);
    // Closing the device drops the line; nothing is sent.
    void hangUp();
    bool holding() const { return m_port != nullptr; }

private:
    Opener m_open;
    std::unique_ptr<QIODevice> m_port;
};

} // namespace korvel
