/*
 * Starts outside programs for the notification tests and reads back what they received. Each peer
 * class starts its process in the constructor, waits for a sign that it is ready and stops it in
 * the destructor, so a peer lives as long as the test's variable. Results travel through files in
 * a temporary folder, which the accessors read anew on each call. The SMTP peer announces its port
 * on standard output; the modem peer is ready when its device link appears.
 */
#pragma once

// The real peers of the sending tests, each a process of the test's own: an SMTP server
// (aiosmtpd, smtp_peer.py) and a GSM modem (gsm_peer.py) behind a socat pseudo-terminal.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace korvel::test {

using namespace Qt::StringLiterals;

// The "-" argument makes pdftotext write to standard output. If the program cannot run, the result
// is an empty string, so a text check fails instead of the helper.
inline QString pdfText(const QString& path)
{
    QProcess p;
    p.start(u"pdftotext"_s, {path, u"-"_s});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A certificate of its own for 127.0.0.1: cert.pem and key.pem in the folder.
inline bool makeCertificate(const QTemporaryDir& dir)
{
    // The key is written without a passphrase, so the server can load it unattended. The address
    // is also given as subjectAltName, because TLS clients match the host against that field.
    QProcess ssl;
    ssl.start(u"openssl"_s,
              {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s,
               dir.filePath(u"key.pem"_s), u"-out"_s, dir.filePath(u"cert.pem"_s), u"-days"_s, u"2"_s,
               u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s});
    return ssl.waitForFinished(60000) && ssl.exitCode() == 0;
}

inline QString peerScript()
{
    return qEnvironmentVariable("KORVEL_SOURCE_DIR") + u"/tests/notify/smtp_peer.py"_s;
}

// The test's own SMTP server (aiosmtpd), started for one case and stopped with it.
class SmtpPeer
{
public:
    SmtpPeer(const QTemporaryDir& certs, const QString& tls, const QString& mode)
    {
        m_process.setProgram(u"/usr/bin/python3"_s);
        m_process.setArguments({peerScript(), u"--cert"_s, certs.filePath(u"cert.pem"_s), u"--key"_s,
                                certs.filePath(u"key.pem"_s), u"--out"_s, m_out.path(), u"--tls"_s, tls,
                                u"--mode"_s, mode});
        // Error output goes straight to the test's own, which leaves standard output to the READY
        // line awaited below.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        QElapsedTimer t;
        t.start();
        // Waits in short steps until a whole line has arrived, for 15 seconds at most.
        while (!m_process.canReadLine() && t.elapsed() < 15000)
            m_process.waitForReadyRead(200);
        const QByteArray line = m_process.readLine().trimmed();
        // "READY 2525" gives port 2525. With any other line, or none, m_port stays 0, which is how
        // a failed start shows.
        if (line.startsWith("READY "))
            m_port = line.mid(6).toInt();
    }
    ~SmtpPeer()
    {
        // m_out is declared after m_process and so is destroyed before it. Stopping the process
        // here keeps it from writing into a folder that is being removed.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }
    // Reads the file named after the number, such as 1.json. A letter that has not arrived gives
    // an empty object.
    QJsonObject letter(int n) const
    {
        QFile f(m_out.filePath(u"%1.json"_s.arg(n)));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    int letters() const { return int(QDir(m_out.path()).entryList({u"*.json"_s}).size()); }

private:
    QProcess m_process;
    QTemporaryDir m_out;
    int m_port = 0;
};

// The scripted modem (gsm_peer.py) behind a pseudo-terminal that socat makes.
class ModemPeer
{
public:
    explicit ModemPeer(const QString& mode)
    {
        m_device = m_dir.filePath(u"ttyGSM"_s);
        const QString script = qEnvironmentVariable("KORVEL_SOURCE_DIR") + u"/tests/notify/gsm_peer.py"_s;
        // socat creates the pseudo-terminal, links it under the device path and connects it to the
        // script, so GsmModem can open it like a serial port.
        m_process.start(u"socat"_s,
                        {u"pty,raw,echo=0,link="_s + m_device,
                         u"EXEC:/usr/bin/python3 %1 --mode %2 --log %3"_s.arg(script, mode, log())});
        QElapsedTimer t;
        t.start();
        // The link appears once the terminal exists; a test that opened the device earlier would
        // fail for a missing port.
        while (!QFileInfo::exists(m_device) && t.elapsed() < 10000)
            QThread::msleep(20);
    }
    ~ModemPeer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }
    QString device() const { return m_device; }
    QString log() const { return m_dir.filePath(u"modem.log"_s); }
    // Returns the log entries of one kind, in the order they were logged. Each line is a JSON
    // object of its own; blank or unfinished lines parse to an empty object and drop out. For
    // "pdu" the inner object is returned, for other kinds the whole entry, since a command's value
    // is plain text.
    QList<QJsonObject> entries(const QString& kind) const
    {
        QList<QJsonObject> out;
        QFile f(log());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.contains(kind))
                out << (kind == u"pdu" ? o.value(kind).toObject() : o);
        }
        return out;
    }
    // The texts the modem was given, the parts of each long one joined.
    QStringList messages() const
    {
        QStringList out;
        for (const QJsonObject& p : entries(u"pdu"_s)) {
            const QJsonValue concat = p.value(u"concat"_s);
            // A text without a concat entry, or a part numbered 1, opens a new message, and later
            // parts are added to the last one. This needs the parts in sending order, starting
            // with 1, because last() requires a list that is not empty.
            if (concat.isNull() || concat[u"seq"_s].toInt() == 1)
                out << QString();
            out.last() += p.value(u"text"_s).toString();
        }
        return out;
    }
    QStringList commands() const
    {
        QStringList out;
        for (const QJsonObject& o : entries(u"command"_s))
            out << o.value(u"command"_s).toString();
        return out;
    }

private:
    // Declared before the process so that it is destroyed after it, since the device link and the
    // log live in this folder.
    QTemporaryDir m_dir;
    QString m_device;
    QProcess m_process;
};

} // namespace korvel::test
