// Bytes sent to the virtual printers: a loopback listener for a network printer, a FIFO and
// a pseudo-terminal for a device file. What they record is what was sent; a printer that
// refuses, takes nothing or hangs up mid-job gives a clear message within the timeout.

#include "counterprint/PrinterTransport.h"
#include "tests/counterprint/VirtualPrinter.h"
#include "tests/support/TestMain.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::VirtualPrinter;

namespace {

// Every byte value, newlines and flow characters included, as a raster has them.
QByteArray job(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

constexpr int Timeout = 1500;
// The most a failure may take: the timeout and a little for the machine.
constexpr int Bound = Timeout + 1500;

} // namespace

class TransportTest : public QObject
{
    Q_OBJECT

private slots:
    void networkPrinterGetsEveryByte()
    {
        const auto printer = VirtualPrinter::network(VirtualPrinter::Records);
        const QByteArray bytes = job(300000);
        QCOMPARE(PrinterTransport::sendToSocket(u"127.0.0.1"_s, printer->port(), bytes, Timeout), QString());
        QCOMPARE(printer->received(), bytes);
        QCOMPARE(printer->connections(), 1);
    }

    void networkFailuresAreToldInTime_data()
    {
        QTest::addColumn<int>("behaviour"); // -1: nothing listens, -2: nothing answers
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("told");
        QTest::newRow("refused") << -1 << 1000 << u"отказал в соединении"_s;
        QTest::newRow("never answers") << -2 << 1000 << u"не отвечает"_s;
        QTest::newRow("never reads") << int(VirtualPrinter::NeverReads) << 64 * 1024 * 1024
                                     << u"перестал принимать данные"_s;
        QTest::newRow("hangs up mid-job")
            << int(VirtualPrinter::HangsUpAfter) << 4 * 1024 * 1024 << u"прервал прием задания"_s;
    }
    void networkFailuresAreToldInTime()
    {
        QFETCH(int, behaviour);
        QFETCH(int, size);
        QFETCH(QString, told);
        std::unique_ptr<VirtualPrinter> printer;
        int port = VirtualPrinter::refusingPort();
        if (behaviour == -2) {
            printer = VirtualPrinter::unanswering();
            port = printer->port();
        } else if (behaviour >= 0) {
            printer = VirtualPrinter::network(VirtualPrinter::Behaviour(behaviour), 1000);
            port = printer->port();
        }
        const QByteArray bytes = job(size);
        QElapsedTimer clock;
        clock.start();
        const QString message = PrinterTransport::sendToSocket(u"127.0.0.1"_s, port, bytes, Timeout);
        QVERIFY2(clock.elapsed() < Bound, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(message.contains(told), qPrintable(message));
        QVERIFY2(message.contains(u"127.0.0.1:%1"_s.arg(port)), qPrintable(message));
    }

    void unknownHostIsTold()
    {
        const QString message = PrinterTransport::sendToSocket(u"printer.invalid"_s, 9100, job(10), Timeout);
        QVERIFY2(message.contains(u"не найден"_s), qPrintable(message));
    }

    void fifoGetsEveryByte()
    {
        QTemporaryDir dir;
        const auto printer = VirtualPrinter::fifo(dir.filePath(u"lp0"_s), VirtualPrinter::Records);
        const QByteArray bytes = job(200000);
        QCOMPARE(PrinterTransport::sendToDevice(printer->path(), bytes, Timeout), QString());
        QCOMPARE(printer->received(), bytes);
    }

    // A terminal line would turn each newline into two bytes and eat flow characters; the
    // printer gets the bytes as they are.
    void terminalGetsTheBytesUnchanged()
    {
        const auto printer = VirtualPrinter::terminal();
        const QByteArray bytes = job(4000) + "\n\r\x11\x13\x03\x04";
        QCOMPARE(PrinterTransport::sendToDevice(printer->path(), bytes, Timeout), QString());
        QCOMPARE(printer->received(int(bytes.size()), 3000), bytes);
    }

    void deviceFailuresAreToldInTime_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("told");
        QTest::newRow("no such device") << u"missing"_s << u"не подключен или выключен"_s;
        QTest::newRow("nobody reads the port") << u"no reader"_s << u"не подключен или выключен"_s;
        QTest::newRow("stops reading") << u"never reads"_s << u"не принимает данные"_s;
    }
    void deviceFailuresAreToldInTime()
    {
        QFETCH(QString, kind);
        QFETCH(QString, told);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"lp0"_s);
        std::unique_ptr<VirtualPrinter> printer;
        if (kind == u"no reader"_s)
            printer = VirtualPrinter::fifo(path, VirtualPrinter::Records, false);
        else if (kind == u"never reads"_s)
            printer = VirtualPrinter::fifo(path, VirtualPrinter::NeverReads);
        const QByteArray bytes = job(qsizetype(1024) * 1024);
        QElapsedTimer clock;
        clock.start();
        const QString message = PrinterTransport::sendToDevice(path, bytes, Timeout);
        QVERIFY2(clock.elapsed() < Bound, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(message.contains(told), qPrintable(message));
        QVERIFY2(message.contains(path), qPrintable(message));
    }
};

KORVEL_TEST_MAIN(TransportTest)
#include "TransportTest.moc"
