/*
 * Drives the notification windows through their widgets, found by object name, and checks what
 * they leave in the settings and the database. Each test builds its own Shop, with a temporary
 * database and a settings file, so nothing stored carries over between tests. Prompts raised by a
 * window land in scripted(), which init() empties first. Messages go both ways: some are queued
 * through Outbox and read in the window, others are queued by a dialog and read back through
 * Outbox. No dispatcher runs here, so a queued message stays queued.
 */
#include "data/OrderRow.h"
#include "notify/ClientContacts.h"
#include "notify/Outbox.h"
#include "notify/gui/ManualMessageDialog.h"
#include "notify/gui/MessageTemplatesDialog.h"
#include "notify/gui/NotifySettingsPage.h"
#include "notify/gui/OutboxWindow.h"
#include "settings/Settings.h"
#include "tests/support/Interact.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::clickButton;
using korvel::test::scripted;
using korvel::test::TestDatabase;

namespace {

// A workshop with one client and one order, number 4711. Neither its phone nor the switch for
// notifications is set, and tests rely on both gaps: the template window must report the empty
// phone, and the manual message must be told to wait.
struct Shop
{
    Shop() : settings(t.dir().filePath(u"korvel2.ini"_s))
    {
        settings.set(keys::OrgName, u"Мастерская «Ремонт»"_s);
        // Rows go in parents first, because the order stores the ids of its type and client.
        const qint64 type = t->append(u"Types"_s, {u"Телевизор"_s});
        client = t->append(u"Clients"_s, {u"Иванов Иван"_s, u""_s, u""_s, u""_s, false, false});
        // The address the manual message dialog shows comes from these contacts.
        ClientContacts(t.db()).save(client, {u"+79123456789"_s, u"ivanov@example.ru"_s, true});
        order = t->append(u"MainTable"_s, OrderRow().clientId(client).type(type).docNum(4711).values());
    }
    // Must stay above settings: members are built in this order, and the path of the settings file
    // comes from t.dir().
    TestDatabase t;
    Settings settings;
    qint64 client = 0;
    qint64 order = 0;
};

} // namespace

class NotifyWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    // The record of prompts outlives a single test. Without this, a check of the last message or
    // of an empty list could see what an earlier test left.
    void init() { scripted().clear(); }

    void settingsPageWritesTheKeys()
    {
        Shop shop;
        NotifySettingsPage page;
        page.load(shop.settings);
        QVERIFY(!page.findChild<QCheckBox*>(u"notifySmsCheck"_s)->isEnabled()); // off until turned on
        page.findChild<QCheckBox*>(u"notifyEnabledCheck"_s)->setChecked(true);
        QVERIFY(page.findChild<QCheckBox*>(u"notifySmsCheck"_s)->isEnabled());
        page.findChild<QCheckBox*>(u"notifySmsCheck"_s)->setChecked(false);
        page.findChild<QSpinBox*>(u"reminderTimesSpin"_s)->setValue(3);
        // The spaces are typed on purpose: the host has to be stored without them.
        page.findChild<QLineEdit*>(u"smtpHostEdit"_s)->setText(u" smtp.example.ru "_s);
        // The position in the list is itself the stored value, 2 in and 2 out, so reordering the
        // items would change what existing settings files mean.
        page.findChild<QComboBox*>(u"smtpSecurityCombo"_s)->setCurrentIndex(2);
        page.findChild<QLineEdit*>(u"smtpPasswordEdit"_s)->setText(u"секрет"_s);
        QCOMPARE(page.findChild<QLineEdit*>(u"smtpPasswordEdit"_s)->echoMode(), QLineEdit::Password);
        page.save(shop.settings);
        QVERIFY(shop.settings.get(keys::NotifyEnabled));
        QVERIFY(!shop.settings.get(keys::NotifySms));
        QCOMPARE(shop.settings.get(keys::ReminderTimes), 3);
        QCOMPARE(shop.settings.get(keys::SmtpHost), u"smtp.example.ru"_s);
        QCOMPARE(shop.settings.get(keys::SmtpSecurity), 2);
        QCOMPARE(shop.settings.get(keys::SmtpPassword), u"секрет"_s);
        // Turned on today: older repairs are not told about; a later save keeps the date.
        QCOMPARE(shop.settings.get(keys::NotifySince), QDate::currentDate().toString(Qt::ISODate));
        // An older date is planted before the second save. With today's date still in place, a
        // save that wrongly wrote it again would go unnoticed.
        shop.settings.set(keys::NotifySince, u"2026-05-01"_s);
        page.save(shop.settings);
        QCOMPARE(shop.settings.get(keys::NotifySince), u"2026-05-01"_s);
        // The file holds the SMTP password, so its owner must be able to read it and, where modes
        // apply, others must not.
        QVERIFY(QFile(shop.settings.path()).permissions() & QFileDevice::ReadOwner);
#ifdef Q_OS_UNIX // Windows keeps a file private by its access list, not by modes
        QVERIFY(!(QFile(shop.settings.path()).permissions() & QFileDevice::ReadOther));
#endif
    }

    void templatesPreviewAndSave()
    {
        Shop shop;
        MessageTemplatesDialog d(shop.t.db(), shop.settings, shop.order);
        auto* body = d.findChild<QPlainTextEdit*>(u"bodyEdit"_s);
        auto* preview = d.findChild<QLabel*>(u"previewLabel"_s);
        auto* length = d.findChild<QLabel*>(u"lengthLabel"_s);
        body->setPlainText(u"Здравствуйте, "_s);
        // setPlainText leaves the cursor at the start, and the token goes in at the cursor, so
        // without this move the name would come before the greeting.
        body->moveCursor(QTextCursor::End);
        auto* tokens = d.findChild<QComboBox*>(u"tokenCombo"_s);
        tokens->setCurrentIndex(1); // [ClientName]
        // QComboBox emits activated when a user picks an item, not on setCurrentIndex, so the test
        // has to emit it.
        emit tokens->activated(1);
        QCOMPARE(body->toPlainText(), u"Здравствуйте, [ClientName]"_s);
        QCOMPARE(preview->text(), u"Здравствуйте, Иванов Иван"_s);
        // The length is that of the filled-in text: 14 characters of greeting plus 11 of "Иванов
        // Иван" make 25. The template itself, with its 12-character token, would give 26.
        QCOMPARE(length->text(), u"СМС: 25 знаков, 1 часть (кириллица, до 70 знаков в одной СМС)"_s);
        // One character past the 70 that fit in a single Cyrillic SMS.
        body->setPlainText(QString(71, u'ж'));
        QVERIFY2(length->text().contains(u"2 части"_s), qPrintable(length->text()));
        body->setPlainText(u"Ready [DocNum]"_s);
        QVERIFY2(length->text().contains(u"1 часть (латиница"_s), qPrintable(length->text()));
        QVERIFY(!length->text().contains(u"Пусто"_s));
        // The workshop's phone is not set: the desk is told before a client gets "тел. ".
        body->setPlainText(u"Ready [DocNum], [OrgPhone]"_s);
        // endsWith also proves that the phone is the last field named; the order number has a
        // value and must not follow it.
        QVERIFY2(length->text().endsWith(u"\nПусто в этом заказе: телефон мастерской"_s),
                 qPrintable(length->text()));
        body->setPlainText(u"Ready [DocNum]"_s);

        // Another channel and back: the edit is kept; the e-mail's subject is previewed too.
        d.findChild<QComboBox*>(u"channelCombo"_s)->setCurrentIndex(1);
        QVERIFY(preview->text().startsWith(u"Тема: Аппарат готов: квитанция № 4711"_s));
        d.findChild<QComboBox*>(u"channelCombo"_s)->setCurrentIndex(0);
        QCOMPARE(body->toPlainText(), u"Ready [DocNum]"_s);
        QVERIFY(clickButton(&d, u"saveButton"_s));
        // Read afresh from the database, so the check does not lean on what the dialog holds in
        // memory.
        const MessageTemplates stored(shop.t.db());
        QCOMPARE(stored.of(NotifyEvent::Ready, NotifyChannel::Sms).body, u"Ready [DocNum]"_s);
        // Only the changed text gets a row; the rest stay the program's own.
        QCOMPARE(shop.t->scalar(u"SELECT COUNT(*) FROM MessageTemplates"_s).toInt(), 1);
    }

    void outboxFiltersAndRetries()
    {
        Shop shop;
        Outbox box(shop.t.db());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        OutboxMessage m;
        m.orderId = shop.order;
        m.address = u"+79123456789"_s;
        m.body = u"первое"_s;
        box.enqueueManual(m, now);
        // The same object is queued again as a second message: the order stays, while channel,
        // address and text change.
        m.channel = NotifyChannel::Email;
        m.address = u"ivanov@example.ru"_s;
        m.body = u"второе"_s;
        box.enqueueManual(m, now);
        // Claiming for e-mail alone picks the second message and leaves the one to the phone
        // queued. The false passed below rules out another try, so a single failure is enough to
        // show the message as not sent.
        const auto claimed = box.claim({NotifyChannel::Email}, now);
        box.markFailedTry(claimed->id, u"Почтовый сервер отказал: код 550"_s, false, now);

        OutboxWindow w(shop.t.db());
        auto* table = w.findChild<QTableWidget*>(u"outboxTable"_s);
        QCOMPARE(w.rowCount(), 2);
        // Both messages carry the same time, yet the one queued first is expected in the second
        // row, so the order of the list cannot rest on the time alone.
        QCOMPARE(table->item(1, 4)->text(), u"+7 912 345-67-89"_s);
        w.findChild<QComboBox*>(u"stateFilter"_s)->setCurrentIndex(3); // не отправлено
        QCOMPARE(w.rowCount(), 1);
        QCOMPARE(table->item(0, 5)->text(), u"не отправлено"_s);
        QCOMPARE(table->item(0, 8)->text(), u"Почтовый сервер отказал: код 550"_s);
        table->setCurrentCell(0, 0);
        QVERIFY(w.findChild<QPlainTextEdit*>(u"messageText"_s)->toPlainText().contains(u"второе"_s));
        QSignalSpy requeued(&w, &OutboxWindow::requeued);
        QVERIFY(clickButton(&w, u"retryButton"_s));
        QCOMPARE(requeued.size(), 1);
        // The list is still filtered to failed messages, so the requeued one drops out of it at
        // once.
        QCOMPARE(w.rowCount(), 0);
        QCOMPARE(box.byId(claimed->id)->state, u"queued"_s);
        // No order has this id. The state filter is moved off the failed ones next, as it already
        // gives no rows and would hide whether the order filter works.
        w.findChild<QLineEdit*>(u"orderFilter"_s)->setText(QString::number(shop.order + 1));
        w.findChild<QComboBox*>(u"stateFilter"_s)->setCurrentIndex(0);
        QCOMPARE(w.rowCount(), 0);
    }

    void messageByHand()
    {
        Shop shop;
        ManualMessageDialog d(shop.t.db(), shop.settings, shop.order);
        QCOMPARE(d.findChild<QLabel*>(u"addressLabel"_s)->text(), u"+7 912 345-67-89"_s);
        auto* body = d.findChild<QPlainTextEdit*>(u"bodyEdit"_s);
        QVERIFY(clickButton(&d, u"sendButton"_s)); // no text yet
        QCOMPARE(scripted().messages.last().text, u"Напишите текст сообщения."_s);
        body->setPlainText(u"[ClientName], позвоните нам"_s);
        QVERIFY(clickButton(&d, u"sendButton"_s));
        QVERIFY(d.queuedId() > 0);
        const OutboxMessage m = *Outbox(shop.t.db()).byId(d.queuedId());
        // Tokens are filled in when the message is queued, so the outbox keeps the final text and
        // not the template.
        QCOMPARE(m.body, u"Иванов Иван, позвоните нам"_s);
        QCOMPARE(m.event, NotifyEvent::Manual);
        QCOMPARE(m.state, u"queued"_s);
        // Notifications are off in this workshop: the desk is told the message waits.
        QVERIFY(scripted().messages.last().text.contains(u"выключены в настройках"_s));
        shop.settings.set(keys::NotifyEnabled, true);
        // Drops the prompts of the first dialog, so that the empty list at the end speaks for the
        // second one alone.
        scripted().clear();
        // A second one by hand is a message of its own, not refused as a repeat.
        ManualMessageDialog again(shop.t.db(), shop.settings, shop.order);
        again.findChild<QPlainTextEdit*>(u"bodyEdit"_s)->setPlainText(u"ещё"_s);
        QVERIFY(clickButton(&again, u"sendButton"_s));
        // A higher id shows that a new row was added rather than the first one returned again.
        QVERIFY(again.queuedId() > d.queuedId());
        QVERIFY(scripted().messages.isEmpty());
    }
};

KORVEL_TEST_MAIN(NotifyWindowsTest)
#include "NotifyWindowsTest.moc"
