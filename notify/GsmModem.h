#pragma once

// Sending SMS through a GSM modem on a serial port: the AT dialogue in PDU mode (echo off,
// SIM and network checked, AT+CMGS per part), every wait bounded, every refusal turned into
// a message for the desk. Blocking: it runs off the window's thread and opens the port only
// for the time it sends, so the dialer can have it between messages; a port the dialer holds
// is reported as busy and tried again later.

#include "notify/SmtpMailer.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;

namespace korvel {

class Settings;

struct GsmConfig
{
    QString device;
    int speed = 115200;
    QString pin;
    bool deliveryReports = false;
    int answerMs = 3000; // an ordinary command
    int sendMs = 60000;  // the network's answer to one part
    static GsmConfig read(const Settings& settings);
};

class GsmModem
{
public:
    explicit GsmModem(GsmConfig config);
    ~GsmModem();
    GsmModem(const GsmModem&) = delete;
    GsmModem& operator=(const GsmModem&) = delete;

    // Sends the text to the number (international form) as one or more parts.
    SendResult send(const QString& number, const QString& text);
    // What a +CMS ERROR code means, for the desk.
    static QString cmsText(int code);

private:
    SendResult open();
    SendResult prepare();
    // Writes the command and waits for its final answer; lines before it go to `lines`.
    SendResult command(const QByteArray& cmd, QList<QByteArray>* lines = nullptr, int waitMs = 0);
    // The next line that is not empty, or an empty array when the wait runs out.
    QByteArray readLine(int waitMs);
    bool waitForPrompt(int waitMs);
    SendResult failure(const QByteArray& line) const;
    static SendResult silence();

    GsmConfig m_config;
    std::unique_ptr<QIODevice> m_port;
    QByteArray m_buffer;
    quint8 m_reference = 0;
};

} // namespace korvel
