// A counter document printed on the virtual printers: what a ZPL or ESC/POS printer receives
// decodes to the document's drawing with its copies and cuts, and scans; a printer that fails
// leaves the desk working, tells it, prints again when asked and keeps the document as a PDF.

#include "counterprint/CounterPrinter.h"
#include "counterprint/CounterDocument.h"
#include "counterprint/CounterPrintJob.h"
#include "tests/counterprint/PrinterBytes.h"
#include "tests/counterprint/VirtualPrinter.h"
#include "tests/documents/BarcodeReader.h"
#include "tests/documents/OrderFixture.h"
#include "tests/support/TestMain.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::BarcodeReader;
using korvel::test::OrderFixture;
using korvel::test::VirtualPrinter;

namespace {

// Prints documents of the fixture's full order to a VirtualPrinter, then decodes the bytes it
// received and compares the dots with the drawing or scans them for receipt number 154.
// CounterPrinter::print gives a future whose text is empty on success and the message otherwise.
// CounterPrintJob puts the questions on top of that, answered here from test::scripted(), and
// reports through its finished signal. The scripted state is shared by the tests, so init empties
// it before each one.
std::shared_ptr<CounterDocument> document(OrderFixture& f, CounterDocument::Kind kind, int widthMm)
{
    return std::make_shared<CounterDocument>(
        CounterDocument::templatePath(OrderFixture::sourceDocuments(), kind, widthMm),
        DocumentGenerator::Order{f.attributes(f.full), f.parts(f.full), f.currencySuffix(),
                                 f.intakeDate(f.full)},
        QDate(2026, 3, 8), CounterDocument::title(kind));
}

// Aims at this machine only. The caller still has to add the port for a network kind or the device
// for a file kind, since both are known only once the virtual printer runs.
CounterPrinterSetup setup(CounterPrinterSetup::Role role, CounterPrinterSetup::Kind kind, int widthMm)
{
    CounterPrinterSetup s;
    s.role = role;
    s.kind = kind;
    s.widthMm = widthMm;
    s.host = u"127.0.0.1"_s;
    return s;
}

QStringList scan(const MonoRaster& raster, const QString& dir, const QString& name)
{
    // The reader takes a path, so the dots go through an image file first. One entry comes back
    // for each code found: a label with bars and a QR code of the same number gives that number
    // twice.
    const QString path = QDir(dir).filePath(name);
    raster.toImage().save(path);
    return BarcodeReader::read(path);
}

// The future's text once it is there, the event loop running meanwhile.
QString waitFor(const QFuture<QString>& future)
{
    QElapsedTimer clock;
    clock.start();
    while (!future.isFinished() && clock.elapsed() < 15000)
        QTest::qWait(10);
    // result() on an unfinished future would block until the print ends, so after 15 s a text of
    // its own goes back; the caller's comparison then fails and shows it.
    return future.isFinished() ? future.result() : u"still printing"_s;
}

} // namespace

class CounterPrinterTest : public QObject
{
    Q_OBJECT

private slots:
    // A test that fails midway returns before its own clean-up, and its onQuestion lambda refers
    // to locals that are gone by then; clearing here keeps the next test from calling it.
    void init() { test::scripted().clear(); }

    void labelsOnAZplNetworkPrinter()
    {
        OrderFixture f(u"sqlite"_s);
        QTemporaryDir dir;
        const auto printer = VirtualPrinter::network(VirtualPrinter::Records);
        CounterPrinterSetup s = setup(CounterPrinterSetup::Label, CounterPrinterSetup::ZplNetwork, 58);
        s.port = printer->port();
        const CounterPrinter zpl(s, 3000);
        const auto doc = document(f, CounterDocument::Label, 58);
        QCOMPARE(waitFor(zpl.print(*doc, 2)), QString());

        const QList<test::ZplLabel> labels = test::decodeZpl(printer->received());
        // Two copies arrive as one label with its count set to 2, so the dots cross the network
        // once and the printer does the repeating.
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels[0].copies, 2);
        // 203 dpi is just under 8 dots to the millimetre: 58 mm across gives 464 dots, 40 mm down
        // gives 320.
        QCOMPARE(labels[0].printWidth, 464);
        QCOMPARE(labels[0].labelLength, 320);
        QVERIFY(labels[0].raster == zpl.raster(*doc));
        QCOMPARE(scan(labels[0].raster, dir.path(), u"label.png"_s),
                 QStringList({u"154"_s, u"154"_s})); // bars, QR
    }

    // An ESC/POS printer on the network is asked how it is before the job: out of paper or
    // with its cover open it is told at once and sent nothing; ready, or not answering at all
    // (many do not), it prints.
    void theReceiptPrintersStatusIsAskedFirst_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<int>("offline");  // the answer to DLE EOT 2
        QTest::addColumn<int>("paper");    // to DLE EOT 4
        QTest::addColumn<QString>("told"); // empty: printed
        QTest::newRow("ready") << true << 0x12 << 0x12 << QString();
        // Against the ready answer 0x12, this one adds the bits 0x0C, paper out adds 0x60 and
        // cover open adds 0x04. The last two stop the job; paper that is merely running low does
        // not.
        QTest::newRow("paper near its end") << true << 0x12 << 0x1E << QString();
        QTest::newRow("paper out") << true << 0x12 << 0x72 << u"закончилась бумага"_s;
        QTest::newRow("cover open") << true << 0x16 << 0x12 << u"открыта крышка"_s;
        // 0xFF has the paper and cover bits set too, yet the receipt is printed: an answer without
        // the form of a status byte is not taken for a fault.
        QTest::newRow("not a status byte") << true << 0xFF << 0xFF << QString();
        QTest::newRow("no answer") << false << 0 << 0 << QString();
    }
    void theReceiptPrintersStatusIsAskedFirst()
    {
        QFETCH(bool, answers);
        QFETCH(int, offline);
        QFETCH(int, paper);
        QFETCH(QString, told);
        OrderFixture f(u"sqlite"_s);
        const auto printer = VirtualPrinter::network(VirtualPrinter::Records);
        // Without this call the printer still accepts the connection and records what it gets, but
        // leaves the queries unanswered.
        if (answers)
            printer->setStatusAnswers(char(offline), char(paper));
        CounterPrinterSetup s = setup(CounterPrinterSetup::Receipt, CounterPrinterSetup::EscPosNetwork, 58);
        s.port = printer->port();
        const auto doc = document(f, CounterDocument::ReceiptOnAcceptance, 58);
        QElapsedTimer clock;
        clock.start();
        const QString message = waitFor(CounterPrinter(s, 3000).print(*doc, 1));
        // Holds for the row without an answer too: waiting for a status that never comes and
        // printing after it must fit within the 3000 ms given to the printer.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        const test::EscPosJob job = test::decodeEscPos(printer->received());
        // Counted in each row, so the second query goes out even when the answer to the first
        // already tells of an open cover.
        QCOMPARE(job.statusQueries, 2);
        if (told.isEmpty()) {
            QCOMPARE(message, QString());
            QCOMPARE(job.receipts.size(), 1);
        } else {
            QVERIFY2(message.contains(told) && message.contains(u"127.0.0.1"_s), qPrintable(message));
            QCOMPARE(job.receipts.size(), 0);
        }
    }

    // Each copy of a receipt is cut off the roll.
    void receiptsOnAnEscPosDevice()
    {
        OrderFixture f(u"sqlite"_s);
        QTemporaryDir dir;
        const auto printer = VirtualPrinter::fifo(dir.filePath(u"lp0"_s), VirtualPrinter::Records);
        CounterPrinterSetup s = setup(CounterPrinterSetup::Receipt, CounterPrinterSetup::EscPosDevice, 58);
        s.device = printer->path();
        const CounterPrinter escpos(s, 3000);
        const auto doc = document(f, CounterDocument::ReceiptOnAcceptance, 58);
        QCOMPARE(waitFor(escpos.print(*doc, 2)), QString());

        const test::EscPosJob job = test::decodeEscPos(printer->received());
        // One reset opens the whole job, but the copies are written out in full: two receipts are
        // decoded here, where the ZPL label came once with a count.
        QCOMPARE(job.resets, 1);
        QCOMPARE(job.receipts.size(), 2);
        QVERIFY(job.endsWithCut);
        // 384 dots are 48 mm at 203 dpi: the head of a 58 mm roll printer is narrower than its
        // paper.
        QCOMPARE(job.receipts[0].width(), 384);
        QVERIFY(job.receipts[0] == escpos.raster(*doc));
        QVERIFY(job.receipts[1] == job.receipts[0]);
        QCOMPARE(scan(job.receipts[0], dir.path(), u"receipt.png"_s), QStringList{u"154"_s});
    }

    // While a printer does not answer, the window's events go on; the desk is told, declines
    // to print again and keeps the receipt as a PDF as long as its content.
    void aSilentPrinterLeavesTheDeskWorkingAndTheDocumentKept()
    {
        OrderFixture f(u"sqlite"_s);
        QTemporaryDir dir;
        const auto printer = VirtualPrinter::fifo(dir.filePath(u"lp0"_s), VirtualPrinter::NeverReads);
        CounterPrinterSetup s = setup(CounterPrinterSetup::Receipt, CounterPrinterSetup::EscPosDevice, 80);
        s.device = printer->path();
        // A long receipt: more than the FIFO holds.
        const auto doc = document(f, CounterDocument::ReceiptOnIssue, 80);
        // Taken in the order of the questions: no to printing again, then yes to keeping the PDF.
        test::scripted().answers << false << true;

        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(50);
        QElapsedTimer clock;
        clock.start();
        qint64 toldAfter = -1;
        // Two questions come; the check for -1 keeps the time of the first, which is the one the
        // timeout leads to.
        test::scripted().onQuestion = [&](const QString&) {
            if (toldAfter < 0)
                toldAfter = clock.elapsed();
        };
        // Nothing here calls a start: the job sets off by itself. The spy is attached before the
        // event loop runs again, so a finished sent from the loop cannot be missed.
        auto* job = new CounterPrintJob(doc, CounterPrinter(s, 1500), 3, dir.filePath(u"out"_s));
        QSignalSpy done(job, &CounterPrintJob::finished);
        QVERIFY(done.wait(10000));
        // The lambda refers to toldAfter and clock in this stack frame, so it must not outlive the
        // test.
        test::scripted().onQuestion = {};
        // Told once the timeout has passed, not long after.
        QVERIFY2(toldAfter >= 1500 && toldAfter < 4000, qPrintable(QString::number(toldAfter)));
        // 1500 ms hold about 30 ticks of 50 ms. Half of them leaves room for a slow machine, while
        // a loop blocked for the whole wait would not come near it.
        QVERIFY2(ticks >= 15, qPrintable(QString::number(ticks))); // the event loop ran meanwhile
        // The signal carries two values: whether the document was printed, and the path of the PDF
        // kept instead.
        QCOMPARE(done.at(0).at(0).toBool(), false);

        const auto& questions = test::scripted().questions;
        QCOMPARE(questions.size(), 2);
        QVERIFY2(questions[0].text.contains(u"не принимает данные"_s) &&
                     questions[0].text.contains(s.device) &&
                     questions[0].text.contains(u"Напечатать еще раз?"_s),
                 qPrintable(questions[0].text));
        QVERIFY(questions[1].text.contains(u"PDF"_s));

        const QString pdf = done.at(0).at(1).toString();
        QVERIFY2(QFileInfo(pdf).isFile() && pdf.startsWith(dir.filePath(u"out"_s)), qPrintable(pdf));
        QProcess info;
        info.start(u"pdfinfo"_s, {pdf});
        QVERIFY(info.waitForFinished());
        const QString facts = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(facts.contains(u"Pages:           1"_s), qPrintable(facts));
        // 72 mm across, as long as the receipt: well short of the A4 page of its template.
        const QRegularExpressionMatch size =
            QRegularExpression(u"Page size: +([\\d.]+) x ([\\d.]+)"_s).match(facts);
        QVERIFY2(size.hasMatch(), qPrintable(facts));
        // pdfinfo gives points, 72 to the inch, so 72 mm are 72 / 25.4 * 72 = 204.1.
        QVERIFY(std::abs(size.captured(1).toDouble() - 72 / 25.4 * 72) < 1);
        QVERIFY(size.captured(2).toDouble() > 200 && size.captured(2).toDouble() < 700);
        // The PDF is turned back into black and white dots at the printer's resolution, to show
        // that the kept receipt scans as a printed one does.
        const QString page = BarcodeReader::firstPageInBlackAndWhite(pdf, 203, dir.path());
        QCOMPARE(BarcodeReader::read(page), QStringList{u"154"_s});
    }

    // The printer was off; it is switched on while the desk reads the message, and "да"
    // prints the label.
    void printAgainOnceThePrinterIsBack()
    {
        OrderFixture f(u"sqlite"_s);
        QTemporaryDir dir;
        CounterPrinterSetup s = setup(CounterPrinterSetup::Label, CounterPrinterSetup::ZplNetwork, 40);
        // A port that refuses connections now and is free for the virtual printer to listen on
        // later, so the first try fails and the second reaches the same address.
        s.port = VirtualPrinter::refusingPort();
        std::unique_ptr<VirtualPrinter> printer;
        test::scripted().answers << true;
        // Runs while the question is being put, so the printer is already listening when the
        // scripted "yes" starts the second try.
        test::scripted().onQuestion = [&](const QString&) {
            printer = VirtualPrinter::network(VirtualPrinter::Records, 0, s.port);
        };
        auto* job = new CounterPrintJob(document(f, CounterDocument::Label, 40), CounterPrinter(s, 1500), 1,
                                        dir.path());
        QSignalSpy done(job, &CounterPrintJob::finished);
        QVERIFY(done.wait(10000));
        QCOMPARE(done.at(0).at(0).toBool(), true);
        // One question in all: the second try succeeded, so there was nothing more to ask.
        QCOMPARE(test::scripted().questions.size(), 1);
        QVERIFY(test::scripted().questions[0].text.contains(u"отказал в соединении"_s));
        QVERIFY(printer);
        const QList<test::ZplLabel> labels = test::decodeZpl(printer->received());
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels[0].printWidth, 320);
        QCOMPARE(scan(labels[0].raster, dir.path(), u"small.png"_s), QStringList{u"154"_s});
        test::scripted().onQuestion = {};
    }

    void headWidths_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("widthMm");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("dots");
        // A roll's head covers less than the paper, 48 mm of 58 and 72 mm of 80, while a label's
        // covers its full width. The expected widths are multiples of 8, so a line of dots fills
        // whole bytes: 72 mm at 180 dpi come to 510.2 and give 512, 40 mm at 300 dpi come to 472.4
        // and give 472.
        QTest::newRow("roll 58 at 203") << int(CounterPrinterSetup::Receipt) << 58 << 203 << 384;
        QTest::newRow("roll 80 at 203") << int(CounterPrinterSetup::Receipt) << 80 << 203 << 576;
        QTest::newRow("roll 80 at 180") << int(CounterPrinterSetup::Receipt) << 80 << 180 << 512;
        QTest::newRow("label 58 at 203") << int(CounterPrinterSetup::Label) << 58 << 203 << 464;
        QTest::newRow("label 40 at 300") << int(CounterPrinterSetup::Label) << 40 << 300 << 472;
    }
    void headWidths()
    {
        QFETCH(int, role);
        QFETCH(int, widthMm);
        QFETCH(int, dpi);
        QFETCH(int, dots);
        // The kind is the same for all rows, labels included, so only the role, the paper's width
        // and the dpi decide the result.
        CounterPrinterSetup s =
            setup(CounterPrinterSetup::Role(role), CounterPrinterSetup::EscPosNetwork, widthMm);
        s.dpi = dpi;
        QCOMPARE(s.headDots(), dots);
    }
};

KORVEL_TEST_MAIN(CounterPrinterTest)
#include "CounterPrinterTest.moc"
