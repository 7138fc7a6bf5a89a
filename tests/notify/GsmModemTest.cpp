/*
 * Sends messages through GsmModem to a scripted modem process and checks both ends of the
 * exchange. The SendResult tells what the caller learns: success, an error text and whether a
 * later try makes sense. The peer's log tells what really went over the port: the AT commands in
 * their order and the decoded PDUs. Each case starts its own ModemPeer, whose mode decides how the
 * modem behaves.
 */
#include "notify/GsmModem.h"
#include "tests/notify/NotifyPeers.h"
#include "tests/support/TestMain.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::ModemPeer;

namespace {

// Points the modem settings at the peer's pseudo-terminal. The timeouts are short so that a modem
// that never answers ends well inside the 10-second limit of troublesAreExplained().
GsmConfig configFor(const ModemPeer& peer)
{
    GsmConfig c;
    c.device = peer.device();
    // sendsTheTextInParts() expects the report flag in each PDU, which depends on this setting.
    c.deliveryReports = true;
    c.answerMs = 1500;
    c.sendMs = 3000;
    return c;
}

} // namespace

class GsmModemTest : public QObject
{
    Q_OBJECT

private slots:
    void sendsTheTextInParts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("coding");
        QTest::addColumn<int>("parts");
        // The euro sign and both braces take two septets each in the GSM alphabet, so these 23
        // characters cost 26 septets and still fit one part.
        QTest::newRow("short latin") << u"Ready @ 1500 EUR € {ok}"_s << u"gsm7"_s << 1;
        // 205 characters, with each bracket costing two septets, make 207. That is over the 160 of
        // a single message but within two parts of 153.
        QTest::newRow("long latin") << QString(200, u'x') + u"[end]"_s << u"gsm7"_s << 2;
        QTest::newRow("short cyrillic") << u"Ваш аппарат готов, ждём вас!"_s << u"ucs2"_s << 1;
        // The text has 164 characters. Two UCS-2 parts hold 2 × 67 = 134, so a third is needed.
        QTest::newRow("long cyrillic")
            << u"Иванов Иван Иванович, ваш телевизор Sony KV-29 отремонтирован и "
               u"ждёт вас. Квитанция № 4711, к оплате 1500 руб. Мастерская «Ремонт», "
               u"тел. +7 343 210-00-00, с 9 до 18"_s
            << u"ucs2"_s << 3;
    }
    void sendsTheTextInParts()
    {
        QFETCH(QString, text);
        QFETCH(QString, coding);
        QFETCH(int, parts);
        ModemPeer peer(u"ok"_s);
        GsmModem modem(configFor(peer));
        const SendResult r = modem.send(u"+79123456789"_s, text);
        QVERIFY2(r.ok, qPrintable(r.error));
        const QList<QJsonObject> pdus = peer.entries(u"pdu"_s);
        QCOMPARE(pdus.size(), parts);
        QString joined;
        for (int i = 0; i < pdus.size(); ++i) {
            const QJsonObject& p = pdus.at(i);
            QCOMPARE(p.value(u"number"_s).toString(), u"+79123456789"_s);
            QCOMPARE(p.value(u"coding"_s).toString(), coding);
            QVERIFY(p.value(u"submit"_s).toBool());
            QVERIFY(p.value(u"report"_s).toBool());
            QVERIFY(p.value(u"lengths_agree"_s).toBool());
            if (parts > 1) {
                const QJsonObject c = p.value(u"concat"_s).toObject();
                QCOMPARE(c.value(u"total"_s).toInt(), parts);
                QCOMPARE(c.value(u"seq"_s).toInt(), i + 1);
                // The receiving phone joins parts by their shared reference, so each part must
                // carry the same one as the first.
                QCOMPARE(c.value(u"ref"_s).toInt(), pdus.first()[u"concat"_s][u"ref"_s].toInt());
            } else {
                QVERIFY(p.value(u"concat"_s).isNull());
            }
            joined += p.value(u"text"_s).toString();
        }
        // Joining the decoded parts must give back the exact text, which shows that splitting
        // neither lost nor repeated a character.
        QCOMPARE(joined, text);
        const QStringList cmds = peer.commands();
        QVERIFY(cmds.contains(u"ATE0"_s));
        QVERIFY(cmds.contains(u"AT+CMGF=0"_s));
        // CMGF=0 selects PDU mode and has to come before the first CMGS. indexOf gives -1 for a
        // command that is absent, so this comparison means something only after the contains check
        // above.
        QVERIFY(cmds.indexOf(u"AT+CMGF=0"_s) < cmds.indexOf(QRegularExpression(u"AT\\+CMGS=\\d+"_s)));
    }

    void troublesAreExplained_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("messageHas");
        QTest::addColumn<bool>("retryable");
        QTest::newRow("network refuses") << u"cms"_s << QString() << u"+CMS ERROR: 38"_s << true;
        QTest::newRow("silent modem") << u"silent"_s << QString() << u"не отвечает"_s << true;
        QTest::newRow("no SIM") << u"nosim"_s << QString() << u"нет SIM-карты"_s << true;
        QTest::newRow("no network") << u"nonet"_s << QString() << u"не зарегистрирован в сети"_s << true;
        // The PIN rows are not retryable: another try with the same settings would fail again, and
        // repeated wrong PINs lock a SIM card.
        QTest::newRow("PIN wanted") << u"pin"_s << QString() << u"PIN-код"_s << false;
        QTest::newRow("wrong PIN") << u"pin"_s << u"0000"_s << u"не принял PIN-код"_s << false;
        // An empty messageHas marks the row where sending must succeed; its retryable value is not
        // looked at.
        QTest::newRow("PIN given") << u"pin"_s << u"1234"_s << QString() << false;
    }
    void troublesAreExplained()
    {
        QFETCH(QString, mode);
        QFETCH(QString, pin);
        QFETCH(QString, messageHas);
        QFETCH(bool, retryable);
        ModemPeer peer(mode);
        GsmConfig c = configFor(peer);
        c.pin = pin;
        GsmModem modem(c);
        QElapsedTimer t;
        t.start();
        const SendResult r = modem.send(u"+79123456789"_s, u"Аппарат готов"_s);
        // Whatever the trouble, send() has to come back in bounded time, the silent modem
        // included.
        QVERIFY(t.elapsed() < 10000);
        if (messageHas.isEmpty()) {
            QVERIFY2(r.ok, qPrintable(r.error));
            QCOMPARE(peer.entries(u"pdu"_s).size(), 1);
            return;
        }
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(messageHas), qPrintable(r.error));
        QCOMPARE(r.retryable, retryable);
    }

    // The dialer holds the port: the message waits for a later try instead of fighting for it.
    void busyPortIsTriedLater()
    {
        ModemPeer peer(u"ok"_s);
        // QSerialPort opens a port for exclusive access, so while this one is open the modem
        // cannot open the same device.
        QSerialPort dialer(peer.device());
        QVERIFY(dialer.open(QIODevice::ReadWrite));
        GsmModem modem(configFor(peer));
        const SendResult r = modem.send(u"+79123456789"_s, u"Аппарат готов"_s);
        QVERIFY(!r.ok);
        QVERIFY(r.retryable);
        QVERIFY2(r.error.contains(u"занят"_s), qPrintable(r.error));
        dialer.close();
        // The same GsmModem object succeeds once the port is free, so a failed open leaves nothing
        // behind that blocks the next send.
        QVERIFY(modem.send(u"+79123456789"_s, u"Аппарат готов"_s).ok);
    }

    void missingDeviceIsExplained()
    {
        // Apart from the device path the settings keep their defaults, since the send ends at
        // opening the port.
        GsmConfig c;
        c.device = u"/nonexistent/ttyGSM"_s;
        const SendResult r = GsmModem(c).send(u"+79123456789"_s, u"x"_s);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(u"Не могу открыть порт модема"_s), qPrintable(r.error));
    }
};

KORVEL_TEST_MAIN(GsmModemTest)
#include "GsmModemTest.moc"
