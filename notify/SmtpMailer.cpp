/*
 * Sends one letter over SMTP in a single blocking libcurl transfer and turns a failure into a
 * message for the desk and a hint whether to try again. SmtpConfig::read() gathers the settings
 * once, and send() works from that copy without going back to Settings. send() builds the
 * envelope, the headers and the MIME body, performs the transfer, and leaves the wording of errors
 * to explain(). A build without libcurl gets stand-alone versions of available() and send(), while
 * read() and encodedWords() are shared by both builds.
 */
#include "notify/SmtpMailer.h"

#include "settings/Settings.h"

#include <QDateTime>
#include <QUuid>

#ifdef KORVEL_WITH_CURL
#include <curl/curl.h>
#endif

using namespace Qt::StringLiterals;

namespace korvel {

// Text fields are trimmed except the user and the password, where a space may be meant.
SmtpConfig SmtpConfig::read(const Settings& settings)
{
    SmtpConfig c;
    c.host = settings.get(keys::SmtpHost).trimmed();
    c.port = settings.get(keys::SmtpPort);
    c.security = settings.get(keys::SmtpSecurity);
    c.user = settings.get(keys::SmtpUser);
    // A variable that is set wins even when it is empty, so an empty one hides the stored
    // password.
    c.password = qEnvironmentVariableIsSet("KORVEL_SMTP_PASSWORD")
                     ? qEnvironmentVariable("KORVEL_SMTP_PASSWORD")
                     : settings.get(keys::SmtpPassword);
    c.sender = settings.get(keys::SmtpSender).trimmed();
    // Without a sender of its own the letter goes out from the organisation's address; if that is
    // empty too, send() refuses.
    if (c.sender.isEmpty())
        c.sender = settings.get(keys::OrgEMail).trimmed();
    c.senderName = settings.get(keys::OrgName).trimmed();
    // Zero, negative and very small values are raised to five seconds; libcurl would read a zero
    // as its default or as no limit.
    c.timeoutSeconds = std::max(5, settings.get(keys::SmtpTimeoutSeconds));
    c.caFile = settings.get(keys::SmtpCaFile).trimmed();
    return c;
}

// A control character also forces encoding, so a line break typed into a subject or a name ends up
// inside base64 and cannot start a new header line. Empty text counts as ASCII and comes back
// empty.
QByteArray SmtpMailer::encodedWords(const QString& text)
{
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            ascii = false;
    if (ascii)
        return text.toLatin1();
    // 45 octets make 60 base64 characters: with "=?UTF-8?B?" and "?=" a word of 72.
    constexpr int MaxOctets = 45;
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is converted as one character, since its halves have no valid UTF-8
        // form on their own.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const QByteArray one = (pair ? text.mid(i, 2) : text.mid(i, 1)).toUtf8();
        if (pair)
            ++i;
        // The check comes before the append, so no character is split between words: 22 Cyrillic
        // letters take 44 octets, and the 23rd would make 46, so it starts a new word.
        if (chunk.size() + one.size() > MaxOctets) {
            words << chunk;
            chunk.clear();
        }
        chunk += one;
    }
    if (!chunk.isEmpty())
        words << chunk;
    QByteArray out;
    for (const QByteArray& w : words) {
        // A line break and a space fold the header; a reader drops the space between neighbouring
        // encoded words, so the text joins up again.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

#ifdef KORVEL_WITH_CURL

namespace {

// Ties libcurl's global setup and cleanup to the life of one object, the static in send().
struct CurlGlobal
{
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

// Sets retryable on every path. A server reply of 400 or more is judged first, so 451 may be tried
// again and 550 may not; a refused login skips that test and is always final. With no such reply
// the libcurl code decides: network trouble keeps the default of true, while login and encryption
// failures clear it, because repeating them with the same settings gives the same answer.
QString explain(CURLcode code, long reply, const SmtpConfig& c, const char* detail, bool& retryable)
{
    const QString server = u"%1:%2"_s.arg(c.host).arg(c.port);
    const QString more = detail && *detail ? u" (%1)"_s.arg(QString::fromUtf8(detail)) : QString();
    retryable = true;
    // The server said no: 4xx may pass later, 5xx will not.
    if (reply >= 400 && code != CURLE_LOGIN_DENIED) {
        retryable = reply < 500;
        return u"Почтовый сервер отказал: код %1"_s.arg(reply) + more;
    }
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return u"Почтовый сервер %1 не найден"_s.arg(c.host) + more;
    case CURLE_COULDNT_CONNECT:
        return u"Не удалось соединиться с почтовым сервером %1"_s.arg(server) + more;
    case CURLE_OPERATION_TIMEDOUT:
        return u"Почтовый сервер %1 не ответил за %2 с"_s.arg(server).arg(c.timeoutSeconds);
    case CURLE_LOGIN_DENIED:
        retryable = false;
        return u"Почтовый сервер не принял имя пользователя или пароль"_s + more;
    case CURLE_USE_SSL_FAILED:
        retryable = false;
        return u"Почтовый сервер %1 не поддерживает шифрование (STARTTLS)"_s.arg(server);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
        retryable = false;
        return u"Не удалось установить защищённое соединение с %1"_s.arg(server) + more;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return u"Соединение с почтовым сервером %1 оборвалось"_s.arg(server) + more;
    default:
        break;
    }
    return u"Письмо не отправлено: %1"_s.arg(QString::fromUtf8(curl_easy_strerror(code))) + more;
}

// The address stays outside the encoded words, which may cover only the display name.
QByteArray mailbox(const QString& name, const QString& address)
{
    if (name.isEmpty())
        return "<" + address.toUtf8() + ">";
    return SmtpMailer::encodedWords(name) + " <" + address.toUtf8() + ">";
}

} // namespace

bool SmtpMailer::available()
{
    return true;
}

SendResult SmtpMailer::send(const SmtpConfig& c, const QString& to, const QString& subject,
                            const QString& body, const QList<MailAttachment>& attachments)
{
    // Constructed at the first call and, as a function static, just once even when threads arrive
    // together.
    static CurlGlobal global;
    // A missing host or sender is marked retryable, as a later try can succeed once the setting is
    // filled in. Both checks come before the handle is made, so these returns have nothing to
    // free.
    if (c.host.isEmpty())
        return {false, true, u"Не указан почтовый сервер (Настройки → Оповещения)"_s};
    if (c.sender.isEmpty())
        return {false, true, u"Не указан адрес отправителя: впишите e-mail мастерской в настройках"_s};
    CURL* curl = curl_easy_init();
    if (!curl)
        return {false, true, u"Не удалось начать отправку письма"_s};
    // Has to outlive the transfer, as libcurl writes its details here; it starts zeroed so that
    // explain() sees an empty string when there are none.
    char errors[CURL_ERROR_SIZE] = {};
    const QByteArray url = (c.security == SmtpConfig::Tls ? u"smtps://%1:%2"_s : u"smtp://%1:%2"_s)
                               .arg(c.host)
                               .arg(c.port)
                               .toUtf8();
    const QByteArray from = "<" + c.sender.toUtf8() + ">";
    const QByteArray user = c.user.toUtf8();
    const QByteArray password = c.password.toUtf8();
    const QByteArray ca = c.caFile.toLocal8Bit();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
    // Keeps libcurl from using signals for timeouts, which matters when the transfer runs off the
    // main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(c.timeoutSeconds));
    // The whole transfer gets four times the connection limit: 120 seconds with the default of 30.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(c.timeoutSeconds) * 4);
    // A server that stops answering mid-way is given up after the timeout, not hours later.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(c.timeoutSeconds));
    // Demands encryption: if the server offers no STARTTLS the transfer fails with
    // CURLE_USE_SSL_FAILED and does not go on in plain text.
    if (c.security == SmtpConfig::StartTls)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    if (!ca.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    // libcurl keeps the pointer to this list, as it does for the headers and the MIME tree, so all
    // three are freed only after the transfer.
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + to.toUtf8() + ">").constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);

    // The part after the @ completes the Message-ID, whose random UUID makes it unique to the
    // letter.
    const QByteArray domain = c.sender.section(u'@', 1).toUtf8();
    const QList<QByteArray> headerLines = {
        "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1(),
        "From: " + mailbox(c.senderName, c.sender),
        "To: <" + to.toUtf8() + ">",
        "Subject: " + encodedWords(subject),
        "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" + domain + ">",
    };
    curl_slist* headers = nullptr;
    for (const QByteArray& h : headerLines)
        headers = curl_slist_append(headers, h.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    curl_mime* mime = curl_mime_init(curl);
    curl_mimepart* text = curl_mime_addpart(mime);
    const QByteArray bodyBytes = body.toUtf8();
    // libcurl copies the data into the part, here and for the attachments below.
    curl_mime_data(text, bodyBytes.constData(), size_t(bodyBytes.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const MailAttachment& a : attachments) {
        curl_mimepart* part = curl_mime_addpart(mime);
        curl_mime_data(part, a.data.constData(), size_t(a.data.size()));
        curl_mime_type(part, a.mimeType.toUtf8().constData());
        curl_mime_filename(part, a.fileName.toUtf8().constData());
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);

    const CURLcode code = curl_easy_perform(curl);
    long reply = 0;
    // Stays 0 when the server never answered, which sends explain() on to the libcurl code.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    SendResult r;
    if (code == CURLE_OK) {
        r.ok = true;
    } else {
        // explain() fills r.retryable through its reference argument while its return value
        // becomes the message.
        r.error = explain(code, reply, c, errors, r.retryable);
    }
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return r;
}

#else

bool SmtpMailer::available()
{
    return false;
}

// Not retryable, since another attempt in the same build ends the same way.
SendResult SmtpMailer::send(const SmtpConfig&, const QString&, const QString&, const QString&,
                            const QList<MailAttachment>&)
{
    return {false, false, u"Эта сборка программы не умеет отправлять письма (нет libcurl)"_s};
}

#endif

} // namespace korvel
