/*
 * Checks Modem and the ClientDial window on a pseudo-terminal in place of a modem: dial opens the
 * slave side by its path, and the test compares the bytes that come out at the master side. A port
 * stays held after dialling and is busy for the next dial until hangUp. The window tests dial
 * through Modem::shared(), which outlives the windows and the test functions, so cleanup hangs it
 * up after each function and each row.
 */
#include "tools/Modem.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "register/MainTableQuery.h"
#include "settings/Settings.h"
#include "tests/support/Interact.h"
#include "tests/support/TestMain.h"
#include "tools/ClientDial.h"

#include <QBuffer>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::clickButton;
using korvel::test::scripted;

namespace {

// A pseudo-terminal standing in for the modem: the dialer writes to the slave side, the
// test reads what arrived on the master side.
class FakeModemLine
{
public:
    FakeModemLine()
    {
        char name[256] = {};
        // On failure m_device stays empty, and that is what ok() goes by.
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        termios raw{};
        tcgetattr(m_slave, &raw);
        // A new terminal starts with line processing on: it would echo input and turn "\n" into
        // "\r\n", so a command ending in "\r\n" would arrive with "\r\r\n". The settings belong to
        // the terminal, not to this descriptor, so they are already in force when the modem opens
        // it by path.
        cfmakeraw(&raw);
        tcsetattr(m_slave, TCSANOW, &raw);
        m_device = QString::fromLocal8Bit(name);
    }
    ~FakeModemLine()
    {
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    bool ok() const { return !m_device.isEmpty(); }
    const QString& device() const { return m_device; }

    // Everything that arrives within the time, stopping early once `expected` bytes came.
    QByteArray read(int expected, int milliseconds = 2000) const
    {
        QByteArray got;
        QElapsedTimer timer;
        timer.start();
        // Each poll waits at most 50 ms, so the time limit is overrun by little. A single read may
        // bring more than expected, up to 256 bytes, and the surplus is returned too, so a
        // comparison also catches bytes too many.
        while (got.size() < expected && timer.elapsed() < milliseconds) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0 && (p.revents & POLLIN)) {
                char buffer[256];
                const ssize_t n = ::read(m_master, buffer, sizeof buffer);
                if (n > 0)
                    got.append(buffer, int(n));
            }
        }
        return got;
    }

private:
    int m_master = -1;
    // Kept open for the object's whole life: on Linux, once the last slave descriptor is closed,
    // the master reports a hang-up instead of waiting quietly, and the modem closes its own on
    // hanging up.
    int m_slave = -1;
    QString m_device;
};

} // namespace

class ModemTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { scripted().clear(); }
    void cleanup() { Modem::shared().hangUp(); }

    void dialCommand_data();
    void dialCommand();
    void device_data();
    void device();
    void dialsThroughSerialPort();
    void failedOpenAndWrite();
    void windowDials();
    void windowRefusals();
    void clientPhones_data();
    void clientPhones();

private:
    QTemporaryDir m_dir;
    int m_ini = 0;
    // The counter gives every call a new file, k1.ini, k2.ini and so on, so no row or test meets
    // settings another one wrote.
    QString freshIni() { return m_dir.filePath(u"k%1.ini"_s.arg(++m_ini)); }
};

void ModemTest::dialCommand_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("tone");
    QTest::addColumn<QByteArray>("bytes");
    // ATDT and ATDP are the Hayes commands for tone and pulse dialling.
    QTest::newRow("tone") << u"123-45-67"_s << true << QByteArray("ATDT 123-45-67\r\n");
    QTest::newRow("pulse") << u"123-45-67"_s << false << QByteArray("ATDP 123-45-67\r\n");
    // Blanks, brackets and letters in the number go to the modem unchanged.
    QTest::newRow("typed as is") << u"8 (495) 1,2W"_s << true << QByteArray("ATDT 8 (495) 1,2W\r\n");
}

void ModemTest::dialCommand()
{
    QFETCH(QString, number);
    QFETCH(bool, tone);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Modem::dialCommand(number, tone), bytes);
}

void ModemTest::device_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("device");
    // COM ports count from 1 and the ttyS devices from 0, so port 3, the default without a
    // setting, is ttyS2.
    QTest::newRow("no DialUp section: COM3") << QString() << u"/dev/ttyS2"_s;
    QTest::newRow("COM1") << u"[DialUp]\nComPort=1\n"_s << u"/dev/ttyS0"_s;
    // By its number alone, ComPort=2 would give /dev/ttyS1.
    QTest::newRow("named device wins")
        << u"[DialUp]\nComPort=2\nDevice=/dev/ttyACM0\n"_s << u"/dev/ttyACM0"_s;
}

void ModemTest::device()
{
    QFETCH(QString, ini);
    QFETCH(QString, device);
    const QString path = freshIni();
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ini.toUtf8());
    // Closing writes out the buffered text; Settings reads the file by its path right after.
    f.close();
    QCOMPARE(Modem::deviceFor(Settings(path)), device);
}

void ModemTest::dialsThroughSerialPort()
{
    FakeModemLine line;
    QVERIFY(line.ok());
    // A modem of the test's own, which cleanup does not touch, so the hang-up further down acts on
    // this object alone.
    Modem modem;
    const QByteArray command = Modem::dialCommand(u"123-45-67"_s, true);
    QCOMPARE(modem.dial(line.device(), command), Modem::Result::Written);
    QVERIFY(modem.holding());
    QCOMPARE(line.read(int(command.size())), command);

    // While the port is held a second dial finds it busy; the held port stays held.
    QCOMPARE(modem.dial(line.device(), command), Modem::Result::OpenFailed);
    QVERIFY(modem.holding());
    // Waits the full 200 ms for a single byte and wants none: the refused dial must not have
    // written to the line.
    QCOMPARE(line.read(1, 200), QByteArray());

    // After hanging up the port opens again.
    modem.hangUp();
    QVERIFY(!modem.holding());
    QCOMPARE(modem.dial(line.device(), Modem::dialCommand(u"5"_s, false)), Modem::Result::Written);
    QCOMPARE(line.read(8), QByteArray("ATDP 5\r\n"));
}

void ModemTest::failedOpenAndWrite()
{
    Modem missing;
    QCOMPARE(missing.dial(m_dir.filePath(u"no-such-port"_s), "ATDP 1\r\n"), Modem::Result::OpenFailed);
    QVERIFY(!missing.holding());

    // A device that refuses writes: the write fails and the port stays held.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    // The function passed in takes the place of opening a real port. A QBuffer opened for reading
    // refuses the write and logs the warning announced above; ignoreMessage also fails the test if
    // that warning never comes.
    Modem readOnly([](const QString&) -> std::unique_ptr<QIODevice> {
        auto buffer = std::make_unique<QBuffer>();
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    });
    QCOMPARE(readOnly.dial(u"x"_s, "ATDP 1\r\n"), Modem::Result::WriteFailed);
    // Holding depends on the open, not on the write, so a port whose write failed still needs a
    // hangUp before it can be dialled again.
    QVERIFY(readOnly.holding());
}

void ModemTest::windowDials()
{
    FakeModemLine line;
    QVERIFY(line.ok());
    Settings settings(freshIni());
    // Set as the named device, which wins over any port number.
    settings.set(keys::DialDevice, line.device());
    settings.set(keys::ToneDialing, true);
    ClientDial window(settings, u"123"_s, Modem::shared());
    window.show();
    QCOMPARE(window.windowTitle(), u"Дозвон до абонента"_s);
    auto* number = window.findChild<QLineEdit*>(u"numberEdit"_s);
    QCOMPARE(number->text(), u"123"_s);
    // Moves the caret behind the number the window was given, so the typed part is appended: "123"
    // becomes "123-45-67".
    QTest::keyClick(number, Qt::Key_End);
    QTest::keyClicks(number, u"-45-67"_s);
    QVERIFY(clickButton(&window, u"dialButton"_s));
    // 16 bytes: "ATDT " is 5, the number 9, and the line end 2.
    QCOMPARE(line.read(16), QByteArray("ATDT 123-45-67\r\n"));
    QVERIFY(scripted().messages.isEmpty());
    QVERIFY(Modem::shared().holding());

    // A second window finds the port busy; its "положить трубку" still releases the line
    // the first one opened.
    window.close();
    // Closing the first window did not hang up, so the shared modem still holds the line when this
    // one dials.
    ClientDial second(settings, u"1"_s, Modem::shared());
    second.show();
    QVERIFY(clickButton(&second, u"dialButton"_s));
    QCOMPARE(scripted().messages.size(), 1);
    QCOMPARE(scripted().messages[0].text, u"Не могу открыть com-port модема. Проверьте настройки дозвона."_s);
    QVERIFY(clickButton(&second, u"hangUpButton"_s));
    QVERIFY(!Modem::shared().holding());
    QVERIFY(second.isVisible());

    // Pulse dialling is read from the settings at the moment of dialling.
    settings.set(keys::ToneDialing, false);
    QVERIFY(clickButton(&second, u"dialButton"_s));
    // Only the pulse command arrives: the refused dial before it left nothing on the line.
    QCOMPARE(line.read(8), QByteArray("ATDP 1\r\n"));
}

void ModemTest::windowRefusals()
{
    Settings settings(freshIni());
    settings.set(keys::DialDevice, m_dir.filePath(u"no-such-port"_s));
    ClientDial window(settings, QString(), Modem::shared());
    window.show();
    // Nothing held: hanging up shows nothing.
    QVERIFY(clickButton(&window, u"hangUpButton"_s));
    QVERIFY(scripted().messages.isEmpty());

    // The device does not exist either, yet the message is about the number: an empty number is
    // refused before the port is tried.
    QVERIFY(clickButton(&window, u"dialButton"_s));
    QCOMPARE(scripted().messages.size(), 1);
    QCOMPARE(scripted().messages[0].text, u"Невозможно начать дозвон до абонента.\n"
                                          u"Сначала введите номер, а потом нажимайте кнопку <звонить>."_s);
    QCOMPARE(scripted().messages[0].caption, u"Дозвон до абонента"_s);
    QVERIFY(scripted().messages[0].warning);

    // With a number present the dial gets as far as the port, and the second message is about
    // that.
    window.findChild<QLineEdit*>(u"numberEdit"_s)->setText(u"02"_s);
    QVERIFY(clickButton(&window, u"dialButton"_s));
    QCOMPARE(scripted().messages.size(), 2);
    QCOMPARE(scripted().messages[1].text, u"Не могу открыть com-port модема. Проверьте настройки дозвона."_s);
    QCOMPARE(scripted().messages[1].caption, u"Внимание"_s);
    QVERIFY(scripted().messages[1].warning);
    QVERIFY(!Modem::shared().holding());
}

void ModemTest::clientPhones_data()
{
    QTest::addColumn<bool>("home");
    QTest::addColumn<QString>("number");
    QTest::newRow("home phone") << true << u"111-22-33"_s;
    // No work phone: the window opens with an empty number.
    QTest::newRow("work phone missing") << false << QString();
}

void ModemTest::clientPhones()
{
    QFETCH(bool, home);
    QFETCH(QString, number);
    korvel::test::TestDatabase t;
    Settings settings(t.dir().filePath(u"k.ini"_s));
    const qint64 client =
        t->append(u"Clients"_s, {u"Иванов"_s, u"ул. Ленина"_s, u"111-22-33"_s, u""_s, false, false});
    const qint64 order = t->append(u"MainTable"_s, OrderRow()
                                                       .clientId(client)
                                                       .getDate(QDate(2026, 1, 1))
                                                       .model(u"m"_s)
                                                       .number(u"n"_s)
                                                       .docNum(1)
                                                       .memo(QString())
                                                       .values());
    QSqlQuery q = t->query(MainTableQuery::forOrder(order));
    // The record has values only once the query stands on a row.
    QVERIFY(q.next());
    const QSqlRecord record = q.record();

    // A starting text no row expects: in the row without a work phone the expected number is
    // empty, and an empty start would pass even if the field were never read.
    QString shown = u"not shown"_s;
    // Set up before runForClient, because that call returns only when the modal window is closed;
    // the handler reads the field first and then cancels.
    auto seen = korvel::test::onNextModal([&](QWidget* dialog) {
        shown = dialog->findChild<QLineEdit*>(u"numberEdit"_s)->text();
        clickButton(dialog, u"cancelButton"_s);
    });
    ClientDial::runForClient(nullptr, t.db(), settings, record, home);
    QVERIFY(seen->appeared);
    QCOMPARE(seen->title, u"Дозвон до абонента"_s);
    QCOMPARE(shown, number);

    // An empty main table: nothing opens.
    auto none = korvel::test::onNextModal([](QWidget* dialog) { clickButton(dialog, u"cancelButton"_s); });
    // Should a window open after all, the handler cancels it, so the test fails on the check below
    // instead of hanging.
    ClientDial::runForClient(nullptr, t.db(), settings, QSqlRecord(), home);
    none->stop = true;
    QVERIFY(!none->appeared);
}

KORVEL_TEST_MAIN(ModemTest)
#include "ModemTest.moc"
