/*
 * Checks the notification logic below the windows, from phone numbers and SMS splitting up to the
 * queue of outgoing messages. The database cases build a Shop, mark its order repaired and let
 * NotifyPlanner::reconcile() compare the register with the Outbox and queue what is due.
 * Outbox::claim() then hands a message to one sender, which reports back with markSent() or
 * markFailedTry(). Time is passed in as an argument in these calls, so days and pauses are
 * simulated without waiting.
 */
#include "data/Database.h"
#include "data/OrderRow.h"
#include "notify/ClientContacts.h"
#include "notify/MessageTemplates.h"
#include "notify/NotifyPlanner.h"
#include "notify/Outbox.h"
#include "notify/PhoneNumber.h"
#include "notify/SmsPdu.h"
#include "notify/SmsText.h"
#include "register/MainTableQuery.h"
#include "register/operations/OrderOperations.h"
#include "settings/Settings.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>
#include <thread>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::TestDatabase;

namespace {

// Gives one data row per available engine. The _data functions of the database cases call it, so
// each such case runs once on every engine.
void addEngines()
{
    QTest::addColumn<QString>("engine");
    for (const QString& e : TestDatabase::engines())
        QTest::newRow(qPrintable(e)) << e;
}

// A fixed UTC moment used in place of the clock, so schedules and pauses come out the same on any
// day and in any time zone.
const QDateTime Now(QDate(2027, 3, 10), QTime(12, 0), QTimeZone::utc());

// A workshop with one consenting client with both contacts and one order in repair.
struct Shop
{
    explicit Shop(const QString& engine) : t(engine), settings(t.dir().filePath(u"korvel2.ini"_s))
    {
        settings.set(keys::OrgName, u"Мастерская «Ремонт»"_s);
        settings.set(keys::OrgPhone, u"+7 343 210-00-00"_s);
        // The lower bound for repairs that are notified about.
        // onlyConsentingClientsAndNewRepairs() relies on it with a repair dated one day before
        // this year began.
        settings.set(keys::NotifySince, u"2027-01-01"_s);
        const qint64 cat = t->append(u"Categories"_s, {u"Импорт"_s});
        const qint64 firm = t->append(u"Firms"_s, {cat, u"Sony"_s});
        const qint64 type = t->append(u"Types"_s, {u"Телевизор"_s});
        client = t->append(u"Clients"_s, {u"Иванов Иван"_s, u""_s, u""_s, u""_s, false, false});
        ClientContacts(t.db()).save(client, {u"+79123456789"_s, u"ivanov@example.ru"_s, true});
        order = t->append(u"MainTable"_s, OrderRow()
                                              .masterId(1)
                                              .clientId(client)
                                              .status(1)
                                              .getDate(QDate(2027, 2, 1))
                                              .type(type)
                                              .firm(firm)
                                              .model(u"KV-29"_s)
                                              .docNum(4711)
                                              .values());
    }

    // Reads the order through the given connection and turns the record into the guard that the
    // order operations take. Each desk therefore acts on the state it has just read itself, and an
    // operation can tell when another desk has changed the row since.
    RowGuard asked(Database& db) const
    {
        QSqlQuery q = db.query(MainTableQuery::forOrder(order));
        q.next();
        return OrderOperations::stateOf(q.record());
    }
    // The price is 150000 kopecks, which the message templates show as 1500 roubles.
    bool markRepaired(Database& db, const QDate& date) const
    {
        return OrderOperations(db).markRepaired(asked(db), date, Money::fromKopecks(150000),
                                                u"замена блока"_s);
    }
    // The condition is pasted into the SQL as it stands, so it must be a complete expression; the
    // default counts the whole table.
    int rows(const QString& where = u"1 = 1"_s)
    {
        return t->scalar(u"SELECT COUNT(*) FROM Outbox WHERE "_s + where).toInt();
    }

    // Members are built in the order of declaration, and settings takes its file path from
    // t.dir(), so t has to stay first.
    TestDatabase t;
    Settings settings;
    qint64 client = 0;
    qint64 order = 0;
};

} // namespace

class NotifyDataTest : public QObject
{
    Q_OBJECT

private slots:
    void mobileNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("international"); // empty: refused
        QTest::addColumn<QString>("messageHas");
        QTest::newRow("8-9xx with dashes") << u"8 912 345-67-89"_s << u"+79123456789"_s << QString();
        QTest::newRow("+7 9xx") << u"+7 (912) 3456789"_s << u"+79123456789"_s << QString();
        QTest::newRow("ten digits") << u"9123456789"_s << u"+79123456789"_s << QString();
        // Blank input is accepted: ok() is true while international is empty. A caller that needs
        // a number must therefore look at both.
        QTest::newRow("empty is no number") << u"  "_s << QString() << QString();
        // This one has the right number of digits and is refused for its 495 code, with a
        // different message from input that cannot be read as a number.
        QTest::newRow("Moscow landline")
            << u"8 495 123-45-67"_s << QString() << u"не похож на номер мобильного"_s;
        QTest::newRow("too short") << u"12-34"_s << QString() << u"Не удалось разобрать"_s;
        QTest::newRow("letters") << u"позвонить"_s << QString() << u"Не удалось разобрать"_s;
    }
    void mobileNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, international);
        QFETCH(QString, messageHas);
        const PhoneNumber::Checked c = PhoneNumber::mobile(typed);
        QCOMPARE(c.international, international);
        QCOMPARE(c.ok(), messageHas.isEmpty());
        if (!messageHas.isEmpty())
            QVERIFY2(c.error.contains(messageHas), qPrintable(c.error));
    }

    void contactsAreCheckedAndKept_data() { addEngines(); }
    void contactsAreCheckedAndKept()
    {
        QFETCH(QString, engine);
        Shop shop(engine);
        ClientContact typed{u"8 (922) 111-22-33"_s, u" petrov@mail.ru "_s, true};
        // check() returns an empty string when all is well and also rewrites its argument: the
        // typed "8 (922) 111-22-33" becomes "+79221112233". Saving has to come after it, or the
        // typed form would be stored.
        QCOMPARE(ClientContacts::check(typed), QString());
        QCOMPARE(typed.mobile, u"+79221112233"_s);
        ClientContacts(shop.t.db()).save(shop.client, typed);
        QCOMPARE(ClientContacts(shop.t.db()).of(shop.client),
                 (ClientContact{u"+79221112233"_s, u"petrov@mail.ru"_s, true}));
        // Shop had already saved contacts for this client, so a count of one shows that save()
        // replaces the row instead of adding another.
        QCOMPARE(shop.t->scalar(u"SELECT COUNT(*) FROM ClientContacts"_s).toInt(), 1);

        // The missing mobile is no error, so the complaint can only be about the address, whose
        // domain has no dot.
        ClientContact bad{QString(), u"petrov@mail"_s, true};
        QVERIFY(ClientContacts::check(bad).contains(u"записан неверно"_s));
        // Saving an empty contact wipes the earlier values, consent included.
        ClientContacts(shop.t.db()).save(shop.client, {});
        QCOMPARE(ClientContacts(shop.t.db()).of(shop.client), ClientContact());
    }

    void smsParts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("partLengths");
        QTest::newRow("160 latin") << QString(160, u'a') << QList<int>{160};
        // A split message gives up room in each part for the header that links the parts, so a
        // part holds 153 characters instead of 160: 161 = 153 + 8.
        QTest::newRow("161 latin") << QString(161, u'a') << QList<int>{153, 8};
        // Each euro sign costs two septets, so 80 of them fill the 160 of a single message
        // exactly.
        QTest::newRow("euro takes two septets") << QString(80, u'€') << QList<int>{80};
        QTest::newRow("70 cyrillic") << QString(70, u'ж') << QList<int>{70};
        // In UCS-2 a lone message holds 70 characters and a linked part 67, hence 71 = 67 + 4.
        QTest::newRow("71 cyrillic") << QString(71, u'ж') << QList<int>{67, 4};
        QTest::newRow("135 cyrillic") << QString(135, u'ж') << QList<int>{67, 67, 1};
        // 66 letters then a smiley (two UTF-16 units): the pair moves whole to the next part.
        QTest::newRow("surrogate pair kept whole")
            << QString(66, u'ж') + u"😀"_s + QString(10, u'ж') << QList<int>{66, 12};
    }
    void smsParts()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, partLengths);
        const QStringList parts = SmsText::parts(text);
        QList<int> lengths;
        // QString::size() counts UTF-16 units, so the smiley counts as two and the second part of
        // that row is 2 + 10 = 12. A euro sign counts as one here although it costs two septets.
        for (const QString& p : parts)
            lengths << int(p.size());
        QCOMPARE(lengths, partLengths);
        QCOMPARE(parts.join(QString()), text);
    }

    // The well-known SMS-SUBMIT of "hellohello" to +46708251358.
    void pduOfAKnownMessage()
    {
        const QList<SmsPduPart> pdu = SmsPdu::submit(u"+46708251358"_s, u"hellohello"_s, 0, false);
        QCOMPARE(pdu.size(), 1);
        QCOMPARE(pdu.first().hex, QByteArray("0011000B916407281553F80000AA0AE8329BFD4697D9EC37"));
        // The hex text is 24 octets long. The length leaves out the leading service centre octet,
        // which gives 23, the count that AT+CMGS expects.
        QCOMPARE(pdu.first().tpduLength, 23);
    }

    void templatesFillTheOrdersFields_data() { addEngines(); }
    void templatesFillTheOrdersFields()
    {
        QFETCH(QString, engine);
        Shop shop(engine);
        MessageTemplates templates(shop.t.db());
        templates.save(
            NotifyEvent::Ready, NotifyChannel::Sms,
            {QString(), u"[clientname]: [HardwareFullName], № [DocNum], [FullPrice]. [OrgName] [Unknown]"_s});
        // The repair has to come first, because the price that fills [FullPrice] is set by it.
        QVERIFY(shop.markRepaired(shop.t.db(), QDate(2027, 3, 1)));
        const OutboxMessage m = NotifyPlanner(shop.t.db(), shop.settings)
                                    .compose(shop.order, NotifyEvent::Ready, NotifyChannel::Sms);
        QCOMPARE(m.address, u"+79123456789"_s);
        // [clientname] is filled although it is written in lower case, and a field the program
        // does not know stays in the text as typed.
        QCOMPARE(m.body,
                 u"Иванов Иван: Телевизор Sony KV-29, № 4711, 1500 руб. Мастерская «Ремонт» [Unknown]"_s);
        // The e-mail keeps the program's own text until one is saved.
        const OutboxMessage mail = NotifyPlanner(shop.t.db(), shop.settings)
                                       .compose(shop.order, NotifyEvent::Ready, NotifyChannel::Email);
        QCOMPARE(mail.subject, u"Аппарат готов: квитанция № 4711"_s);
    }

    // Two desks mark the same order repaired and both look at the register at once: one SMS
    // and one e-mail are queued, and only one desk gets each to send.
    void twoDesksQueueAndClaimOnce_data() { addEngines(); }
    void twoDesksQueueAndClaimOnce()
    {
        QFETCH(QString, engine);
        Shop shop(engine);
        NotifySchedule schedule = NotifySchedule::read(shop.settings);
        schedule.channels = {NotifyChannel::Sms, NotifyChannel::Email}; // whether or not this build mails
        std::atomic<int> marked{0};
        std::atomic<int> queued{0};
        // One desk's work: mark the order, then reconcile five times. The desk whose marking
        // succeeded reconciles after it, so the messages get queued even if the other desk looked
        // too early. reconcile() returns how many messages it added, so the sum over all ten
        // passes must be two.
        auto desk = [&](Database& db) {
            if (shop.markRepaired(db, QDate(2027, 3, 10)))
                ++marked;
            for (int i = 0; i < 5; ++i)
                queued += NotifyPlanner(db, shop.settings).reconcile(schedule, Now);
        };
        std::thread other([&] {
            // The second connection is opened inside the thread, because a Qt SQL connection may
            // be used only in the thread that created it.
            const auto deskB = shop.t.secondDesk();
            desk(*deskB);
        });
        desk(shop.t.db());
        other.join();
        // Both desks try to mark the same order, and the guard lets only one of them succeed.
        QCOMPARE(marked.load(), 1);
        QCOMPARE(queued.load(), 2);
        QCOMPARE(shop.rows(u"Event = 'ready' AND Channel = 'sms' AND State = 'queued'"_s), 1);
        QCOMPARE(shop.rows(u"Event = 'ready' AND Channel = 'email' AND State = 'queued'"_s), 1);
        // The key itself refuses a second row, whatever a desk believed it had seen.
        const OutboxMessage first = Outbox(shop.t.db()).list().last();
        QVERIFY(!Outbox(*shop.t.secondDesk()).enqueue(first, Now));
        QCOMPARE(shop.rows(), 2);

        std::atomic<int> claimed{0};
        auto claimer = [&](Database& db) {
            Outbox box(db);
            // claim() yields nothing once no message is free at this moment, which ends the loop.
            // A message already claimed is not handed out again, or the total would exceed two.
            while (box.claim({NotifyChannel::Sms, NotifyChannel::Email}, Now))
                ++claimed;
        };
        std::thread otherClaimer([&] {
            const auto deskB = shop.t.secondDesk();
            claimer(*deskB);
        });
        claimer(shop.t.db());
        otherClaimer.join();
        QCOMPARE(claimed.load(), 2);
        // The try is counted when the message is claimed, before any result is reported.
        QCOMPARE(shop.rows(u"State = 'sending' AND Tries = 1"_s), 2);
    }

    void remindersFollowTheSchedule_data() { addEngines(); }
    void remindersFollowTheSchedule()
    {
        QFETCH(QString, engine);
        Shop shop(engine);
        // With e-mail off, each count below stands for a single SMS.
        shop.settings.set(keys::NotifyEmail, false);
        shop.settings.set(keys::ReminderAfterDays, 3);
        shop.settings.set(keys::ReminderEveryDays, 2);
        shop.settings.set(keys::ReminderTimes, 2);
        // The reminder settings must be written before this read, since the resulting schedule is
        // what each reconcile() call gets.
        const NotifySchedule s = NotifySchedule::read(shop.settings);
        QVERIFY(shop.markRepaired(shop.t.db(), QDate(2027, 3, 1)));
        NotifyPlanner planner(shop.t.db(), shop.settings);
        auto at = [](int day) { return QDateTime(QDate(2027, 3, day), QTime(12, 0), QTimeZone::utc()); };
        QCOMPARE(planner.reconcile(s, at(1)), 1); // ready only
        QCOMPARE(planner.reconcile(s, at(5)), 0); // no reminder before the client was told
        Outbox box(shop.t.db());
        // The client is told on the 3rd, two days after the repair, and reminders count from the
        // telling: 3 + 3 gives the 6th for the first, and 2 more days give the 8th for the second.
        // Counted from the repair on the 1st, the first would already be due on the 4th.
        box.markSent(box.claim({NotifyChannel::Sms}, at(3))->id, at(3));
        QCOMPARE(planner.reconcile(s, at(5)), 0);
        QCOMPARE(planner.reconcile(s, at(6)), 1); // three days after the telling: the first reminder
        QCOMPARE(planner.reconcile(s, at(7)), 0);
        QCOMPARE(planner.reconcile(s, at(8)), 1);  // two more: the second
        QCOMPARE(planner.reconcile(s, at(20)), 0); // no third
        QCOMPARE(shop.rows(u"Event = 'reminder' AND Occurrence IN (1, 2)"_s), 2);

        // A desk closed for days sends only the latest reminder due.
        QCOMPARE(s.reminderDue(QDate(2027, 3, 1), QDate(2027, 3, 6)), 2);
        // Told on the 1st, the first reminder falls on the 4th and the second on the 6th. The 6th
        // therefore gives 2, skipping the first, and the 3rd gives 0.
        QCOMPARE(s.reminderDue(QDate(2027, 3, 1), QDate(2027, 3, 3)), 0);
    }

    // Returned to rework, the queued messages are cancelled; a new repair is a new event.
    void reworkCancelsWhatHasNotGone_data() { addEngines(); }
    void reworkCancelsWhatHasNotGone()
    {
        QFETCH(QString, engine);
        Shop shop(engine);
        shop.settings.set(keys::ReminderTimes, 0);
        NotifySchedule s = NotifySchedule::read(shop.settings);
        s.channels = {NotifyChannel::Sms, NotifyChannel::Email};
        QVERIFY(shop.markRepaired(shop.t.db(), QDate(2027, 3, 1)));
        NotifyPlanner planner(shop.t.db(), shop.settings);
        QCOMPARE(planner.reconcile(s, Now), 2);
        Outbox box(shop.t.db());
        // Only the SMS is claimed and sent, so the e-mail is still queued when the order goes back
        // to rework.
        const auto sms = box.claim({NotifyChannel::Sms}, Now);
        QVERIFY(sms);
        box.markSent(sms->id, Now);

        QVERIFY(OrderOperations(shop.t.db()).returnToRework(shop.asked(shop.t.db())));
        // The returned count covers newly queued messages only, so it is 0 although the e-mail is
        // cancelled by this point.
        QCOMPARE(planner.reconcile(s, Now), 0);
        QCOMPARE(shop.rows(u"State = 'cancelled' AND Channel = 'email'"_s), 1);
        QCOMPARE(shop.rows(u"State = 'sent' AND Channel = 'sms'"_s), 1);

        QVERIFY(shop.markRepaired(shop.t.db(), QDate(2027, 3, 10)));
        // The sent and cancelled rows of the first repair remain in the table. They must not make
        // the messages of the second repair look like duplicates.
        QCOMPARE(planner.reconcile(s, Now), 2);
        QCOMPARE(shop.rows(u"State = 'queued'"_s), 2);
    }

    // Nothing goes to a client who did not agree, nor about repairs before notifications began.
    void onlyConsentingClientsAndNewRepairs_data() { addEngines(); }
    void onlyConsentingClientsAndNewRepairs()
    {
        QFETCH(QString, engine);
        Shop shop(engine);
        shop.settings.set(keys::ReminderTimes, 0);
        const NotifySchedule s = NotifySchedule::read(shop.settings);
        NotifyPlanner planner(shop.t.db(), shop.settings);
        // One day before the NotifySince date that Shop sets, so this repair stays silent although
        // the client has agreed.
        QVERIFY(shop.markRepaired(shop.t.db(), QDate(2026, 12, 31)));
        QCOMPARE(planner.reconcile(s, Now), 0);
        QVERIFY(OrderOperations(shop.t.db()).returnToRework(shop.asked(shop.t.db())));
        // Consent is withdrawn before a repair whose date is in range, so that consent alone is
        // what holds the messages back.
        ClientContacts(shop.t.db()).save(shop.client, {u"+79123456789"_s, u"ivanov@example.ru"_s, false});
        QVERIFY(shop.markRepaired(shop.t.db(), QDate(2027, 3, 1)));
        QCOMPARE(planner.reconcile(s, Now), 0);
        ClientContacts(shop.t.db()).save(shop.client, {u"+79123456789"_s, QString(), true});
        // The same repair is picked up as soon as consent is there: reconcile() goes by the
        // present state of the register, not by the moment of the repair. The channel without an
        // address is left out.
        QCOMPARE(planner.reconcile(s, Now), 1);
        QCOMPARE(shop.rows(u"Channel = 'sms'"_s), 1);
    }

    // A failing message waits longer after each try, then is marked failed; a claim left by a
    // desk that stopped is failed, never sent again by itself.
    void retriesThenFailed_data() { addEngines(); }
    void retriesThenFailed()
    {
        QFETCH(QString, engine);
        Shop shop(engine);
        Outbox box(shop.t.db());
        OutboxMessage m;
        m.orderId = shop.order;
        m.channel = NotifyChannel::Sms;
        m.address = u"+79123456789"_s;
        m.body = u"текст"_s;
        QVERIFY(box.enqueueManual(m, Now) > 0);
        QDateTime t = Now;
        QList<int> pauses;
        for (int i = 0; i < Outbox::MaxTries; ++i) {
            // A sender that asks for another channel must not be given this message, even when it
            // is due.
            QVERIFY(!box.claim({NotifyChannel::Email}, t));
            // The time is exactly nextTryAt from the second round on, so a message is due at that
            // very second and not only after it.
            auto got = box.claim({NotifyChannel::Sms}, t);
            QVERIFY2(got, qPrintable(QString::number(i)));
            QVERIFY(!box.claim({NotifyChannel::Sms}, t)); // not before its pause
            box.markFailedTry(got->id, u"+CMS ERROR: 38"_s, true, t);
            const OutboxMessage after = *box.byId(got->id);
            if (after.state == u"failed")
                break;
            QCOMPARE(after.state, u"queued"_s);
            pauses << int(t.secsTo(after.nextTryAt));
            t = after.nextTryAt;
        }
        // Four pauses mean that the fifth failure is final. Each pause runs from the failed try
        // before it, so the message is given up 60 + 300 + 900 + 2700 = 3960 seconds, or 66
        // minutes, after the first try.
        QCOMPARE(pauses, (QList<int>{60, 300, 900, 2700}));
        QCOMPARE(box.list(u"failed"_s).size(), 1);
        QCOMPARE(box.list(u"failed"_s).first().lastError, u"+CMS ERROR: 38"_s);

        const qint64 again = box.list(u"failed"_s).first().id;
        // retry() makes a failed message claimable at once, with no pause.
        box.retry(again, t);
        QVERIFY(box.claim({NotifyChannel::Sms}, t));
        // One second short of the limit the claim still belongs to the desk that took it, and
        // asking for work leaves it alone.
        QVERIFY(!box.claim({NotifyChannel::Sms}, t.addSecs(Outbox::StaleClaimSeconds - 1)));
        QCOMPARE(box.byId(again)->state, u"sending"_s);
        // The request for work is itself what expires the stale claim: it returns nothing and
        // marks the message failed. Whether the message went out is not known, and sending it
        // again could reach the client twice.
        QVERIFY(!box.claim({NotifyChannel::Sms}, t.addSecs(Outbox::StaleClaimSeconds + 1)));
        QCOMPARE(box.byId(again)->state, u"failed"_s);
        QVERIFY(box.byId(again)->lastError.contains(u"неизвестно"_s));
    }
};

KORVEL_TEST_MAIN(NotifyDataTest)
#include "NotifyDataTest.moc"
