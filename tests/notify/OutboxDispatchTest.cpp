/*
 * Runs whole notification passes against a local SMTP peer and a modem peer. An order is marked
 * repaired, OutboxDispatch::run queues what is due and sends it, and the outcome is read from the
 * counters of the pass, the Outbox table and what the peers recorded. The time of each pass is an
 * argument, so days go by without waiting. The peers have to be started before the Workshop, whose
 * settings take their port and device, and the certificate made in initTestCase has to exist
 * before either.
 */
#include "notify/OutboxDispatch.h"
#include "data/OrderRow.h"
#include "notify/ClientContacts.h"
#include "register/MainTableQuery.h"
#include "register/operations/OrderOperations.h"
#include "settings/Settings.h"
#include "tests/notify/NotifyPeers.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>
#include <thread>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::ModemPeer;
using korvel::test::SmtpPeer;
using korvel::test::TestDatabase;

namespace {

// The value is handed to OutboxDispatch as it is; with the variable unset that is an empty string.
QString sourceDir()
{
    return qEnvironmentVariable("KORVEL_SOURCE_DIR");
}

// A workshop with notifications on, its SMTP server and modem being the test's peers, and
// one order of a consenting client, in repair.
struct Workshop
{
    // The database is built first, since the settings file lies in its directory. The port and the
    // device come from peers already running.
    Workshop(const QString& engine, const QTemporaryDir& certs, int smtpPort, const QString& modem)
        : t(engine), settings(t.dir().filePath(u"korvel2.ini"_s))
    {
        settings.set(keys::OrgName, u"Мастерская «Ремонт»"_s);
        settings.set(keys::OrgPhone, u"+7 343 210-00-00"_s);
        settings.set(keys::OrgEMail, u"shop@example.ru"_s);
        settings.set(keys::NotifyEnabled, true);
        // Turning notifications on through the settings page would fill in today's date. Here the
        // date is set by hand, before the repair on 1 March 2027, so that this repair counts as a
        // new one.
        settings.set(keys::NotifySince, u"2027-01-01"_s);
        // Three days' wait and a single reminder: a client told on the 2nd is reminded on the 5th
        // and not again.
        settings.set(keys::ReminderAfterDays, 3);
        settings.set(keys::ReminderEveryDays, 3);
        settings.set(keys::ReminderTimes, 1);
        settings.set(keys::SmtpHost, u"127.0.0.1"_s);
        settings.set(keys::SmtpPort, smtpPort);
        settings.set(keys::SmtpUser, u"desk"_s);
        settings.set(keys::SmtpPassword, u"секрет"_s);
        // The peer's certificate is generated for the test, so the mailer has to be given it to
        // check against; the system's own list would not vouch for it.
        settings.set(keys::SmtpCaFile, certs.filePath(u"cert.pem"_s));
        settings.set(keys::SmtpTimeoutSeconds, 5);
        settings.set(keys::GsmDevice, modem);
        const qint64 cat = t->append(u"Categories"_s, {u"Импорт"_s});
        const qint64 firm = t->append(u"Firms"_s, {cat, u"Sony"_s});
        const qint64 type = t->append(u"Types"_s, {u"Телевизор"_s});
        const qint64 client = t->append(u"Clients"_s, {u"Иванов Иван"_s, u""_s, u""_s, u""_s, false, false});
        ClientContacts(t.db()).save(client, {u"+79123456789"_s, u"ivanov@example.ru"_s, true});
        order = t->append(u"MainTable"_s, OrderRow()
                                              .masterId(1)
                                              .clientId(client)
                                              .getDate(QDate(2027, 2, 1))
                                              .type(type)
                                              .firm(firm)
                                              .model(u"KV-29"_s)
                                              .docNum(4711)
                                              .values());
    }
    // Marks the order repaired for 150000 kopecks, which the SMS later shows as 1500 руб. The
    // state handed over is read from the order's current row. The query has to be moved onto that
    // row with next() first, as a fresh result stands before its first record.
    bool markRepaired(const QDate& date)
    {
        QSqlQuery q = t->query(MainTableQuery::forOrder(order));
        q.next();
        return OrderOperations(t.db()).markRepaired(OrderOperations::stateOf(q.record()), date,
                                                    Money::fromKopecks(150000), QString());
    }
    // The condition goes into the SQL as written, so callers pass literals; "1 = 1" counts the
    // whole table.
    int rows(const QString& where)
    {
        return t->scalar(u"SELECT COUNT(*) FROM Outbox WHERE "_s + where).toInt();
    }

    TestDatabase t;
    Settings settings;
    qint64 order = 0;
};

// Noon UTC on a day of March 2027. Fixed times keep the passes independent of the clock and time
// zone of the machine, and put whole days between them.
QDateTime day(int d)
{
    return QDateTime(QDate(2027, 3, d), QTime(12, 0), QTimeZone::utc());
}

// One data row for each engine, so the test runs in full against every database this machine
// offers.
void addEngines()
{
    QTest::addColumn<QString>("engine");
    for (const QString& e : TestDatabase::engines())
        QTest::newRow(qPrintable(e)) << e;
}

} // namespace

class OutboxDispatchTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_certs;

private slots:
    // Made once and kept in a member, because the peers and the settings of each test read the
    // files from that directory.
    void initTestCase() { QVERIFY(korvel::test::makeCertificate(m_certs)); }

    // Marked repaired, and two desks sending at once: the client gets one SMS and one e-mail
    // with the readiness notice, then one reminder of each when it falls due.
    void readyThenReminderOnceEach_data() { addEngines(); }
    void readyThenReminderOnceEach()
    {
        QFETCH(QString, engine);
        SmtpPeer smtp(m_certs, u"starttls"_s, u"ok"_s);
        ModemPeer modem(u"ok"_s);
        QVERIFY(smtp.port() > 0);
        Workshop shop(engine, m_certs, smtp.port(), modem.device());
        QVERIFY(shop.markRepaired(QDate(2027, 3, 1)));

        const QString program = sourceDir();
        std::atomic<int> sent{0};
        std::thread other([&] {
            // The second desk opens its own connection inside the thread, since a Qt database
            // connection may be used only in the thread that created it. Its settings are read
            // from the same file.
            const auto deskB = shop.t.secondDesk();
            const Settings settingsB(shop.settings.path());
            sent += OutboxDispatch(*deskB, settingsB, program).run(day(2)).sent;
        });
        const OutboxDispatch::Pass here = OutboxDispatch(shop.t.db(), shop.settings, program).run(day(2));
        // Which desk sends what depends on timing, so just the sum is checked, after both passes
        // have ended: one SMS and one e-mail make 2. A message claimed by both desks would raise
        // it.
        other.join();
        sent += here.sent;
        QVERIFY2(here.errors.isEmpty(), qPrintable(here.errors.join(u"; "_s)));
        QCOMPARE(sent.load(), 2);
        QCOMPARE(smtp.letters(), 1);
        QCOMPARE(modem.messages().size(), 1);
        // Reports are not read back, so none is asked for unless the workshop wants them.
        QVERIFY(!modem.entries(u"pdu"_s).first().value(u"report"_s).toBool());
        QCOMPARE(modem.messages().first(),
                 u"Ваш аппарат Телевизор Sony KV-29 готов, квитанция № 4711, к оплате "
                 u"1500 руб.; Мастерская «Ремонт», тел. +7 343 210-00-00"_s);
        const QJsonObject letter = smtp.letter(1);
        QCOMPARE(letter.value(u"subject"_s).toString(), u"Аппарат готов: квитанция № 4711"_s);
        QVERIFY(letter.value(u"body"_s).toString().startsWith(u"Здравствуйте, Иванов Иван!"_s));
        const QJsonArray files = letter.value(u"attachments"_s).toArray();
        QCOMPARE(files.size(), 1);
        // The text is taken out of the PDF the peer received, which shows that the attached notice
        // was made for this client.
        const QString notice = korvel::test::pdfText(files.first()[u"path"_s].toString());
        QVERIFY2(notice.contains(u"Иванов Иван"_s), qPrintable(notice));
        QCOMPARE(shop.rows(u"State = 'sent'"_s), 2);

        // Nothing more until the reminder falls due, three days after the client was told,
        // then one of each.
        QCOMPARE(OutboxDispatch(shop.t.db(), shop.settings, program).run(day(4)).sent, 0);
        // Counted from the 2nd, when the client was told. Counted from the repair on the 1st, the
        // reminder would already have gone out in the pass on the 4th.
        QCOMPARE(OutboxDispatch(shop.t.db(), shop.settings, program).run(day(5)).sent, 2);
        QCOMPARE(OutboxDispatch(shop.t.db(), shop.settings, program).run(day(20)).sent, 0);
        // Totals since the start: the notice and one reminder on each channel.
        QCOMPARE(smtp.letters(), 2);
        QCOMPARE(modem.messages().size(), 2);
        QVERIFY(modem.messages().last().startsWith(u"Напоминаем"_s));
    }

    // A modem the network refuses: the SMS waits and is tried again, and is shown failed
    // with the modem's reason once its tries are used up; the e-mail goes meanwhile.
    void failuresShowInTheOutbox()
    {
        SmtpPeer smtp(m_certs, u"starttls"_s, u"ok"_s);
        ModemPeer modem(u"cms"_s);
        Workshop shop(u"sqlite"_s, m_certs, smtp.port(), modem.device());
        // With no reminders, the rows counted below all belong to the readiness notice.
        shop.settings.set(keys::ReminderTimes, 0);
        QVERIFY(shop.markRepaired(QDate(2027, 3, 1)));
        OutboxDispatch dispatch(shop.t.db(), shop.settings, sourceDir());
        OutboxDispatch::Pass p = dispatch.run(day(2));
        // The refused SMS does not stop the pass. It counts as failed here, though its row goes
        // back to queued with one try used.
        QCOMPARE(p.sent, 1);
        QCOMPARE(p.failed, 1);
        QVERIFY(p.errors.first().contains(u"+CMS ERROR: 38"_s));
        QCOMPARE(
            shop.rows(
                u"Channel = 'sms' AND State = 'queued' AND Tries = 1 AND LastError LIKE '%CMS ERROR%'"_s),
            1);
        QDateTime t = day(2);
        // Together with the pass above this makes one pass more than the tries allowed. The steps
        // of three hours run from 15:00 to 03:00 the next day, and one of the passes must bring no
        // new attempt, so that the modem sees exactly MaxTries of them.
        for (int i = 0; i < Outbox::MaxTries; ++i) {
            t = t.addSecs(qint64(3) * 3600);
            dispatch.run(t);
        }
        QCOMPARE(shop.rows(u"Channel = 'sms' AND State = 'failed'"_s), 1);
        // The number is written out, so a change of Outbox::MaxTries has to be made here too.
        QCOMPARE(shop.rows(u"Channel = 'sms' AND Tries = 5"_s), 1);
        // Each try gave the modem the first part only, which it refused.
        QCOMPARE(modem.entries(u"pdu"_s).size(), Outbox::MaxTries);
        // The later passes must not send the delivered e-mail again.
        QCOMPARE(smtp.letters(), 1);
    }

    void nothingWhileTurnedOff()
    {
        SmtpPeer smtp(m_certs, u"starttls"_s, u"ok"_s);
        ModemPeer modem(u"ok"_s);
        Workshop shop(u"sqlite"_s, m_certs, smtp.port(), modem.device());
        shop.settings.set(keys::NotifyEnabled, false);
        QVERIFY(shop.markRepaired(QDate(2027, 3, 1)));
        // Nothing is even queued while notifications are off, so no old notices lie in the table
        // waiting for the day they are turned on.
        QCOMPARE(OutboxDispatch(shop.t.db(), shop.settings, sourceDir()).run(day(2)).queued, 0);
        QCOMPARE(shop.rows(u"1 = 1"_s), 0);
        QCOMPARE(smtp.letters(), 0);
    }
};

KORVEL_TEST_MAIN(OutboxDispatchTest)
#include "OutboxDispatchTest.moc"
