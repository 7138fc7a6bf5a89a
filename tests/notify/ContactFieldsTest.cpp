/*
 * Drives the client editor the way a user would, filling its named fields and clicking its save
 * button, and then checks what reached the database. Every case works on a fresh TestDatabase with
 * its own settings file. Messages raised by the dialog land in the shared scripted() record, where
 * the test reads them. Stored contacts are read back through ClientContacts or plain SQL, apart
 * from what the dialog itself shows.
 */
#include "notify/ClientContacts.h"
#include "reference/ChangeClientInfo.h"
#include "settings/Settings.h"
#include "tests/support/Interact.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::clickButton;
using korvel::test::scripted;
using korvel::test::TestDatabase;

class ContactFieldsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before each test function. The scripted() record outlives a case, so
    // without this clear the checks on messages.size() and messages.first() would see the messages
    // of an earlier case.
    void init() { scripted().clear(); }

    // The client editor keeps the mobile number in one international form, shows it readably,
    // and refuses a landline with a message, writing nothing.
    void clientEditorKeepsContacts()
    {
        TestDatabase t;
        const Settings settings(t.dir().filePath(u"korvel2.ini"_s));
        const qint64 id = t->append(u"Clients"_s, {u"Иванов Иван"_s, u""_s, u""_s, u""_s, false, false});
        {
            // The enclosing block destroys this dialog before the second one opens, so what the
            // second shows can only come from storage.
            ChangeClientInfo dialog(t.db(), settings, id);
            dialog.show();
            dialog.findChild<QLineEdit*>(u"mobileEdit"_s)->setText(u"8 495 123-45-67"_s);
            dialog.findChild<QLineEdit*>(u"emailEdit"_s)->setText(u"ivanov@example.ru"_s);
            dialog.findChild<QCheckBox*>(u"consentCheck"_s)->setChecked(true);
            QVERIFY(clickButton(&dialog, u"saveButton"_s));
            QCOMPARE(scripted().messages.size(), 1);
            QVERIFY(scripted().messages.first().text.contains(u"не похож на номер мобильного"_s));
            QVERIFY(dialog.isVisible());
            // Equality with a default ClientContact shows that the refusal is all or nothing: the
            // valid e-mail and the consent were not written either.
            QCOMPARE(ClientContacts(t.db()).of(id), ClientContact());

            dialog.findChild<QLineEdit*>(u"mobileEdit"_s)->setText(u"8-912-345-67-89"_s);
            QVERIFY(clickButton(&dialog, u"saveButton"_s));
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(ClientContacts(t.db()).of(id),
                 (ClientContact{u"+79123456789"_s, u"ivanov@example.ru"_s, true}));
        ChangeClientInfo again(t.db(), settings, id);
        QCOMPARE(again.findChild<QLineEdit*>(u"mobileEdit"_s)->text(), u"+7 912 345-67-89"_s);
        QVERIFY(again.findChild<QCheckBox*>(u"consentCheck"_s)->isChecked());
    }

    // A client added with a bad address is not added at all.
    void badAddressAddsNothing()
    {
        TestDatabase t;
        const Settings settings(t.dir().filePath(u"korvel2.ini"_s));
        // With nullopt instead of an id the dialog adds a client. The same dialog stays in use
        // after the refusal, so the corrected address goes through a second save.
        ChangeClientInfo dialog(t.db(), settings, std::nullopt);
        dialog.show();
        dialog.findChild<QLineEdit*>(u"nameEdit"_s)->setText(u"Петров"_s);
        dialog.findChild<QLineEdit*>(u"emailEdit"_s)->setText(u"petrov@"_s);
        QVERIFY(clickButton(&dialog, u"saveButton"_s));
        QVERIFY(scripted().messages.first().text.contains(u"записан неверно"_s));
        QCOMPARE(t->scalar(u"SELECT COUNT(*) FROM Clients"_s).toInt(), 0);
        dialog.findChild<QLineEdit*>(u"emailEdit"_s)->setText(u"petrov@mail.ru"_s);
        QVERIFY(clickButton(&dialog, u"saveButton"_s));
        // The query needs no WHERE: the table was empty after the refused save, so the only row is
        // the one just added.
        const qint64 id = t->scalar(u"SELECT Id FROM Clients"_s).toLongLong();
        QCOMPARE(ClientContacts(t.db()).of(id).email, u"petrov@mail.ru"_s);
    }
};

KORVEL_TEST_MAIN(ContactFieldsTest)
#include "ContactFieldsTest.moc"
