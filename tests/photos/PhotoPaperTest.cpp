// Photos on paper: "[IntakePhoto]" puts the first intake photo into its cell, "[IntakePhotosN]"
// the first N side by side, the row growing to hold them; the shipped receipt on acceptance
// carries the intake photos, and its PDF holds the picture.

#include "data/Database.h"
#include "data/OrderSummaryCode.h"
#include "documents/DocumentGenerator.h"
#include "documents/MacroExpander.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/SheetRenderer.h"
#include "documents/XlsxWorkbook.h"
#include "photos/PhotoStore.h"
#include "tests/documents/OrderFixture.h"
#include "tests/documents/PdfFacts.h"
#include "tests/photos/PhotoFixtures.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using namespace korvel::test;

namespace {

// Keeps only the encoded picture of the imported image, since the callback given to
// setIntakePhotos hands over plain picture bytes and has no use for the thumbnail.
QByteArray photo(int width, int height)
{
    return PhotoImport::fromImage(halves(width, height)).picture;
}

} // namespace

// Both expansion tests build their own sheet in m_dir, which also takes the PDFs of the receipt
// test. The receipt test makes a second folder, because its generator needs one with the templates
// installed.
class PhotoPaperTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void photoTokensPlaceTheirPictures_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("stored"); // photos the order has
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("placed"); // photos in the picture, 0 for none
        QTest::addColumn<double>("height");
        QTest::newRow("the first") << u"[INTAKEPHOTO]"_s << 3 << 1 << 1 << 128.0;
        QTest::newRow("three of five") << u"[INTAKEPHOTOS3]"_s << 5 << 3 << 3 << 85.0;
        // Asking for more than there is gives a strip of what exists, with no empty places: two
        // photos make 2 × 640 + 16 = 1296 pixels, not the width of six.
        QTest::newRow("six of two") << u"[INTAKEPHOTOS6]"_s << 2 << 6 << 2 << 85.0;
        // With nothing stored the token still has to vanish from the cell, though no picture is
        // placed.
        QTest::newRow("none taken") << u"[INTAKEPHOTOS3]"_s << 0 << 3 << 0 << 0.0;
    }
    void photoTokensPlaceTheirPictures()
    {
        QFETCH(QString, token);
        QFETCH(int, stored);
        QFETCH(int, asked);
        QFETCH(int, placed);
        QFETCH(double, height);
        OoxmlSpreadsheet sheet(m_dir.path());
        sheet.addWorkbook();
        sheet.setCellText(4, 2, token);
        // The value and part callbacks return nothing, because photo tokens are served solely by
        // the callback set below.
        MacroExpander macros(
            sheet, [](int) { return QString(); }, [] { return QList<MacroExpander::Part>(); }, u" руб."_s);
        QList<int> asks;
        // The callback may return fewer pictures than it is asked for, as with a real order. It
        // also notes each request, so the test can tell that the pictures were fetched exactly
        // once, with the number from the token.
        macros.setIntakePhotos([&](int count) {
            asks << count;
            QList<QByteArray> list;
            for (int i = 0; i < qMin(count, stored); ++i)
                list << photo(800, 600);
            return list;
        });
        // Read before expand(), which is what grows the row. The case without photos compares
        // against this height.
        const double before = sheet.workbook().sheet().rowHeight(4);
        // True means the token was recognised and dealt with, which holds even when there was no
        // photo to place.
        QVERIFY(macros.expand(4, 2, token));
        QCOMPARE(asks, QList<int>{asked});
        QCOMPARE(sheet.cellText(4, 2), QString());
        const QList<SheetPicture> pictures = sheet.workbook().pictures();
        QCOMPARE(pictures.size(), placed > 0 ? 1 : 0);
        if (placed == 0) {
            QCOMPARE(sheet.workbook().sheet().rowHeight(4), before);
            return;
        }
        const SheetPicture& p = pictures.first();
        QCOMPARE(p.row, 4);
        QCOMPARE(p.column, 2);
        QCOMPARE(p.height, height);
        const QImage image = QImage::fromData(p.image);
        // Side by side at one height, with a gap between.
        const int photoWidth = placed == 1 ? 800 : 640;
        // A single photo keeps its 800 by 600 pixels. In a strip each is brought down to 640 by
        // 480, so three give 3 × 640 + 2 × 16 = 1952 pixels.
        QCOMPARE(image.width(), placed * photoWidth + (placed - 1) * 16);
        QCOMPARE(image.height(), placed == 1 ? 600 : 480);
        // The size on the sheet must keep the proportions of the picture's own pixels, or the
        // photos would print stretched. The small tolerance leaves room for rounding.
        QVERIFY(qAbs(p.width / p.height - double(image.width()) / image.height()) < 0.01);
        // The row needs at least 4 more than the picture: a strip 85 high asks for a row of 89 or
        // higher.
        QVERIFY(sheet.workbook().sheet().rowHeight(4) >= p.height + 4);
    }

    // However many, the strip stays within a portrait page's width.
    void aLongStripIsNarrowedToThePage()
    {
        OoxmlSpreadsheet sheet(m_dir.path());
        sheet.addWorkbook();
        MacroExpander macros(
            sheet, [](int) { return QString(); }, [] { return QList<MacroExpander::Part>(); }, u" руб."_s);
        // At a height of 85 each of these wide photos would take about 227, so six need some 1360
        // before the gaps. The width limit of 480 therefore decides, and the height has to shrink
        // with it.
        macros.setIntakePhotos([](int count) { return QList<QByteArray>(count, photo(1600, 600)); });
        QVERIFY(macros.expand(1, 1, u"[INTAKEPHOTOS6]"_s));
        const SheetPicture p = sheet.workbook().pictures().value(0);
        QCOMPARE(p.width, 480.0);
        QVERIFY(p.height < 85);
        // Six is accepted above and seven is refused, and so is a token with other text in the
        // same cell. In both cases expand() returns false.
        QVERIFY(!macros.expand(1, 1, u"[INTAKEPHOTOS7]"_s));
        QVERIFY(!macros.expand(1, 1, u"СНИМОК [INTAKEPHOTO]"_s));
    }

    // The receipt on acceptance as shipped: the intake photos under the order's details, in
    // the PDF as a picture of their own beside the barcode; without photos the barcode alone.
    void theShippedReceiptCarriesTheIntakePhotos_data()
    {
        QTest::addColumn<int>("intake");
        QTest::newRow("two intake photos") << 2;
        QTest::newRow("none") << 0;
    }
    void theShippedReceiptCarriesTheIntakePhotos()
    {
        QFETCH(int, intake);
        OrderFixture f(u"sqlite"_s);
        PhotoStore store(f.t.db());
        for (int i = 0; i < intake; ++i)
            store.add(f.full, PhotoKind::Intake, PhotoImport::fromImage(halves(1200, 900)), 12);
        // A repair photo is no intake photo.
        store.add(f.full, PhotoKind::Repair, PhotoImport::fromImage(halves(900, 900)), 12);
        QTemporaryDir program;
        OrderFixture::installTemplates(program.path());
        DocumentGenerator generator(program.path(), [&program] {
            return std::make_unique<OoxmlSpreadsheet>(OoxmlSpreadsheet::defaultOutputFolder(program.path()));
        });
        // A fixed day keeps the receipt independent of the clock.
        generator.setToday([] { return QDate(2026, 3, 8); });
        Database& db = f.t.db();
        const qint64 order = f.full;
        const QString shown = generator.generate(
            DocumentGenerator::Getting,
            {f.attributes(order), f.parts(order), f.currencySuffix(), f.intakeDate(order),
             [&db, order](int count) { return PhotoStore(db).pictures(order, PhotoKind::Intake, count); }});
        QVERIFY(QFileInfo::exists(shown));

        XlsxWorkbook book;
        book.open(shown);
        // The barcode is a picture in the workbook too. Photos are told from it by the three bytes
        // that open a JPEG.
        QList<SheetPicture> photos;
        for (const SheetPicture& p : book.pictures())
            if (p.image.startsWith("\xFF\xD8\xFF"))
                photos << p;
        QCOMPARE(book.pictures().size(), 1 + (intake > 0 ? 1 : 0));
        QCOMPARE(photos.size(), intake > 0 ? 1 : 0);
        // The cell of the token is blank in both cases, so a receipt without photos doesn't print
        // the token itself.
        QCOMPARE(book.cellText(19, 2), QString());
        const QString pdf = m_dir.filePath(u"getting-%1.pdf"_s.arg(intake));
        SheetRenderer(book).writePdf(pdf);
        // PdfFacts reports trouble by throwing a QString, which is turned into an ordinary test
        // failure here.
        try {
            QCOMPARE(PdfFacts::pageCount(pdf), 1);
            const QList<PdfImage> images = PdfFacts::images(pdf);
            QCOMPARE(images.size(), 1 + (intake > 0 ? 1 : 0));
            if (intake == 0)
                return;
            // Indexing photos[0] is possible only past the return above, as the list is empty when
            // the order has no intake photo.
            QCOMPARE(photos[0].row, 19);
            QCOMPARE(photos[0].column, 2);
            QVERIFY(book.sheet().rowPoints(19) >= photos[0].height);
            // Two photos of 640×480 side by side with their gap, in colour.
            const auto strip = std::find_if(images.cbegin(), images.cend(),
                                            [](const PdfImage& i) { return i.width == 2 * 640 + 16; });
            QVERIFY(strip != images.cend());
            QCOMPARE(strip->height, 480);
            QCOMPARE(strip->color, u"rgb"_s);
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
    }
};

KORVEL_TEST_MAIN(PhotoPaperTest)
#include "PhotoPaperTest.moc"
