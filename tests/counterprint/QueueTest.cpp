// A label and a roll receipt through a print queue of the system, by Qt's printing, to a
// cupsd of the test's own: the jobs arrive, the label's page is the label's size and holds
// its texts and a barcode that scans; a queue that does not exist is told.

#include "counterprint/CounterDocument.h"
#include "counterprint/CounterPrinter.h"
#include "tests/counterprint/PrivateCups.h"
#include "tests/documents/BarcodeReader.h"
#include "tests/documents/OrderFixture.h"
#include "tests/support/TestMain.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::BarcodeReader;
using korvel::test::OrderFixture;
using korvel::test::PrivateCups;

namespace {

// Standard output only, with no look at the exit code. A program that cannot be started gives an
// empty string, which callers notice when their match fails.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Both tests share one daemon, and its jobs pile up over the run. The first test expects totals of
// one and then two, so a test that prints successfully ahead of it would upset those counts.
class QueueTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        try {
            // The constructor throws a QString, which is turned into a test failure here; Qt Test
            // then runs none of the tests, so they can rely on m_cups being set.
            m_cups = std::make_unique<PrivateCups>(u"Shelf_Labels"_s);
        } catch (const QString& e) {
            QFAIL(qPrintable(e));
        }
        // Before Qt's printing asks for the first time.
        qputenv("CUPS_SERVER", m_cups->server().toUtf8());
    }
    // Runs even after a failed initTestCase(), when the pointer is still empty and reset() does
    // nothing.
    void cleanupTestCase() { m_cups.reset(); }

    void labelAndReceiptArriveThroughTheQueue()
    {
        OrderFixture f(u"sqlite"_s);
        QTemporaryDir dir;
        const DocumentGenerator::Order order{f.attributes(f.full), f.parts(f.full), f.currencySuffix(),
                                             f.intakeDate(f.full)};
        CounterPrinterSetup s;
        s.role = CounterPrinterSetup::Label;
        s.kind = CounterPrinterSetup::Queue;
        s.queue = m_cups->queue();
        s.widthMm = 58;
        const CounterDocument label(
            CounterDocument::templatePath(OrderFixture::sourceDocuments(), CounterDocument::Label, 58), order,
            QDate(2026, 3, 8), CounterDocument::title(CounterDocument::Label));
        // An empty message means success; aMissingQueueIsTold() shows the other outcome.
        QCOMPARE(CounterPrinter(s).print(label, 1).result(), QString());
        // The job passes through cupsd and its backend in processes of their own, so the file may
        // appear after print() has finished; jobs() waits for it.
        QStringList jobs = m_cups->jobs(1);
        QVERIFY2(jobs.size() == 1, qPrintable(m_cups->log()));

        const QString info = run(u"pdfinfo"_s, {jobs[0]});
        const QRegularExpressionMatch size =
            QRegularExpression(u"Page size: +([\\d.]+) x ([\\d.]+)"_s).match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        // pdfinfo reports points, 72 to the inch: 58 mm is 164.4 and 40 mm is 113.4. The tolerance
        // of 1.5 points is about half a millimetre.
        QVERIFY2(std::abs(size.captured(1).toDouble() - 58 / 25.4 * 72) < 1.5 &&
                     std::abs(size.captured(2).toDouble() - 40 / 25.4 * 72) < 1.5,
                 qPrintable(info));
        // The "-" sends the text to standard output, which is all run() returns. The words are
        // found only if the page carries them as text, not as a picture.
        const QString text = run(u"pdftotext"_s, {jobs[0], u"-"_s});
        for (const QString& word : {u"154"_s, u"Сидорова"_s, u"Рубин"_s})
            QVERIFY2(text.contains(word), qPrintable(text));
        // The bars and the QR code.
        QCOMPARE(BarcodeReader::read(BarcodeReader::firstPageInBlackAndWhite(jobs[0], 203, dir.path())),
                 QStringList({u"154"_s, u"154"_s}));

        // The setup is reused: kind and queue stay, only role and width change.
        s.role = CounterPrinterSetup::Receipt;
        s.widthMm = 80;
        const CounterDocument receipt(CounterDocument::templatePath(OrderFixture::sourceDocuments(),
                                                                    CounterDocument::ReceiptOnAcceptance, 80),
                                      order, QDate(2026, 3, 8),
                                      CounterDocument::title(CounterDocument::ReceiptOnAcceptance));
        QCOMPARE(CounterPrinter(s).print(receipt, 1).result(), QString());
        // Waits for two jobs in total, the label's included. The list is sorted by name, so the
        // receipt is jobs[1].
        jobs = m_cups->jobs(2);
        QVERIFY2(jobs.size() == 2, qPrintable(m_cups->log()));
        // The roll's printed width, as long as the receipt.
        const QRegularExpressionMatch roll =
            QRegularExpression(u"Page size: +([\\d.]+) x ([\\d.]+)"_s).match(run(u"pdfinfo"_s, {jobs[1]}));
        // The paper is 80 mm wide but the page is expected at the 72 mm that are printed, 204.1
        // points.
        QVERIFY(roll.hasMatch() && std::abs(roll.captured(1).toDouble() - 72 / 25.4 * 72) < 1.5);
        // Below 297 mm, or 841.9 points, so the page's length is not that of a full sheet.
        QVERIFY(roll.captured(2).toDouble() < 297 / 25.4 * 72);
        QCOMPARE(BarcodeReader::read(BarcodeReader::firstPageInBlackAndWhite(jobs[1], 203, dir.path())),
                 QStringList{u"154"_s});
    }

    void aMissingQueueIsTold()
    {
        OrderFixture f(u"sqlite"_s);
        CounterPrinterSetup s;
        s.role = CounterPrinterSetup::Label;
        s.kind = CounterPrinterSetup::Queue;
        // The private server defines only Shelf_Labels, and CUPS_SERVER still points there, so
        // this name cannot be found.
        s.queue = u"NoSuchQueue"_s;
        const CounterDocument label(
            CounterDocument::templatePath(OrderFixture::sourceDocuments(), CounterDocument::Label, 40),
            {f.attributes(f.full), f.parts(f.full), f.currencySuffix(), f.intakeDate(f.full)},
            QDate(2026, 3, 8), u"x"_s);
        // Here result() must carry a message. Only the quoted queue name and the words for "not
        // found" are compared, which leaves the rest of the wording free.
        const QString message = CounterPrinter(s).print(label, 1).result();
        QVERIFY2(message.contains(u"\"NoSuchQueue\" не найдена"_s), qPrintable(message));
    }

private:
    // A pointer, because the server has to start inside initTestCase(), where its exception can be
    // caught.
    std::unique_ptr<PrivateCups> m_cups;
};

// The moc include after this is needed because a Q_OBJECT class is defined in a .cpp file.
KORVEL_TEST_MAIN(QueueTest)
#include "QueueTest.moc"
