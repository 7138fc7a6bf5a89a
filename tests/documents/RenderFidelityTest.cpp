// The renderer against an independent reader: each filled document as LibreOffice prints it
// to PDF and as the program draws it, compared through what pdftotext reads off the pages.

#include "documents/DocumentGenerator.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/SheetRenderer.h"
#include "tests/documents/BarcodeReader.h"
#include "tests/documents/LibreOffice.h"
#include "tests/documents/OrderFixture.h"
#include "tests/documents/PdfFacts.h"
#include "tests/documents/PdfWords.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::BarcodeReader;
using korvel::test::LibreOffice;
using korvel::test::OrderFixture;
using korvel::test::PdfFacts;
using korvel::test::PdfImage;
using korvel::test::PdfWord;
using korvel::test::PdfWords;

namespace {

// How far a word may lie from where LibreOffice puts it.
constexpr double ToleranceMm = 3;
// The word boxes are measured in PDF points, 72 to the inch, so 3 mm come to 3 / 25.4 * 72, about
// 8.5 points. The limit holds for each axis by itself, not for the straight distance.
constexpr double Tolerance = ToleranceMm / 25.4 * 72;
// Headers and footers have no cell whose measure may differ: 1 mm.
constexpr double HeaderTolerance = 1 / 25.4 * 72;

// The nearest word of that text, or none.
const PdfWord* nearest(const QList<PdfWord>& words, const QString& text, const QPointF& at)
{
    const PdfWord* best = nullptr;
    double bestDistance = 0;
    for (const PdfWord& w : words) {
        // The whole word must match, so a search for "1" passes over "12". A text that no word
        // equals gives a null pointer, which callers check before they use it.
        if (w.text != text)
            continue;
        // Top left corners are measured against each other here, while the tests judge the final
        // offset between centres.
        const double d = QLineF(w.box.topLeft(), at).length();
        // The first match is taken whatever its distance, as bestDistance means nothing until
        // then. On a tie the earlier word stays.
        if (!best || d < bestDistance) {
            best = &w;
            bestDistance = d;
        }
    }
    // This points into the caller's list, so that list must outlive the result and stay unchanged
    // meanwhile.
    return best;
}

} // namespace

class RenderFidelityTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others, and a failure here keeps the tests from running at
    // all.
    void initTestCase()
    {
        // scripts/install-deps.sh --test installs both: a missing reader is a fault of the set-up.
        if (LibreOffice::program().isEmpty())
            QFAIL("libreoffice is not on PATH");
        if (PdfWords::program().isEmpty())
            QFAIL("pdftotext (poppler-utils) is not on PATH");
    }

    void documentsReadAsLibreOfficePrintsThem_data() { OrderFixture::addDocumentTags(); }
    void documentsReadAsLibreOfficePrintsThem()
    {
        // The rows come from OrderFixture::addDocumentTags, which has to supply an int column
        // called "tag" for this fetch.
        QFETCH(int, tag);
        OrderFixture f(u"sqlite"_s);
        QTemporaryDir program;
        OrderFixture::installTemplates(program.path());
        const QString shown = f.generate(program.path(), tag, f.full);
        QVERIFY(QFileInfo::exists(shown));

        XlsxWorkbook book;
        book.open(shown);
        // The renderer is kept after the PDF is written because its layout supplies the cells and
        // rectangles that the words are looked up by below.
        const SheetRenderer renderer(book);
        const QString ours = program.filePath(u"ours.pdf"_s);
        renderer.writePdf(ours);
        QList<QList<PdfWord>> ourPages;
        QList<QList<PdfWord>> theirPages;
        // A QString thrown on the way to either word list becomes a test failure carrying its
        // text. QFAIL returns from the slot, so nothing below runs on half-read pages.
        try {
            ourPages = PdfWords::read(ours);
            theirPages = PdfWords::read(LibreOffice::convertToPdf(shown, program.filePath(u"lo"_s)));
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
        // The copies are made before any comparison, so they are there to look at when one fails.
        // The folder must already exist, and QFile::copy leaves a file of the same name untouched,
        // so an empty folder shows the latest run.
        if (const QString keep = qEnvironmentVariable("KORVEL_KEEP_RENDERED"); !keep.isEmpty()) {
            QFile::copy(ours, QDir(keep).filePath(QString::number(tag) + u"-ours.pdf"_s));
            // The converted file is looked for under the document's name with just its last suffix
            // replaced by .pdf.
            QFile::copy(program.filePath(u"lo/"_s) + QFileInfo(shown).completeBaseName() + u".pdf"_s,
                        QDir(keep).filePath(QString::number(tag) + u"-lo.pdf"_s));
        }

        // Both counts are checked first because the loop uses one index for our pages, theirs and
        // the layout's.
        QCOMPARE(ourPages.size(), theirPages.size());
        QCOMPARE(renderer.layout().pages().size(), theirPages.size());
        int compared = 0;
        double worst = 0;
        for (int p = 0; p < ourPages.size(); ++p) {
            const QString theirText = PdfWords::line(theirPages.at(p));
            const QString ourText = PdfWords::line(ourPages.at(p));
            for (const SheetLayout::Cell& cell : renderer.layout().pages().at(p).cells) {
                // A cell that is empty or holds just spaces yields no words and is left out of the
                // count.
                const QStringList words = cell.text.split(u' ', Qt::SkipEmptyParts);
                if (words.isEmpty())
                    continue;
                const QString where =
                    CellRange::cellName(cell.row, cell.column) + u" \""_s + cell.text + u'"';
                // Here a word may be part of a longer one: "15" is found in "1500". The position
                // check below asks for the whole word, so it can still fail after this one has
                // passed.
                for (const QString& word : words) {
                    QVERIFY2(theirText.contains(word), qPrintable(u"LibreOffice lacks "_s + where));
                    QVERIFY2(ourText.contains(word), qPrintable(u"we lack "_s + where));
                }
                // The first word of the cell where we drew it, and LibreOffice's nearest one.
                const PdfWord* mine = nearest(ourPages.at(p), words.first(), cell.rect.topLeft());
                QVERIFY2(mine, qPrintable(u"we lack the word of "_s + where));
                // The search starts from the word as we drew it, not from the cell's corner,
                // because alignment can move a text far from that corner. When a word stands on
                // the page several times, this pairs ours with its closest counterpart.
                const PdfWord* theirs = nearest(theirPages.at(p), words.first(), mine->box.topLeft());
                QVERIFY2(theirs, qPrintable(u"LibreOffice lacks the word of "_s + where));
                // The offset is ours minus theirs in points: a positive x means we drew further
                // right, a positive y further down.
                const QPointF off = mine->box.center() - theirs->box.center();
                QVERIFY2(std::abs(off.x()) <= Tolerance && std::abs(off.y()) <= Tolerance,
                         qPrintable(u"%1 lies %2 mm across and %3 mm down from LibreOffice's"_s.arg(where)
                                        .arg(off.x() * 25.4 / 72, 0, 'f', 1)
                                        .arg(off.y() * 25.4 / 72, 0, 'f', 1)));
                // The worst offset is the larger of the two axes, not their diagonal, so it can be
                // set directly against Tolerance.
                worst = std::max({worst, std::abs(off.x()), std::abs(off.y())});
                ++compared;
            }
        }
        // Without this a layout with hardly any text would pass, since the loop would have had
        // nothing to compare.
        QVERIFY(compared > 10);
        qInfo("%d cells compared, the farthest %.1f mm from LibreOffice's place", compared,
              worst * 25.4 / 72);

        // The receipts' barcode, drawn by us, scans as the receipt number.
        if (tag != DocumentGenerator::Getting && tag != DocumentGenerator::Sending)
            return;
        // These tools are asked for here and not in initTestCase because just the two receipts
        // need them.
        if (BarcodeReader::zbarimg().isEmpty() || BarcodeReader::pdftoppm().isEmpty())
            QFAIL("zbarimg or pdftoppm is not on PATH");
        try {
            const QString page = BarcodeReader::firstPage(ours, 300, program.path());
            // Cell B6 of the filled document holds the receipt number. Comparing with a list of
            // one also fails the test when no code or a second one is read.
            QCOMPARE(BarcodeReader::read(page), QStringList{book.cellText(6, 2)});
            // Kept without loss, it also scans from a thermal printer's 203 black or white dots.
            const QList<PdfImage> images = PdfFacts::images(ours);
            // The receipt has a single picture, the barcode, and this check also makes the index
            // below valid.
            QCOMPARE(images.size(), 1);
            QCOMPARE(images[0].encoding, u"image"_s); // Flate, not JPEG
            const QString thermal = BarcodeReader::firstPageInBlackAndWhite(ours, 203, program.path());
            QCOMPARE(BarcodeReader::read(thermal), QStringList{book.cellText(6, 2)});
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
    }

    // Every part of a header and a footer, in the sheet's font and in fonts of their own,
    // on each page where LibreOffice prints it.
    void headersAndFootersStandWhereLibreOfficePrintsThem()
    {
        QTemporaryDir dir;
        XlsxWorkbook book;
        book.createNew();
        // Eighty rows are more than one page holds, so the page number has to change between the
        // two headers.
        for (int r = 1; r <= 80; ++r)
            book.setText(r, 1, u"строка %1"_s.arg(r));
        HeaderFooter texts;
        // &L, &C and &R open the left, centre and right part; &P is the page number.
        texts.oddHeader = u"&LКорвель&CСписок&RЛист &P"_s;
        // The left and centre parts each name a font, a style and a size, while the right part
        // stays in the sheet's font and breaks into two lines.
        texts.oddFooter =
            u"&L&\"Liberation Serif,Bold\"&14Левый&C&\"Liberation Sans,Italic\"&9Страница &P из "
            u"&N&RПравый\nнижний"_s;
        book.sheet().setHeaderFooter(texts);
        const QString file = dir.filePath(u"headers.xlsx"_s);
        // The book goes through a file so that both renderers start from the same saved header and
        // footer.
        book.save(file);
        XlsxWorkbook saved;
        saved.open(file);
        const QString ours = dir.filePath(u"ours.pdf"_s);
        SheetRenderer(saved).writePdf(ours);
        QList<QList<PdfWord>> ourPages;
        QList<QList<PdfWord>> theirPages;
        try {
            ourPages = PdfWords::read(ours);
            theirPages = PdfWords::read(LibreOffice::convertToPdf(file, dir.filePath(u"lo"_s)));
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
        if (const QString keep = qEnvironmentVariable("KORVEL_KEEP_RENDERED"); !keep.isEmpty()) {
            QFile::copy(ours, QDir(keep).filePath(u"headers-ours.pdf"_s));
            QFile::copy(dir.filePath(u"lo/headers.pdf"_s), QDir(keep).filePath(u"headers-lo.pdf"_s));
        }
        QCOMPARE(ourPages.size(), 2);
        QCOMPARE(theirPages.size(), 2);
        for (int p = 0; p < 2; ++p) {
            // The list holds the fixed words of both header and footer, and the page's own number:
            // "1" on the first page, "2" on the second.
            const QStringList words{u"Корвель"_s, u"Список"_s,   u"Лист"_s,
                                    u"Левый"_s,   u"Страница"_s, u"из"_s,
                                    u"Правый"_s,  u"нижний"_s,   QString::number(p + 1)};
            for (const QString& word : words) {
                // With no cell to start from, LibreOffice's word nearest the top left corner is
                // taken, and ours is then sought around it. This settles which one is meant when a
                // page number occurs more than once.
                const PdfWord* theirs = nearest(theirPages[p], word, QPointF(0, 0));
                QVERIFY2(theirs, qPrintable(u"LibreOffice lacks "_s + word));
                const PdfWord* mine = nearest(ourPages[p], word, theirs->box.topLeft());
                QVERIFY2(mine, qPrintable(u"we lack "_s + word));
                const QPointF off = mine->box.center() - theirs->box.center();
                // The limit is 1 / 25.4 * 72, about 2.8 points on each axis.
                QVERIFY2(std::abs(off.x()) <= HeaderTolerance && std::abs(off.y()) <= HeaderTolerance,
                         qPrintable(u"page %1: \"%2\" lies %3 mm across and %4 mm down from LibreOffice's"_s
                                        .arg(p + 1)
                                        .arg(word)
                                        .arg(off.x() * 25.4 / 72, 0, 'f', 1)
                                        .arg(off.y() * 25.4 / 72, 0, 'f', 1)));
                // The same font at the same size sets the word as wide.
                QVERIFY2(std::abs(mine->box.width() - theirs->box.width()) < 0.5,
                         qPrintable(u"\"%1\" is not set as LibreOffice sets it"_s.arg(word)));
            }
        }
    }
};

// The moc output is included below because a class with Q_OBJECT is declared in this .cpp rather
// than in a header.
KORVEL_TEST_MAIN(RenderFidelityTest)
#include "RenderFidelityTest.moc"
