/*
 * Follows an incoming call from the modem's line to the order the clerk opens: the number is read
 * from the modem's text, looked up among the clients' phones and shown in a window with their
 * orders. The last test makes the call listener and the SMS sender share one modem port. Tests
 * that need data build their own Callers, so none depends on rows left by another, and ModemPeer
 * plays the modem at the other end of the device.
 */
#include "data/OrderRow.h"
#include "notify/CallerIdListener.h"
#include "notify/CallerLookup.h"
#include "notify/ClientContacts.h"
#include "notify/NotifyService.h"
#include "notify/gui/CallerWindow.h"
#include "register/MainTableQuery.h"
#include "register/operations/OrderOperations.h"
#include "settings/Settings.h"
#include "tests/notify/NotifyPeers.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::ModemPeer;
using korvel::test::TestDatabase;

namespace {

// Three clients: one known by the mobile number of their contacts, one by a home phone
// written the old way, one by another number.
struct Callers
{
    explicit Callers(const QString& engine) : t(engine), settings(t.dir().filePath(u"korvel2.ini"_s))
    {
        const qint64 type = t->append(u"Types"_s, {u"Телевизор"_s});
        // The phone values stay empty here, so this client can be found only through the contacts
        // saved on the next line.
        ivanov = t->append(u"Clients"_s, {u"Иванов Иван"_s, u""_s, u""_s, u""_s, false, false});
        ClientContacts(t.db()).save(ivanov, {u"+79123456789"_s, QString(), true});
        petrova =
            t->append(u"Clients"_s, {u"Петрова Анна"_s, u""_s, u"8 (912) 345-67-89"_s, u""_s, false, false});
        // The home phone ends in the same seven digits as +79123456789 but has no area code. The
        // lookup test expects two clients for that number, so this partial match must not count.
        sidorov = t->append(u"Clients"_s,
                            {u"Сидоров"_s, u""_s, u"345-67-89"_s, u"+7 922 111-22-33"_s, false, false});
        inRepair = t->append(u"MainTable"_s,
                             OrderRow().clientId(ivanov).status(1).type(type).model(u"KV-29"_s).values());
        issued = t->append(u"MainTable"_s, OrderRow().clientId(ivanov).status(4).type(type).values());
        t->append(u"MainTable"_s, OrderRow().clientId(ivanov).status(1).erased(true).type(type).values());
    }
    // Members are initialised in the order of declaration, and settings takes its path from
    // t.dir(), so t has to stay above it.
    TestDatabase t;
    Settings settings;
    qint64 ivanov = 0, petrova = 0, sidorov = 0, inRepair = 0, issued = 0;
};

// Gives a test one run per database engine. The column name must stay the same as in
// QFETCH(QString, engine).
void addEngines()
{
    QTest::addColumn<QString>("engine");
    for (const QString& e : TestDatabase::engines())
        QTest::newRow(qPrintable(e)) << e;
}

} // namespace

// Q_OBJECT in a .cpp file needs the .moc include at the end, or the class will not link.
class CallerIdTest : public QObject
{
    Q_OBJECT

private slots:
    void callerIdLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("number");
        QTest::newRow("GSM") << QByteArray("+CLIP: \"+79123456789\",145,,,,0") << u"+79123456789"_s;
        QTest::newRow("GSM national") << QByteArray("+CLIP: \"89123456789\",129") << u"89123456789"_s;
        QTest::newRow("landline modem") << QByteArray("NMBR = 3432100000") << u"3432100000"_s;
        // A withheld number arrives as a +CLIP line with empty quotes and must give an empty
        // result, just like a line with no number at all.
        QTest::newRow("hidden number") << QByteArray("+CLIP: \"\",128") << QString();
        QTest::newRow("ring") << QByteArray("RING") << QString();
    }
    void callerIdLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, number);
        QCOMPARE(CallerIdListener::numberIn(line), number);
    }

    // A call that rings twice is told once.
    void listenerTellsEachCallOnce()
    {
        ModemPeer modem(u"ring"_s);
        CallerIdListener listener(modem.device());
        // The spy is attached before start(), so even a very early ring is counted.
        QSignalSpy rings(&listener, &CallerIdListener::ringing);
        QVERIFY2(listener.start(), qPrintable(listener.errorText()));
        QTRY_COMPARE_WITH_TIMEOUT(rings.size(), 1, 5000);
        QCOMPARE(rings.first().first().toString(), u"+79123456789"_s);
        QTest::qWait(800); // the second RING and +CLIP of the same call
        QCOMPARE(rings.size(), 1);
        QVERIFY(modem.commands().contains(u"AT+CLIP=1"_s));
    }

    void clientsFoundByAnyOfTheirPhones_data() { addEngines(); }
    void clientsFoundByAnyOfTheirPhones()
    {
        QFETCH(QString, engine);
        Callers c(engine);
        const QList<CallerClient> found = CallerLookup(c.t.db(), c.settings).find(u"+79123456789"_s);
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(0).id, c.ivanov);
        QCOMPARE(found.at(1).id, c.petrova);
        QCOMPARE(found.at(0).open.size(), 1); // the erased one is not counted
        QCOMPARE(found.at(0).open.first().id, c.inRepair);
        QCOMPARE(found.at(0).open.first().statusWord, u"находится в ремонте"_s);
        QCOMPARE(found.at(0).open.first().price, u"0 руб."_s);
        QCOMPARE(found.at(0).last.size(), 1);
        QCOMPARE(found.at(0).last.first().id, c.issued);
        // The call comes in as 8 922... while the client's second phone is stored as +7 922..., so
        // both spellings have to lead to the same client.
        QCOMPARE(CallerLookup(c.t.db(), c.settings).find(u"89221112233"_s).first().id, c.sidorov);
        QVERIFY(CallerLookup(c.t.db(), c.settings).find(u"+79990000000"_s).isEmpty());
        // An empty number must match nobody, although Ivanov's own phone values are empty too.
        QVERIFY(CallerLookup(c.t.db(), c.settings).find(QString()).isEmpty());
    }

    void windowShowsTheCallerAndOpensAnOrder()
    {
        Callers c(u"sqlite"_s);
        CallerWindow w;
        QSignalSpy opened(&w, &CallerWindow::openOrder);
        w.showCall(u"89123456789"_s, CallerLookup(c.t.db(), c.settings).find(u"89123456789"_s));
        const QString who = w.findChild<QLabel*>(u"callerLabel"_s)->text();
        QVERIFY2(who.contains(u"+7 912 345-67-89"_s) && who.contains(u"Иванов Иван, Петрова Анна"_s),
                 qPrintable(who));
        auto* tree = w.findChild<QTreeWidget*>(u"callerOrders"_s);
        // The search is recursive because an order may sit below a top-level item; the order's id
        // is matched exactly in column 0.
        const QList<QTreeWidgetItem*> items =
            tree->findItems(QString::number(c.inRepair), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->text(3), u"находится в ремонте"_s);
        // Emitting the tree's signal directly stands in for a double click. The window must answer
        // with openOrder carrying the order's id, and then be hidden.
        emit tree->itemDoubleClicked(items.first(), 0);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toLongLong(), c.inRepair);
        QVERIFY(!w.isVisible());

        // The same window is used again, so the previous caller's orders have to disappear when
        // nobody is found.
        w.showCall(u"+79990000000"_s, {});
        QVERIFY(w.findChild<QLabel*>(u"callerLabel"_s)->text().contains(u"нет среди клиентов"_s));
        QCOMPARE(tree->topLevelItemCount(), 0);
    }

    // With the listener holding the modem's port, the sender still gets its SMS out: the
    // listener lets the port go for the pass and listens again afterwards.
    void senderAndListenerTakeTurns()
    {
        ModemPeer modem(u"ok"_s);
        Callers c(u"sqlite"_s);
        // These values are set before the service is created, since it receives the path of the
        // settings file and not this object.
        c.settings.set(keys::NotifyEnabled, true);
        c.settings.set(keys::NotifyEmail, false);
        c.settings.set(keys::NotifySince, u"2000-01-01"_s);
        c.settings.set(keys::GsmDevice, modem.device());
        QSqlQuery q = c.t->query(MainTableQuery::forOrder(c.inRepair));
        q.next();
        QVERIFY(OrderOperations(c.t.db()).markRepaired(OrderOperations::stateOf(q.record()),
                                                       QDate::currentDate(), Money::fromKopecks(100000),
                                                       QString()));
        // Ends the SELECT before the service works on the same database through a connection of
        // its own; an unfinished read can hold a lock in SQLite.
        q.finish();
        NotifyService service(c.t->params(), c.settings.path(), qEnvironmentVariable("KORVEL_SOURCE_DIR"));
        QString error;
        // Listening starts before the first pass, so the port is already taken when the sender
        // needs it.
        QVERIFY2(service.listenForCalls(modem.device(), 115200, &error), qPrintable(error));
        QSignalSpy passes(&service, &NotifyService::passDone);
        service.start(60000);
        QTRY_VERIFY_WITH_TIMEOUT(!passes.isEmpty(), 15000);
        QVERIFY2(passes.first().at(1).toInt() == 1, // sent
                 qPrintable(passes.first().at(3).toStringList().join(u'\n')));
        QCOMPARE(modem.messages().size(), 1);
        // Waited for rather than checked at once, because the listener may take the port back only
        // after passDone has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(service.listener()->listening(), 5000);
        service.stop();
    }
};

KORVEL_TEST_MAIN(CallerIdTest)
#include "CallerIdTest.moc"
