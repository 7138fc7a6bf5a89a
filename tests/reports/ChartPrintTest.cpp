// The report windows' charts printed as staff print them, into PDF files read back with
// poppler: every month or master and every value on the page, and the chart as large as the
// printable area allows in the proportions it has on the screen.

#include "reports/EarnReport.h"
#include "reports/MasterReport.h"
#include "reports/PrinterSetup.h"
#include "reports/ReportChart.h"
#include "settings/Settings.h"
#include "tests/documents/PdfWords.h"
#include "tests/reports/ReportFixture.h"
#include "tests/reports/WorkshopSample.h"
#include "tests/support/Interact.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QImage>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::onNextModal;
using korvel::test::PdfWord;
using korvel::test::PdfWords;
using korvel::test::ReportFixture;
using korvel::test::TestDatabase;
using korvel::test::WorkshopSample;

namespace {

// Waits at most 60 seconds for the tool. A failed start, a timeout, a crash and a non-zero exit
// code are all thrown as a QString with the tool's error output, so a caller goes on only with the
// result of a completed run.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(program), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw u"%1 failed: %2"_s.arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The first page's size in points, as pdfinfo reads it.
QSizeF pageSize(const QString& pdf)
{
    // Without a match the result is an invalid size of -1 x -1, which is never within a point of a
    // real sheet, so the caller's size check fails.
    const QRegularExpressionMatch m =
        QRegularExpression(u"Page size:\\s*([0-9.]+) x ([0-9.]+) pts"_s).match(run(u"pdfinfo"_s, {pdf}));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QImage rasterize(const QString& pdf, int dpi)
{
    const QString stem = pdf + u"-page"_s;
    // With -singlefile pdftoppm writes one page to the stem plus .png, adding no page number, so
    // the name loaded below is known beforehand. If it cannot be loaded the image is null, which
    // the test checks.
    run(u"pdftoppm"_s, {u"-r"_s, QString::number(dpi), u"-png"_s, u"-singlefile"_s, pdf, stem});
    return QImage(stem + u".png"_s);
}

// Where anything is drawn: the box of the pixels that are not white.
QRect inkBox(const QImage& picture)
{
    // RGB32 keeps each pixel as one 32-bit QRgb, which the cast of the scan line below relies on.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // A pixel counts once its lowest channel is under 224: pale yellow (255, 255, 200) is ink,
        // while a light grey of (230, 230, 230) is still taken for paper.
        for (int x = 0; x < image.width(); ++x)
            if (qMin(qMin(qRed(line[x]), qGreen(line[x])), qBlue(line[x])) < 224)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

bool near(double measured, double expected, double tolerance)
{
    return qAbs(measured - expected) <= tolerance;
}

} // namespace

// One test body serves both windows: it prints the chart directly or through the preview, then
// checks the same PDF three ways, by page size, by words and by pixels. The paper choice goes
// through PrinterSetup::current(), which outlives a row, so the body resets it before and after
// printing.
class ChartPrintTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // A failure here makes Qt Test skip the test functions, so a missing tool is reported once by
    // name and not as a failed run in each row.
    void initTestCase()
    {
        for (const QString& tool : {u"pdftotext"_s, u"pdfinfo"_s, u"pdftoppm"_s})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QFAIL(qPrintable(tool + u" (poppler-utils) is not on PATH"_s));
    }

    // Eight rows: four paper and route combinations for each of the two windows. Paper and
    // orientation travel as int and are cast back to their Qt enums in the test.
    void chartPrintsWholeOnThePage_data()
    {
        QTest::addColumn<bool>("salary");
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("throughPreview");
        for (bool salary : {false, true}) {
            const char* which = salary ? "salary" : "year report";
            QTest::addRow("%s A4 landscape", which)
                << salary << int(QPageSize::A4) << int(QPageLayout::Landscape) << false;
            QTest::addRow("%s A4 portrait", which)
                << salary << int(QPageSize::A4) << int(QPageLayout::Portrait) << false;
            QTest::addRow("%s A5 portrait", which)
                << salary << int(QPageSize::A5) << int(QPageLayout::Portrait) << false;
            QTest::addRow("%s A5 landscape from the preview", which)
                << salary << int(QPageSize::A5) << int(QPageLayout::Landscape) << true;
        }
    }
    void chartPrintsWholeOnThePage()
    {
        QFETCH(bool, salary);
        QFETCH(int, paper);
        QFETCH(int, orientation);
        QFETCH(bool, throughPreview);
        TestDatabase t;
        const WorkshopSample sample(t.db());
        // Enough staff that the salary chart's names stand close together.
        ReportFixture f(t.db());
        const QStringList more{u"Васильев"_s, u"Григорьев"_s, u"Дмитриев"_s, u"Егоров"_s,  u"Жуков"_s,
                               u"Зайцев"_s,   u"Ильин"_s,     u"Козлов"_s,   u"Лебедев"_s, u"Морозов"_s};
        // The values climb from 12000 to 18754.5 in steps of 750.5, so no two of the added masters
        // have the same one.
        for (qsizetype i = 0; i < more.size(); ++i)
            f.master(more.at(i), u"Иван"_s, u"Ильич"_s, 1, 12000 + 750.5 * double(i));
        const Settings settings(m_dir.filePath(u"korvel2.ini"_s));
        std::unique_ptr<QDialog> window;
        if (salary)
            window = std::make_unique<EarnReport>(t.db(), settings);
        else
            window = std::make_unique<MasterReport>(t.db(), settings);
        window->show();
        // The chart's viewport size and its picture on the screen are the reference for the
        // printed one, so the window has to be really shown first.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* chart = window->findChild<ReportChart*>(u"chart"_s);
        // Fifteen masters are the five of the sample and the ten added above; the year report has
        // one bar for each month.
        QCOMPARE(chart->bars().size(), salary ? 15 : 12);

        const QString pdf = t.dir().filePath(u"chart.pdf"_s);
        PrinterSetup::current() = {};
        PrinterSetup::current().pageSize = QPageSize(QPageSize::PageSizeId(paper));
        PrinterSetup::current().orientation = QPageLayout::Orientation(orientation);
        QPageLayout layout;
        if (throughPreview) {
            // The preview's own printer prints, as its print button would have it do.
            auto seen = onNextModal([&pdf, &layout](QWidget* dialog) {
                if (auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog)) {
                    preview->printer()->setOutputFormat(QPrinter::PdfFormat);
                    preview->printer()->setOutputFileName(pdf);
                    preview->findChild<QPrintPreviewWidget*>()->print();
                    layout = preview->printer()->pageLayout();
                }
                dialog->close();
            });
            // The handler is registered before this click because the click brings up the dialog
            // it waits for. It closes whatever dialog appears, but fills in the layout only for a
            // print preview.
            QTest::mouseClick(window->findChild<QLabel*>(u"printLink"_s), Qt::LeftButton);
            seen->stop = true;
            QVERIFY(seen->appeared);
        } else {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            // The setup is applied before printing, since it decides the page the chart is fitted
            // to. Landscape is passed here for portrait rows too; the orientation check below then
            // proves that the one chosen in PrinterSetup wins.
            PrinterSetup::current().applyTo(printer, QPageLayout::Landscape);
            chart->printTo(printer);
            layout = printer.pageLayout();
        }
        PrinterSetup::current() = {};
        // A default QPageLayout is invalid, so this also fails when the dialog that appeared was
        // not a print preview.
        QVERIFY(layout.isValid());
        QCOMPARE(int(layout.orientation()), orientation);

        const QSizeF page = pageSize(pdf);
        const QSizeF paperSize = layout.fullRect(QPageLayout::Point).size();
        // fullRect has the orientation applied, so a page with its sides swapped fails here. The
        // one point of tolerance is for rounding.
        QVERIFY2(near(page.width(), paperSize.width(), 1) && near(page.height(), paperSize.height(), 1),
                 qPrintable(u"page %1 x %2"_s.arg(page.width()).arg(page.height())));

        const QList<QList<PdfWord>> pages = PdfWords::read(pdf);
        QCOMPARE(pages.size(), 1);
        QStringList found;
        const QRectF sheet = QRectF(QPointF(0, 0), page).adjusted(-0.5, -0.5, 0.5, 0.5);
        for (const PdfWord& word : pages.first()) {
            QVERIFY2(sheet.contains(word.box), qPrintable(word.text));
            found << word.text;
        }
        // Every month or master and every value is printed, at least as often as the chart
        // shows it (a value may also be a mark of the scale).
        QStringList shown = chart->valueLabels();
        // The PDF is compared word by word, so a label with a space is split into its parts. Value
        // labels are not split, and each must equal the text of one word on the page.
        for (const ChartBar& bar : chart->bars())
            shown << bar.label.split(u' ', Qt::SkipEmptyParts);
        // Counts are compared, not mere presence: a value shown on three bars must be found at
        // least three times.
        for (const QString& word : std::as_const(shown))
            QVERIFY2(found.count(word) >= shown.count(word), qPrintable(word));

        // The picture: inside the printable area, scaled alike both ways, as large as fits.
        const int dpi = 72;
        const QImage printed = rasterize(pdf, dpi);
        QVERIFY(!printed.isNull());
        const QRect ink = inkBox(printed);
        // Blank margins inside the chart are cut off here just as in the printed picture, so the
        // two boxes can be compared.
        const QRect screenInk = inkBox(chart->viewport()->grab().toImage());
        QVERIFY(!ink.isEmpty() && !screenInk.isEmpty());
        // A point is 1/72 inch, so at 72 dpi one pixel is one point and the factor is 1. At 144
        // dpi it would be 2, and the printable area would grow with the picture.
        const double toRaster = dpi / 72.0;
        const QRectF printable = layout.paintRect(QPageLayout::Point);
        const QRectF area(printable.topLeft() * toRaster, printable.size() * toRaster);
        QVERIFY2(
            area.adjusted(-1, -1, 1, 1).contains(QRectF(ink)),
            qPrintable(u"ink %1,%2 %3x%4"_s.arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
        const QSize view = chart->viewport()->size();
        // The smaller ratio is the largest scale at which both sides fit. A 600 x 300 view in an
        // 800 x 500 area gives 1.33 and 1.67; 1.33 is taken and the chart prints 800 x 400.
        const double scale = qMin(area.width() / view.width(), area.height() / view.height());
        // Both sides are held to the same scale, so a chart stretched to fill the page fails on
        // one of them. For 500 pixels on the screen at scale 1.2, 600 are expected, give or take
        // 3% plus 2 pixels, which is 20.
        for (const auto& [measured, onScreen] :
             {std::pair{ink.width(), screenInk.width()}, std::pair{ink.height(), screenInk.height()}})
            QVERIFY2(near(measured, onScreen * scale, 0.03 * onScreen * scale + 2),
                     qPrintable(u"%1 printed, %2 expected"_s.arg(measured).arg(onScreen * scale)));
    }
};

KORVEL_TEST_MAIN(ChartPrintTest)
#include "ChartPrintTest.moc"
