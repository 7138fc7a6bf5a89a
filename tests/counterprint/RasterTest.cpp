// A sheet drawn as a printer's dots and sent as ESC/POS and ZPL: the bytes decoded as a
// virtual printer would give back the program's own drawing, the barcode on them scans with
// whole-dot modules and its quiet zones, a roll is as long as its content.

#include "counterprint/EscPosEncoder.h"
#include "counterprint/PageRaster.h"
#include "counterprint/ZplEncoder.h"
#include "documents/Code128.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/XlsxWorkbook.h"
#include "tests/counterprint/PrinterBytes.h"
#include "tests/documents/BarcodeReader.h"
#include "tests/support/TestMain.h"

#include <QPainter>
#include <QTemporaryDir>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::BarcodeReader;

namespace {

// A sheet on paper of its own with a heading, a receipt number's barcode in row 2 and
// further rows of text down to lastRow.
std::unique_ptr<OoxmlSpreadsheet> sheetOn(double widthMm, double heightMm, const QString& number,
                                          int lastRow = 3)
{
    auto sheet = std::make_unique<OoxmlSpreadsheet>(QString());
    sheet->addWorkbook();
    sheet->setCellText(1, 1, u"Квитанция № "_s + number);
    sheet->setColumnWidth(u"A:A"_s, 30);
    sheet->addPicture(Code128::picture(number, 2, 1));
    sheet->workbook().sheet().setRowHeight(2, 40);
    for (int row = 3; row <= lastRow; ++row)
        sheet->setCellText(row, 1, u"Строка %1 Ёжик"_s.arg(row));
    PageSetup page;
    page.paperWidthMm = widthMm;
    page.paperHeightMm = heightMm;
    page.fitToPage = false;
    page.centerHorizontally = false;
    page.left = page.right = 0.1;
    page.top = page.bottom = 0.1;
    page.header = page.footer = 0;
    sheet->workbook().sheet().setPageSetup(page);
    return sheet;
}

QStringList scan(const MonoRaster& raster, const QString& dir, const QString& name)
{
    const QString path = QDir(dir).filePath(name);
    if (!raster.toImage().save(path))
        throw u"cannot write "_s + path;
    return BarcodeReader::read(path);
}

// A row through the barcode: the middle of the tallest run of equal inked rows.
int barcodeRow(const MonoRaster& raster)
{
    int best = 0;
    int bestLength = 0;
    for (int y = 0; y < raster.height();) {
        int end = y + 1;
        while (end < raster.height() && raster.rows(end, 1) == raster.rows(y, 1))
            ++end;
        if (end - y > bestLength && raster.rows(y, 1).count('\0') != raster.bytesPerRow()) {
            bestLength = end - y;
            best = (y + end) / 2;
        }
        y = end;
    }
    return best;
}

} // namespace

class RasterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (BarcodeReader::zbarimg().isEmpty())
            QFAIL("zbarimg is not installed (zbar-tools)");
    }

    // The label through ZPL: ^PW and ^LL are the label's dots, the graphic field gives back
    // the drawing dot for dot, and the barcode scans.
    void zplLabelDecodesToTheDrawing()
    {
        QTemporaryDir dir;
        const auto sheet = sheetOn(58, 40, u"104857"_s);
        const PageRaster pages(sheet->workbook(), 203);
        const MonoRaster drawn = pages.label(464);
        QCOMPARE(drawn.width(), 464);
        QCOMPARE(drawn.height(), int(std::lround(40 / 25.4 * 203)));

        const QList<test::ZplLabel> labels = test::decodeZpl(ZplEncoder::label(drawn, 2));
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels[0].printWidth, 464);
        QCOMPARE(labels[0].labelLength, drawn.height());
        QCOMPARE(labels[0].copies, 2);
        QVERIFY(labels[0].raster == drawn);
        QCOMPARE(scan(labels[0].raster, dir.path(), u"label.png"_s), QStringList{u"104857"_s});
    }

    // Receipts through ESC/POS: a reset first, bands no taller than the printer's buffer,
    // a cut after every receipt, and each receipt back as drawn.
    void escPosReceiptsDecodeToTheDrawing()
    {
        QTemporaryDir dir;
        const auto first = sheetOn(58, 120, u"7"_s, 30);
        const auto second = sheetOn(58, 120, u"2027001"_s);
        const MonoRaster a = PageRaster(first->workbook(), 203).roll(384);
        const MonoRaster b = PageRaster(second->workbook(), 203).roll(384);
        QVERIFY(a.height() > EscPosEncoder::BandRows); // several bands

        const test::EscPosJob job = test::decodeEscPos(EscPosEncoder::receipts({a, b}));
        QCOMPARE(job.resets, 1);
        QVERIFY(job.endsWithCut);
        QVERIFY(job.largestBand <= EscPosEncoder::BandRows);
        QCOMPARE(job.receipts.size(), 2);
        QVERIFY(job.receipts[0] == a);
        QVERIFY(job.receipts[1] == b);
        QCOMPARE(scan(job.receipts[0], dir.path(), u"a.png"_s), QStringList{u"7"_s});
        QCOMPARE(scan(job.receipts[1], dir.path(), u"b.png"_s), QStringList{u"2027001"_s});
    }

    // Whatever the printer's resolution, a module is whole dots, at least a quarter of a
    // millimetre, and the quiet zones of ten modules stay white.
    void barcodeModulesAreWholeDots_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("module");
        QTest::newRow("203 dpi") << 203 << 2; // 0.33 mm is 2.6 dots: 2 dots, 0.250 mm
        QTest::newRow("300 dpi") << 300 << 3;
        QTest::newRow("152 dpi") << 152 << 2; // 0.33 mm is under 2 dots: raised to 0.25 mm
        QTest::newRow("600 dpi") << 600 << 7;
    }
    void barcodeModulesAreWholeDots()
    {
        QFETCH(int, dpi);
        QFETCH(int, module);
        QTemporaryDir dir;
        const auto sheet = sheetOn(58, 40, u"555"_s);
        const MonoRaster label = PageRaster(sheet->workbook(), dpi).label(0);
        const int row = barcodeRow(label);
        QCOMPARE(test::narrowestBar(label, row), module);
        QVERIFY(module * 25.4 / dpi >= PageRaster::MinModuleMm - 1e-9);
        int left = 0;
        while (left < label.width() && !label.dot(left, row))
            ++left;
        // The quiet zone left of the first bar: the picture starts at the cell's corner.
        const double cornerDots = (0.1 * 72 + 0) / 72 * dpi;
        QVERIFY2(
            left - cornerDots >= 10 * module - 1,
            qPrintable(u"first bar at dot %1 of row %3, picture at %2"_s.arg(left).arg(cornerDots).arg(row)));
        QCOMPARE(scan(label, dir.path(), u"dpi.png"_s), QStringList{u"555"_s});
    }

    // Apart from the barcode, the dots are the renderer's own drawing at the printer's
    // resolution: the head's width is taken from the middle of the paper.
    void rasterIsTheRenderersDrawing()
    {
        const auto sheet = sheetOn(58, 40, u"31"_s);
        const PageRaster pages(sheet->workbook(), 203);
        const MonoRaster label = pages.label(384);

        const double dots = 203 / 72.0;
        QImage image(int(std::lround(58 / 25.4 * 203)), label.height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setDotsPerMeterX(int(std::lround(203 / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(203 / 0.0254)));
        {
            QPainter painter(&image);
            painter.scale(dots, dots);
            SheetRenderer plain(sheet->workbook());
            plain.setPictures({});
            plain.paintPage(painter, 0);
        }
        const int left = (image.width() - 384) / 2;
        const MonoRaster expected = MonoRaster::fromImage(image.copy(left, 0, 384, image.height()));
        const QRectF barcodeRect = [&] {
            QRectF r;
            pages.renderer().layout().pictureRect(sheet->workbook().pictures().at(0), r);
            return QRectF(r.left() * dots - left, r.top() * dots, r.width() * dots + 2,
                          r.height() * dots + 2);
        }();
        int differing = 0;
        int inked = 0;
        for (int y = 0; y < label.height(); ++y)
            for (int x = 0; x < label.width(); ++x) {
                if (barcodeRect.contains(x, y))
                    continue;
                inked += expected.dot(x, y);
                differing += label.dot(x, y) != expected.dot(x, y);
            }
        QVERIFY(inked > 200); // the heading's text is there to compare
        QCOMPARE(differing, 0);
    }

    // A roll is as long as what is printed on it, however many pages the sheet takes on its
    // paper: the last page's barcode is on the roll, and white paper is not.
    void rollIsAsLongAsItsContent()
    {
        QTemporaryDir dir;
        const auto shortOne = sheetOn(58, 100, u"1"_s, 3);
        const auto longOne = sheetOn(58, 100, u"2"_s, 60);
        longOne->addPicture(Code128::picture(u"LAST60"_s, 62, 1));
        longOne->workbook().sheet().setRowHeight(62, 40);
        longOne->setCellText(63, 1, u"конец"_s);
        const PageRaster longPages(longOne->workbook(), 203);
        QVERIFY(longPages.pageCount() >= 2);

        const MonoRaster a = PageRaster(shortOne->workbook(), 203).roll(384);
        const MonoRaster b = longPages.roll(384);
        const int feed = int(std::lround(PageRaster::RollFeedMm / 25.4 * 203));
        QCOMPARE(a.lastInkedRow(), a.height() - 1 - feed);
        QVERIFY(a.height() < int(100 / 25.4 * 203) / 2); // not the paper's length
        QVERIFY(b.height() > int(100 / 25.4 * 203));     // more than one page
        const QStringList read = scan(b, dir.path(), u"long.png"_s);
        QVERIFY2(read.contains(u"LAST60"_s) && read.contains(u"2"_s), qPrintable(read.join(u',')));
    }

    // Malformed rasters a printer would misprint are caught by the decoder itself.
    void bandsAndPaddingOfOddWidths()
    {
        MonoRaster raster(13, 300);
        for (int y = 0; y < 300; ++y)
            raster.setDot(12, y, true);
        const test::EscPosJob job = test::decodeEscPos(EscPosEncoder::receipts({raster}, 100));
        QCOMPARE(job.largestBand, 100);
        QCOMPARE(job.receipts.size(), 1);
        QCOMPARE(job.receipts[0].bytesPerRow(), 2);
        QCOMPARE(job.receipts[0].height(), 300);
        for (int y : {0, 99, 100, 299})
            QVERIFY(job.receipts[0].dot(12, y) && !job.receipts[0].dot(13, y) && !job.receipts[0].dot(11, y));
    }
};

KORVEL_TEST_MAIN(RasterTest)
#include "RasterTest.moc"
