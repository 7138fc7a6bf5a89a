#pragma once

// One letter through the workshop's SMTP server with libcurl: plain, STARTTLS or TLS from
// the start, a login when a user is set, a UTF-8 text body (quoted-printable), the subject
// and names as RFC 2047 encoded words, and files attached in base64. Blocking: run it off
// the window's thread. Without libcurl (KORVEL_WITH_CURL off) every send fails and says why.

#include <QByteArray>
#include <QList>
#include <QString>

namespace korvel {

class Settings;

struct SmtpConfig
{
    enum Security
    {
        Plain = 0,
        StartTls = 1,
        Tls = 2,
    };
    QString host;
    int port = 587;
    int security = StartTls;
    QString user;
    QString password;
    QString sender;     // address
    QString senderName; // shown beside it
    int timeoutSeconds = 30;
    QString caFile; // certificates to trust besides the system's; for a server of one's own

    // The settings' SMTP keys; the password from KORVEL_SMTP_PASSWORD when it is set.
    static SmtpConfig read(const Settings& settings);
};

struct MailAttachment
{
    QString fileName;
    QByteArray data;
    QString mimeType;
};

struct SendResult
{
    bool ok = false;
    bool retryable = false; // a later try may succeed (no connection, a timeout, a 4xx reply)
    QString error;          // the desk's message
};

class SmtpMailer
{
public:
    static bool available();
    static SendResult send(const SmtpConfig& config, const QString& to, const QString& subject,
                           const QString& body, const QList<MailAttachment>& attachments = {});
    // "=?UTF-8?B?...?=" words of whole characters, each within 75 characters; ASCII text as is.
    static QByteArray encodedWords(const QString& text);
};

} // namespace korvel
