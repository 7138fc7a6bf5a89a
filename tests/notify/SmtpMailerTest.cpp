/*
 * Checks the mailer against a local SMTP peer: first the encoding of headers alone, then delivery
 * over both kinds of TLS, then the errors. config() returns settings the peer accepts, and a
 * failure case spoils the password or the certificate in them, or has the peer misbehave. What
 * counts as proof is the peer's own record of the letters it took, next to the SendResult. The
 * certificate has to be made first, as both the peer and config() use it.
 */
#include "notify/SmtpMailer.h"
#include "tests/notify/NotifyPeers.h"
#include "tests/support/TestMain.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::pdfText;
using korvel::test::SmtpPeer;

namespace {

// Draws one line of text into a PDF and returns its bytes. They are read into memory because the
// temporary directory goes away with the function.
QByteArray smallPdf(const QString& text)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"n.pdf"_s);
    {
        // The block closes the painter and then the writer, which completes the document. Read
        // before that, the file could be cut short.
        QPdfWriter pdf(path);
        QPainter p(&pdf);
        QFont f = p.font();
        f.setPointSize(24);
        p.setFont(f);
        // The point is in the writer's units, 1200 to the inch by default, so the text starts
        // about 1 cm from the left with its baseline about 2 cm down.
        p.drawText(QPointF(500, 1000), text);
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

class SmtpMailerTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_certs;

    // The password is not ASCII, so a login that succeeds also shows that it was encoded as the
    // server expects.
    SmtpConfig config(int port, int security) const
    {
        SmtpConfig c;
        c.host = u"127.0.0.1"_s;
        c.port = port;
        c.security = security;
        c.user = u"desk"_s;
        c.password = u"секрет"_s;
        c.sender = u"shop@example.ru"_s;
        c.senderName = u"Мастерская «Ремонт»"_s;
        c.timeoutSeconds = 5;
        c.caFile = m_certs.filePath(u"cert.pem"_s);
        return c;
    }

private slots:
    void initTestCase()
    {
        // Stops here if this build cannot send mail, rather than failing in every test after it.
        QVERIFY(SmtpMailer::available());
        QVERIFY(korvel::test::makeCertificate(m_certs));
    }

    void encodedWordsHoldWholeCharacters()
    {
        QCOMPARE(SmtpMailer::encodedWords(u"Ready: 4711"_s), QByteArray("Ready: 4711"));
        // Cyrillic letters take two bytes in UTF-8 and the emoji four, besides being two UTF-16
        // units, so a split at a fixed count of bytes or units could fall inside a character.
        const QString subject = u"Аппарат готов: квитанция № 4711, Телевизор Sony KV-29 😀 ждёт вас"_s;
        const QByteArray words = SmtpMailer::encodedWords(subject);
        QString decoded;
        const QList<QByteArray> lines = words.split('\n');
        QVERIFY(lines.size() > 1);
        QByteArray octets;
        for (QByteArray w : lines) {
            w = w.trimmed();
            // 75 is the limit for an encoded word in a mail header. The frame takes 12 of them,
            // which leaves 63 for Base64, or 60 in whole groups of four: 45 bytes of text.
            QVERIFY(w.size() <= 75);
            QVERIFY(w.startsWith("=?UTF-8?B?") && w.endsWith("?="));
            // Skips the 10 characters of "=?UTF-8?B?" and drops the closing "?=" as well, 12 in
            // all.
            const QByteArray part = QByteArray::fromBase64(w.mid(10, w.size() - 12));
            // Every word decodes alone: no character is cut between two.
            QVERIFY(QString::fromUtf8(part).toUtf8() == part);
            // A character cut in two would have come back as a replacement mark and failed the
            // comparison above; joining the parts then shows that nothing was lost between words.
            octets += part;
        }
        QCOMPARE(QString::fromUtf8(octets), subject);
    }

    // Each row pairs the peer's mode with the matching client setting. STARTTLS begins in plain
    // text and switches over, while SMTPS is encrypted from the first byte, so a mixed pair could
    // not talk.
    void delivers_data()
    {
        QTest::addColumn<QString>("tls");
        QTest::addColumn<int>("security");
        QTest::newRow("STARTTLS") << u"starttls"_s << int(SmtpConfig::StartTls);
        QTest::newRow("SMTPS") << u"smtps"_s << int(SmtpConfig::Tls);
    }
    void delivers()
    {
        QFETCH(QString, tls);
        QFETCH(int, security);
        SmtpPeer peer(m_certs, tls, u"ok"_s);
        QVERIFY(peer.port() > 0);
        const QString subject = u"Аппарат готов: квитанция № 4711 — телевизор Sony KV-29 отремонтирован"_s;
        // The body holds the awkward cases. A line with a lone dot ends an SMTP message unless it
        // is escaped, and 100 letters ж take 600 characters in quoted-printable, far over its 76
        // per line, so they must be broken up and joined again unseen.
        const QString body = u"Здравствуйте, Иван Петрович!\n\nВаш аппарат готов. К оплате 1500 руб.\n"
                             u"Строка с точкой в начале:\n.\nи длинная строка "_s +
                             QString(100, u'ж') + u"\n"_s;
        const SendResult r =
            SmtpMailer::send(config(peer.port(), security), u"ivanov@example.ru"_s, subject, body,
                             {{u"notice-4711.pdf"_s, smallPdf(u"Квитанция 4711"_s), u"application/pdf"_s}});
        QVERIFY2(r.ok, qPrintable(r.error));
        const QJsonObject got = peer.letter(1);
        QCOMPARE(got.value(u"tls"_s).toBool(), true);
        QCOMPARE(got.value(u"authenticated"_s).toBool(), true);
        QCOMPARE(got.value(u"mail_from"_s).toString(), u"shop@example.ru"_s);
        QCOMPARE(got.value(u"rcpt_tos"_s).toArray().first().toString(), u"ivanov@example.ru"_s);
        QCOMPARE(got.value(u"subject"_s).toString(), subject);
        // The decoded subject could match even if raw UTF-8 had been sent, so the header is looked
        // at as it travelled.
        QVERIFY(got.value(u"raw_subject"_s).toString().contains(u"=?UTF-8?B?"_s));
        QCOMPARE(got.value(u"from"_s).toString(), u"Мастерская «Ремонт» <shop@example.ru>"_s);
        QCOMPARE(got.value(u"body"_s).toString(), body);
        QCOMPARE(got.value(u"body_charset"_s).toString(), u"utf-8"_s);
        QCOMPARE(got.value(u"body_encoding"_s).toString(), u"quoted-printable"_s);
        const QJsonArray files = got.value(u"attachments"_s).toArray();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first()[u"type"_s].toString(), u"application/pdf"_s);
        QCOMPARE(files.first()[u"filename"_s].toString(), u"notice-4711.pdf"_s);
        QVERIFY(pdfText(files.first()[u"path"_s].toString()).contains(u"Квитанция 4711"_s));
    }

    // The last column tells the outbox whether trying later makes sense. A wrong password, a
    // refused recipient or a bad certificate stays wrong until someone acts, while a silent server
    // or a broken connection may recover.
    void failuresAreExplained_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("messageHas");
        QTest::addColumn<bool>("retryable");
        QTest::newRow("wrong password") << u"ok"_s << u"не тот"_s << true << u"пароль"_s << false;
        QTest::newRow("recipient refused") << u"refuse"_s << u"секрет"_s << true << u"код 550"_s << false;
        QTest::newRow("server silent") << u"silent"_s << u"секрет"_s << true << u"не ответил"_s << true;
        QTest::newRow("closed mid-way") << u"drop"_s << u"секрет"_s << true << u"оборвалось"_s << true;
        QTest::newRow("certificate not trusted")
            << u"ok"_s << u"секрет"_s << false << u"защищённое"_s << false;
    }
    void failuresAreExplained()
    {
        QFETCH(QString, mode);
        QFETCH(QString, password);
        QFETCH(bool, trusted);
        QFETCH(QString, messageHas);
        QFETCH(bool, retryable);
        SmtpPeer peer(m_certs, u"starttls"_s, mode);
        QVERIFY(peer.port() > 0);
        SmtpConfig c = config(peer.port(), SmtpConfig::StartTls);
        c.password = password;
        // With no CA file the peer's home-made certificate has nothing to vouch for it, so the
        // mailer must refuse the connection.
        if (!trusted)
            c.caFile.clear();
        QElapsedTimer t;
        t.start();
        const SendResult r = SmtpMailer::send(c, u"ivanov@example.ru"_s, u"Тема"_s, u"Текст"_s);
        // Three times the 5-second timeout from config(): the silent server has to end in an
        // error, not in a hang.
        QVERIFY(t.elapsed() < 15000);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(messageHas), qPrintable(r.error));
        QCOMPARE(r.retryable, retryable);
        // Holds for every row, the connection dropped half-way included.
        QCOMPARE(peer.letters(), 0);
    }
};

KORVEL_TEST_MAIN(SmtpMailerTest)
#include "SmtpMailerTest.moc"
