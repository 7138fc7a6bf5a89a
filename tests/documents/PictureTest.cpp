// Pictures on the sheet: what addPicture writes into the package, what pictures() reads
// back from drawings written by others, and a barcode that still scans after LibreOffice and
// after the renderer's PDF printed on a thermal printer.

#include "core/Exception.h"
#include "documents/Code128.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/SheetRenderer.h"
#include "documents/XlsxWorkbook.h"
#include "documents/ZipPackage.h"
#include "tests/documents/BarcodeReader.h"
#include "tests/documents/LibreOffice.h"
#include "tests/documents/PdfFacts.h"
#include "tests/documents/WorkbookFixture.h"
#include "tests/support/TestMain.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::BarcodeReader;
using korvel::test::LibreOffice;
using korvel::test::PdfFacts;
using korvel::test::PdfImage;
using korvel::test::WorkbookFixture;

namespace {

// Encodes a small one-coloured image. The tests compare these encoded bytes and not pixels, so
// JPEG's losses do not matter.
QByteArray imageBytes(const char* format, const QColor& color)
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Row and column count from 1, as on the sheet; offsets and sizes are in points.
SheetPicture picture(int row, int column, double x, double y, double width, double height,
                     const QByteArray& image)
{
    SheetPicture p;
    p.row = row;
    p.column = column;
    p.offsetX = x;
    p.offsetY = y;
    p.width = width;
    p.height = height;
    p.image = image;
    return p;
}

// Equal to the EMU the file stores them in.
bool samePlace(const SheetPicture& a, const SheetPicture& b)
{
    // One EMU is 1/12700 point, about 0.00008, so a limit of 0.001 point forgives the rounding to
    // whole EMUs but no visible shift. The image bytes are left out of the comparison; tests that
    // care compare them on their own.
    const auto near = [](double u, double v) { return std::abs(u - v) < 1e-3; };
    return a.row == b.row && a.column == b.column && near(a.offsetX, b.offsetX) &&
           near(a.offsetY, b.offsetY) && near(a.width, b.width) && near(a.height, b.height);
}

QString describe(const SheetPicture& p)
{
    return u"row %1 column %2 at %3,%4 size %5x%6"_s.arg(p.row)
        .arg(p.column)
        .arg(p.offsetX)
        .arg(p.offsetY)
        .arg(p.width)
        .arg(p.height);
}

// Opens the drawing and binds the prefixes xdr, a and r that pic() and marker() use; the test adds
// the closing tag after the anchors.
const char DrawingHead[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)";

// The end of an anchor: a picture and the clientData that must follow it. The empty spPr gives no
// size, so the place can come only from the anchor, and rId1 has to be the image's relationship in
// the template's drawing.
QByteArray pic(int id)
{
    return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id='" + QByteArray::number(id) +
           "' name='p'/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed='rId1'/></xdr:blipFill>"
           "<xdr:spPr/></xdr:pic><xdr:clientData/>";
}

// Column and row count from 0 here, as in the file, one less than in SheetPicture. Offsets are
// given in points and written in EMU: marker("from", 1, 10, 1, 2) means cell B2, 127000 to the
// right and 25400 down.
QByteArray marker(const char* name, int column, double x, int row, double y)
{
    const auto emu = [](double points) { return QByteArray::number(qint64(points * 12700)); };
    return QByteArray("<xdr:") + name + "><xdr:col>" + QByteArray::number(column) + "</xdr:col><xdr:colOff>" +
           emu(x) + "</xdr:colOff><xdr:row>" + QByteArray::number(row) + "</xdr:row><xdr:rowOff>" + emu(y) +
           "</xdr:rowOff></xdr:" + name + ">";
}

} // namespace

// Checks pictures in three ways: by the parts and XML in the saved package, by what pictures()
// reads back, and by scanning a barcode from a rendered page. The files of all tests lie in one
// temporary folder that lives as long as the object, so each test uses file names of its own.
class PictureTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void aPictureBringsEveryPartItNeeds_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("media");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("png") << imageBytes("PNG", Qt::red) << u"xl/media/image1.png"_s
                             << QByteArray(R"(<Default Extension="png" ContentType="image/png"/>)");
        QTest::newRow("jpeg") << imageBytes("JPEG", Qt::blue) << u"xl/media/image1.jpeg"_s
                              << QByteArray(R"(<Default Extension="jpeg" ContentType="image/jpeg"/>)");
    }
    // Adds two pictures to a new sheet, looks at the package part by part, then reads the file
    // back and carries the pictures through a template into another workbook.
    void aPictureBringsEveryPartItNeeds()
    {
        QFETCH(QByteArray, image);
        QFETCH(QString, media);
        QFETCH(QByteArray, contentType);
        OoxmlSpreadsheet sheet(path(u"out"_s));
        sheet.addWorkbook();
        sheet.setCellText(1, 1, u"текст"_s);
        const SheetPicture first = picture(4, 3, 5, 3.5, 80, 30.25, image);
        // The second picture is a PNG in both rows, so the JPEG row also covers a package with two
        // image types.
        const SheetPicture second = picture(10, 1, 0, 0, 12, 12, imageBytes("PNG", Qt::green));
        sheet.addPicture(first);
        sheet.addPicture(second);
        sheet.saveAs(path(u"pictures.xlsx"_s));

        const ZipPackage saved = ZipPackage::read(path(u"pictures.xlsx"_s));
        // The image goes into the package byte for byte, without being encoded again.
        QCOMPARE(saved.part(media), image);
        QVERIFY(saved.contains(u"xl/drawings/drawing1.xml"_s));
        // A worksheet can refer to one drawing only, so both pictures must share it.
        QVERIFY(!saved.contains(u"xl/drawings/drawing2.xml"_s));
        const QByteArray types = saved.part(u"[Content_Types].xml"_s);
        QVERIFY2(types.contains(contentType), types.constData());
        QVERIFY(
            types.contains("<Override PartName=\"/xl/drawings/drawing1.xml\" "
                           "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>"));
        // Defaults before overrides, as the schema has them.
        QVERIFY(types.lastIndexOf("<Default") < types.indexOf("<Override"));
        QVERIFY(saved.part(u"xl/worksheets/_rels/sheet1.xml.rels"_s)
                    .contains("relationships/drawing\" Target=\"../drawings/drawing1.xml\"/>"));
        const QByteArray drawingRels = saved.part(u"xl/drawings/_rels/drawing1.xml.rels"_s);
        // Targets are relative to xl/drawings: mid(3) cuts "xl/" off "xl/media/image1.png", which
        // leaves "../media/image1.png".
        QVERIFY(drawingRels.contains("relationships/image\" Target=\"../" + media.mid(3).toUtf8() + "\"/>"));
        const QByteArray xml = saved.part(u"xl/worksheets/sheet1.xml"_s);
        QVERIFY(xml.contains(R"(<drawing r:id="rId1"/>)"));
        // The schema fixes the order of a worksheet's children, and drawing comes after pageSetup.
        QVERIFY(xml.indexOf("<pageSetup ") < xml.indexOf("<drawing "));
        const QByteArray drawing = saved.part(u"xl/drawings/drawing1.xml"_s);
        // Shape ids must differ within a drawing; a new one counts them from 1.
        QVERIFY(drawing.contains("<xdr:cNvPr id=\"1\""));
        QVERIFY(drawing.contains("<xdr:cNvPr id=\"2\""));

        XlsxWorkbook back;
        back.open(path(u"pictures.xlsx"_s));
        QCOMPARE(back.cellText(1, 1), u"текст"_s);
        // Pictures come back in the order they were added, which the indexes below rely on.
        const QList<SheetPicture> read = back.pictures();
        QCOMPARE(read.size(), 2);
        QVERIFY2(samePlace(read[0], first), qPrintable(describe(read[0])));
        QCOMPARE(read[0].image, image);
        QVERIFY2(samePlace(read[1], second), qPrintable(describe(read[1])));
        QCOMPARE(read[1].image, second.image);

        // Kept through a template and the workbook made from it.
        back.setTemplate(true);
        back.save(path(u"pictures.xltx"_s));
        XlsxWorkbook fromTemplate;
        fromTemplate.open(path(u"pictures.xltx"_s));
        QCOMPARE(fromTemplate.pictures().size(), 2);
        // The picture added after the template was opened must come third, behind the two carried
        // over, and leave the first where it was.
        fromTemplate.addPicture(picture(2, 2, 0, 0, 10, 10, image));
        fromTemplate.save(path(u"from-template.xlsx"_s));
        XlsxWorkbook last;
        last.open(path(u"from-template.xlsx"_s));
        const QList<SheetPicture> three = last.pictures();
        QCOMPARE(three.size(), 3);
        QVERIFY(samePlace(three[0], first));
        QCOMPARE(three[2].image, image);
        QVERIFY(samePlace(three[2], picture(2, 2, 0, 0, 10, 10, image)));
    }

    // The template already has a drawing with a logo. A new picture must join it as a further
    // anchor, and what the template brought must stay as it was.
    void aTemplatesOwnDrawingTakesTheNewPicture()
    {
        const QMap<QString, QByteArray> parts = WorkbookFixture::writeTemplate(path(u"logo.xltx"_s));
        XlsxWorkbook book;
        book.open(path(u"logo.xltx"_s));
        const QList<SheetPicture> logo = book.pictures();
        QCOMPARE(logo.size(), 1);
        // The logo sits at D1 and measures 36 by 36 points; samePlace does not look at the image,
        // so an empty one will do here.
        QVERIFY2(samePlace(logo[0], picture(1, 4, 0, 0, 36, 36, {})), qPrintable(describe(logo[0])));
        QCOMPARE(logo[0].image, WorkbookFixture::pictureBytes());

        const SheetPicture added = picture(3, 2, 1, 2, 50, 20, imageBytes("PNG", Qt::black));
        book.addPicture(added);
        book.save(path(u"logo-and-more.xlsx"_s));

        const ZipPackage saved = ZipPackage::read(path(u"logo-and-more.xlsx"_s));
        QVERIFY(!saved.contains(u"xl/drawings/drawing2.xml"_s));
        QCOMPARE(saved.part(u"xl/media/image1.png"_s), WorkbookFixture::pictureBytes());
        // The new image takes the next media number and so does not overwrite the logo's file.
        QCOMPARE(saved.part(u"xl/media/image2.png"_s), added.image);
        // The sheet is already linked to its drawing, so its relationships must not change by a
        // byte, and the reference checked below keeps the template's own rId2.
        QCOMPARE(saved.part(u"xl/worksheets/_rels/sheet1.xml.rels"_s),
                 parts.value(u"xl/worksheets/_rels/sheet1.xml.rels"_s));
        QVERIFY(saved.part(u"xl/worksheets/sheet1.xml"_s).contains(R"(<drawing r:id="rId2"/>)"));
        // The logo's anchor is kept as it was, and the new shape takes the next id.
        const QByteArray drawing = saved.part(u"xl/drawings/drawing1.xml"_s);
        QVERIFY(drawing.contains(R"(<xdr:cNvPr id="2" name="Логотип"/>)"));
        QVERIFY(drawing.contains("<xdr:cNvPr id=\"3\""));

        XlsxWorkbook back;
        back.open(path(u"logo-and-more.xlsx"_s));
        const QList<SheetPicture> both = back.pictures();
        QCOMPARE(both.size(), 2);
        QVERIFY(samePlace(both[0], logo[0]));
        QCOMPARE(both[0].image, WorkbookFixture::pictureBytes());
        QVERIFY2(samePlace(both[1], added), qPrintable(describe(both[1])));
        QCOMPARE(both[1].image, added.image);
    }

    // Drawings as other programs write them. The fixture's columns: A 20.71 (145 pixels,
    // 108.75 pt), B to D 12.71 (89 pixels, 66.75 pt), the rest the default 64 pixels (48 pt);
    // rows 15 pt.
    void anchorsAreMeasuredOnTheSheet_data()
    {
        // Each row holds the anchors' XML and the places expected from it. The expected pictures
        // carry no image, because the test compares every picture read with the template's own.
        QTest::addColumn<QByteArray>("anchors");
        QTest::addColumn<QList<SheetPicture>>("expected");
        // The size is stated in EMU: 1270000 / 12700 = 100 points wide and 508000 / 12700 = 40
        // high. Column 1 and row 1 of the file become 2 and 2.
        QTest::newRow("one cell") << "<xdr:oneCellAnchor>" + marker("from", 1, 10, 1, 2) +
                                         R"(<xdr:ext cx="1270000" cy="508000"/>)" + pic(2) +
                                         "</xdr:oneCellAnchor>"
                                  << QList<SheetPicture>{picture(2, 2, 10, 2, 100, 40, {})};
        // The size is the distance between the two corners: columns A and B whole and 6 points of
        // C give 181.5, two rows of 15 and 5 points more give 35.
        QTest::newRow("two cells") << "<xdr:twoCellAnchor>" + marker("from", 0, 0, 0, 0) +
                                          marker("to", 2, 6, 2, 5) + pic(2) + "</xdr:twoCellAnchor>"
                                   << QList<SheetPicture>{picture(1, 1, 0, 0, 108.75 + 66.75 + 6, 35, {})};
        // The starting offset is taken off: 50 - 10 = 40 wide within column B, and 15 - 3 = 12
        // high to the top of the third row. The editAs attribute changes nothing in the result.
        QTest::newRow("two cells from an offset")
            << "<xdr:twoCellAnchor editAs=\"oneCell\">" + marker("from", 1, 10, 1, 3) +
                   marker("to", 1, 50, 2, 0) + pic(2) + "</xdr:twoCellAnchor>"
            << QList<SheetPicture>{picture(2, 2, 10, 3, 40, 12, {})};
        // Columns E and F have no width of their own, so they count 48 points each, 96 together.
        QTest::newRow("two cells over default columns")
            << "<xdr:twoCellAnchor>" + marker("from", 4, 0, 0, 0) + marker("to", 6, 0, 1, 0) + pic(2) +
                   "</xdr:twoCellAnchor>"
            << QList<SheetPicture>{picture(1, 5, 0, 0, 96, 15, {})};
        // A position on the sheet is turned into a cell and an offset. 1657350 EMU are 130.5
        // points, which less column A's 108.75 leaves 21.75 in column B; 431800 EMU are 34 points,
        // which less two rows of 15 leaves 4 in row 3.
        QTest::newRow("absolute")
            << QByteArray(
                   R"(<xdr:absoluteAnchor><xdr:pos x="1657350" y="431800"/><xdr:ext cx="127000" cy="127000"/>)") +
                   pic(2) + "</xdr:absoluteAnchor>"
            << QList<SheetPicture>{picture(3, 2, 21.75, 4, 10, 10, {})};
        // An anchor that holds a shape without a picture is passed over, and the picture after it
        // is still found.
        QTest::newRow("a shape and a picture")
            << R"(<xdr:oneCellAnchor>)" + marker("from", 0, 0, 0, 0) +
                   R"(<xdr:ext cx="12700" cy="12700"/><xdr:sp><xdr:nvSpPr><xdr:cNvPr id="2" name="s"/></xdr:nvSpPr></xdr:sp><xdr:clientData/></xdr:oneCellAnchor>)" +
                   "<xdr:oneCellAnchor>" + marker("from", 3, 0, 4, 0) +
                   R"(<xdr:ext cx="254000" cy="254000"/>)" + pic(3) + "</xdr:oneCellAnchor>"
            << QList<SheetPicture>{picture(5, 4, 0, 0, 20, 20, {})};
        // The second corner lies left of and above the first, so there is no area to draw in and
        // no picture is given.
        QTest::newRow("nothing drawn: to before from")
            << "<xdr:twoCellAnchor>" + marker("from", 3, 0, 3, 0) + marker("to", 1, 0, 1, 0) + pic(2) +
                   "</xdr:twoCellAnchor>"
            << QList<SheetPicture>{};
        // Counted from 0, 16384 is the column after XFD, the last one a sheet has.
        QTest::newRow("nothing drawn: beyond the last column")
            << "<xdr:oneCellAnchor>" + marker("from", 16384, 0, 0, 0) +
                   R"(<xdr:ext cx="12700" cy="12700"/>)" + pic(2) + "</xdr:oneCellAnchor>"
            << QList<SheetPicture>{};
    }
    void anchorsAreMeasuredOnTheSheet()
    {
        QFETCH(QByteArray, anchors);
        QFETCH(QList<SheetPicture>, expected);
        QMap<QString, QByteArray> parts = WorkbookFixture::writeTemplate(path(u"anchors.xltx"_s));
        // Only the drawing is replaced. Its relationships and the media file stay the template's,
        // so rId1 in pic() still leads to the logo's image.
        parts[u"xl/drawings/drawing1.xml"_s] = DrawingHead + anchors + "</xdr:wsDr>";
        WorkbookFixture::writeParts(path(u"anchors.xltx"_s), parts);
        XlsxWorkbook book;
        book.open(path(u"anchors.xltx"_s));
        const QList<SheetPicture> read = book.pictures();
        // A differing count ends the test here, which keeps the index into expected within range
        // below.
        QCOMPARE(read.size(), expected.size());
        for (qsizetype i = 0; i < read.size(); ++i) {
            QVERIFY2(samePlace(read[i], expected[i]),
                     qPrintable(describe(read[i]) + u" instead of "_s + describe(expected[i])));
            QCOMPARE(read[i].image, WorkbookFixture::pictureBytes());
        }
    }

    void rowsAndColumnsAreSummedInPoints()
    {
        XlsxWorkbook book;
        book.createNew();
        // This width comes to 145 pixels, and at 0.75 point to a pixel to 108.75 points; the
        // columns beside it keep the default 64 pixels, 48 points.
        book.sheet().setColumnWidth(2, 2, 20.7109375);
        book.sheet().setRowHeight(2, 30);
        book.sheet().setRowHeight(3, 0.5);
        // Both ends of the range count: 48 + 108.75 + 48 = 204.75 for columns 1 to 3, and 60.5 for
        // rows 1 to 4.
        QCOMPARE(book.sheet().columnsPoints(1, 3), 48 + 108.75 + 48);
        QCOMPARE(book.sheet().rowsPoints(1, 4), 15 + 30 + 0.5 + 15);
        // A range whose last row comes before its first is empty and sums to zero.
        QCOMPARE(book.sheet().rowsPoints(5, 4), 0.0);
    }

    // Each call has a single fault: bytes that are neither PNG nor JPEG, a row below 1, a column
    // above 16384.
    void otherImagesAndPlacesAreRefused()
    {
        XlsxWorkbook book;
        book.createNew();
        QVERIFY_THROWS_EXCEPTION(DocumentError, book.addPicture(picture(1, 1, 0, 0, 10, 10, "GIF89a....")));
        const QByteArray png = imageBytes("PNG", Qt::red);
        QVERIFY_THROWS_EXCEPTION(DocumentError, book.addPicture(picture(0, 1, 0, 0, 10, 10, png)));
        QVERIFY_THROWS_EXCEPTION(DocumentError, book.addPicture(picture(1, 16385, 0, 0, 10, 10, png)));
        // A refused picture must leave no trace in the book, neither a picture nor a drawing part.
        QVERIFY(book.pictures().isEmpty());
        QVERIFY(!book.package().contains(u"xl/drawings/drawing1.xml"_s));
    }

    // The barcode macro's picture, into the template's own drawing beside the logo, read
    // back from the PDF LibreOffice makes of the workbook.
    void aBarcodeScansFromLibreOfficesPage()
    {
        // scripts/install-deps.sh --test installs them: a missing tool is a fault of the set-up.
        if (LibreOffice::program().isEmpty() || BarcodeReader::zbarimg().isEmpty() ||
            BarcodeReader::pdftoppm().isEmpty())
            QFAIL("libreoffice, zbarimg or pdftoppm is not on PATH");
        WorkbookFixture::writeTemplate(path(u"scan.xltx"_s));
        XlsxWorkbook book;
        book.open(path(u"scan.xltx"_s));
        book.addPicture(Code128::picture(u"20261215"_s, 6, 2));
        book.save(path(u"scan.xlsx"_s));
        try {
            const QString pdf = LibreOffice::convertToPdf(path(u"scan.xlsx"_s), path(u"pdf"_s));
            // The page is rendered at 300 dots per inch before it is scanned.
            const QString page = BarcodeReader::firstPage(pdf, 300, path(u"pdf"_s));
            // The whole list is compared, so a second code found on the page would fail the test
            // as well.
            QCOMPARE(BarcodeReader::read(page), QStringList{u"20261215"_s});
        } catch (const QString& why) {
            // The helpers throw a QString; caught here, it becomes the reason shown with the
            // failed test.
            QFAIL(qPrintable(why));
        }
    }

    // The renderer's PDF keeps the bars' pixels as they are (no JPEG), so a page printed at
    // 203 dots per inch in black and white still scans, a long number too.
    void aBarcodeScansFromOurPdfPrintedAt203Dpi_data()
    {
        // The last number has letters, a hyphen and a slash, which Code 128 cannot hold in its set
        // of digit pairs.
        QTest::addColumn<QString>("number");
        QTest::newRow("short") << u"154"_s;
        QTest::newRow("long") << u"20261215000154"_s;
        QTest::newRow("letters") << u"KV-2026/154"_s;
    }
    void aBarcodeScansFromOurPdfPrintedAt203Dpi()
    {
        QFETCH(QString, number);
        if (BarcodeReader::zbarimg().isEmpty() || BarcodeReader::pdftoppm().isEmpty())
            QFAIL("zbarimg or pdftoppm is not on PATH");
        XlsxWorkbook book;
        book.createNew();
        // Text stands on the sheet along with the barcode, so the scanner meets a page with more
        // on it than bars.
        book.setText(1, 1, u"Квитанция № "_s + number);
        book.addPicture(Code128::picture(number, 2, 1));
        book.setText(6, 1, u"Подпись мастера"_s);
        const QString pdf = path(u"barcode.pdf"_s);
        SheetRenderer(book).writePdf(pdf);
        try {
            const QList<PdfImage> images = PdfFacts::images(pdf);
            // The barcode is the one picture in the book, so images[0] below can only be its
            // pixels.
            QCOMPARE(images.size(), 1);
            // Both encodings named here, JPEG and JPEG 2000, can blur the edges of the bars.
            QVERIFY2(images[0].encoding != u"jpeg"_s && images[0].encoding != u"jpx"_s,
                     qPrintable(images[0].encoding));
            // An empty name makes path() give the temporary folder itself, where the rendered page
            // goes. Pure black and white leaves no grey at a bar's edge, so each dot falls to a
            // bar or to a gap as on a thermal printer.
            QCOMPARE(BarcodeReader::read(BarcodeReader::firstPageInBlackAndWhite(pdf, 203, path(QString()))),
                     QStringList{number});
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
    }
};

KORVEL_TEST_MAIN(PictureTest)
#include "PictureTest.moc"
