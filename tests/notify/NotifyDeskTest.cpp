/*
 * Runs the real main window against a scripted modem that rings, to check that two users of one
 * serial port take turns. The listener of NotifyService holds the port first and opens the caller
 * window on a ring. Opening the dialer makes it let go, and closing the dialer lets it listen
 * again. The modem's command log confirms that the port really changed hands.
 */
#include "app/MainWindow.h"
#include "notify/CallerIdListener.h"
#include "notify/NotifyService.h"
#include "notify/gui/CallerWindow.h"
#include "settings/Settings.h"
#include "tests/app/TempProgram.h"
#include "tests/notify/NotifyPeers.h"
#include "tests/support/Interact.h"
#include "tests/support/TestMain.h"
#include "tools/Modem.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::clickButton;
using korvel::test::ModemPeer;
using korvel::test::scripted;
using korvel::test::TempProgram;

class NotifyDeskTest : public QObject
{
    Q_OBJECT

private slots:
    // The window with caller ID on: a ringing call shows the caller window; the dialer gets
    // the port while the listener has it, and the listener takes it back after the hang-up.
    void callerIdAndTheDialerShareThePort()
    {
        scripted().clear();
        ModemPeer modem(u"ring"_s);
        TempProgram program;
        {
            Settings s = program.settings();
            s.set(keys::GsmCallerId, true);
            // Both features are set to the same device, which is what forces them to share it.
            s.set(keys::GsmDevice, modem.device());
            s.set(keys::DialDevice, modem.device());
        }
        MainWindow w(program.folder);
        QVERIFY(w.start());
        auto* service = w.findChild<NotifyService*>();
        QVERIFY(service);
        QVERIFY(service->listener()->listening());
        // The ring arrives through the event loop, so the window is polled for up to five seconds.
        // The first half of the condition guards against a null pointer until the window exists.
        QTRY_VERIFY_WITH_TIMEOUT(w.findChild<CallerWindow*>() && w.findChild<CallerWindow*>()->isVisible(),
                                 5000);
        const QString who = w.findChild<CallerWindow*>()->findChild<QLabel*>(u"callerLabel"_s)->text();
        QVERIFY2(who.contains(u"+7 912 345-67-89"_s) && who.contains(u"нет среди клиентов"_s),
                 qPrintable(who));
        w.findChild<CallerWindow*>()->hide();

        bool listenerLetGo = false;
        // The handler has to be in place before the action is triggered: the dialog is modal, so
        // trigger() returns only after it closes, and the cancel click is what closes it.
        auto seen = korvel::test::onNextModal([&](QWidget* dialog) {
            listenerLetGo = !service->listener()->listening();
            dialog->findChild<QLineEdit*>(u"numberEdit"_s)->setText(u"123-45-67"_s);
            clickButton(dialog, u"dialButton"_s);
            clickButton(dialog, u"hangUpButton"_s);
            clickButton(dialog, u"cancelButton"_s);
        });
        w.action(u"actionDialer"_s)->trigger();
        QVERIFY(seen->appeared);
        QVERIFY(listenerLetGo);
        QVERIFY(scripted().messages.isEmpty()); // the port opened
        QVERIFY(!Modem::shared().holding());
        QTRY_VERIFY_WITH_TIMEOUT(service->listener()->listening(), 5000);
        // The listener sends AT+CLIP=1 each time it takes the port: once at the start and once
        // after the dialer, hence two.
        QTRY_COMPARE_WITH_TIMEOUT(modem.commands().count(u"AT+CLIP=1"_s), 2, 5000);
        QVERIFY(modem.commands().contains(u"ATDP 123-45-67"_s));
    }
};

KORVEL_TEST_MAIN(NotifyDeskTest)
#include "NotifyDeskTest.moc"
