// The four documents on paper for an order whose texts are long (names, addresses, the
// workshop's name and e-mail, sums in words) and whose parts run to a hundred: as the program
// draws them and as LibreOffice prints the saved file. Every text of the filled sheet must
// read whole off the pages, the pages must print at full size, a long list must go on over
// further pages in the formats of its columns, and the receipts' barcode must scan from a
// page printed on a 203 dpi thermal printer.

#include "documents/DocumentGenerator.h"
#include "documents/SheetRenderer.h"
#include "documents/XlsxWorkbook.h"
#include "tests/documents/BarcodeReader.h"
#include "tests/documents/LibreOffice.h"
#include "tests/documents/OrderFixture.h"
#include "tests/documents/PdfWords.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::BarcodeReader;
using korvel::test::LibreOffice;
using korvel::test::OrderFixture;
using korvel::test::PdfWord;
using korvel::test::PdfWords;

namespace {

// The fixture's order gets this many parts, and aLongListGoesOnOverFurtherPages expects as many
// prices on paper. The text ending in C100 that theSheetsHoldTheLongValues looks for is a fixed
// string, so it has to be kept in step with this number.
constexpr int Parts = 100;
// How far a word may lie from where the program drew it.
constexpr double Tolerance = 3 / 25.4 * 72;

// The pieces a reader would find: words split after hyphens and slashes too, since either
// program may break a line there.
QStringList pieces(const QString& text)
{
    // White space is dropped at a break, while the lookbehind matches no characters, so a hyphen
    // or slash stays with the piece before it: "К50-35 470" gives "К50-", "35" and "470".
    static const QRegularExpression breaks(u"\\s+|(?<=[-/])"_s);
    QStringList result;
    // A text that ends in a space, as the sums in words do, or in a hyphen would otherwise add an
    // empty piece that no page can hold.
    for (const QString& piece : text.split(breaks, Qt::SkipEmptyParts))
        result << piece;
    return result;
}

// Counts each piece over all the texts. The sheet's texts and the pages' words both pass through
// pieces(), so a word printed whole and the same word broken after its hyphen give equal counts.
std::map<QString, int> counted(const QStringList& texts)
{
    std::map<QString, int> count;
    for (const QString& text : texts)
        for (const QString& piece : pieces(text))
            ++count[piece];
    return count;
}

// Every text the filled sheet holds, anywhere on it.
QStringList sheetTexts(const XlsxWorkbook& book)
{
    // A sheet with no used range gives an empty list, and missing() finds nothing lacking in that.
    // The exact values asked for in theSheetsHoldTheLongValues show that the list was really
    // filled.
    QStringList texts;
    if (const std::optional<CellRange> used = book.sheet().usedRange())
        book.sheet().forEachCell(*used, [&](int r, int c, pugi::xml_node) {
            if (const QString text = book.shownText(r, c); !text.isEmpty())
                texts << text;
        });
    return texts;
}

// Joins the pages into one list, so a text that begins on one page and ends on the next still
// counts as whole.
QStringList wordsOf(const QList<QList<PdfWord>>& pages)
{
    QStringList words;
    for (const QList<PdfWord>& page : pages)
        words << PdfWords::texts(page);
    return words;
}

// The pieces of expected that the pages lack, or hold fewer times than the sheet does.
QStringList missing(const QStringList& expected, const QList<QList<PdfWord>>& pages)
{
    // Compares by number of occurrences and not by place. A piece the sheet shows three times and
    // the pages twice is listed once as lacking. Pieces that the pages hold beyond the sheet's are
    // not reported.
    const std::map<QString, int> want = counted(expected);
    const std::map<QString, int> have = counted(wordsOf(pages));
    QStringList lacking;
    for (const auto& [piece, times] : want) {
        const auto found = have.find(piece);
        if (found == have.end() || found->second < times)
            lacking << piece;
    }
    return lacking;
}

// The pages' sizes in points, as pdfinfo reads them.
QList<QSizeF> pageSizes(const QString& pdf)
{
    // With a page range given, pdfinfo prints a size line for each page instead of a single one
    // for the document. A last page beyond the end is cut back to the real count.
    QProcess p;
    p.start(QStandardPaths::findExecutable(u"pdfinfo"_s), {u"-f"_s, u"1"_s, u"-l"_s, u"999"_s, pdf});
    // A program that does not start, runs for over a minute or returns an error ends here. The
    // thrown QString is caught in the test and turned into a QFAIL.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw u"pdfinfo failed on "_s + pdf;
    // Takes width and height from lines such as "Page    1 size: 595.32 x 841.92 pts (A4)".
    static const QRegularExpression size(u"Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"_s);
    QList<QSizeF> sizes;
    for (const QRegularExpressionMatch& m : size.globalMatch(QString::fromUtf8(p.readAllStandardOutput())))
        sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    return sizes;
}

// Finds the word with exactly this text whose top left corner is closest to the given point, since
// the same word may stand many times on a page. Returns null when the page lacks it. The pointer
// leads into the list passed in, so that list must outlive it.
const PdfWord* nearest(const QList<PdfWord>& words, const QString& text, const QPointF& at)
{
    const PdfWord* best = nullptr;
    for (const PdfWord& w : words)
        if (w.text == text &&
            (!best || QLineF(w.box.topLeft(), at).length() < QLineF(best->box.topLeft(), at).length()))
            best = &w;
    return best;
}

// One of the four documents with everything the tests compare. initTestCase fills it in two
// rounds: the workbook, our PDF and the sheet's texts first, then LibreOffice's PDF and the words
// read from both.
struct Document
{
    int tag = 0;
    QString shown;  // the filled workbook
    QString ours;   // our PDF
    QString theirs; // LibreOffice's
    QStringList texts;
    QList<QList<PdfWord>> ourPages;
    QList<QList<PdfWord>> theirPages;
};

} // namespace

// The four documents are made once, in initTestCase, and the tests after it read the results
// without changing them. Qt Test runs none of the tests if initTestCase fails.
class DocumentPaperTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // scripts/install-deps.sh --test installs them: a missing one is a fault of the set-up.
        for (const char* tool : {"libreoffice", "pdftotext", "pdfinfo", "pdftoppm", "zbarimg"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QFAIL(qPrintable(QString::fromLatin1(tool) + u" is not on PATH"_s));
        QVERIFY(m_dir.isValid());
        // One order serves all four documents, so their texts come from the same data.
        m_fixture = std::make_unique<OrderFixture>(u"sqlite"_s);
        const qint64 order = m_fixture->addLongOrder(Parts);
        OrderFixture::installTemplates(m_dir.path());
        QStringList shown;
        for (const int tag : {DocumentGenerator::Getting, DocumentGenerator::Sending,
                              DocumentGenerator::Attention, DocumentGenerator::Success}) {
            Document d;
            d.tag = tag;
            d.shown = m_fixture->generate(m_dir.path(), tag, order);
            QVERIFY(QFileInfo::exists(d.shown));
            XlsxWorkbook book;
            book.open(d.shown);
            // The texts are taken from the saved file after opening it again, so the pages are
            // later held against what the workbook really contains.
            d.texts = sheetTexts(book);
            d.ours = m_dir.filePath(QFileInfo(d.shown).completeBaseName() + u"-ours.pdf"_s);
            SheetRenderer(book).writePdf(d.ours);
            // The order of this list matters: the PDFs that come back from LibreOffice are matched
            // to the workbooks by index.
            shown << d.shown;
            m_documents[tag] = d;
        }
        QStringList theirs;
        try {
            // One start of LibreOffice for the four.
            theirs = LibreOffice::convertAllToPdf(shown, m_dir.filePath(u"lo"_s));
            // PDF number i belongs to workbook number i, and tagOf leads from the workbook's path
            // back to its entry. The words are read here, once for each PDF, for all the tests.
            for (int i = 0; i < theirs.size(); ++i) {
                Document& d = m_documents[tagOf(shown.at(i))];
                d.theirs = theirs.at(i);
                d.ourPages = PdfWords::read(d.ours);
                d.theirPages = PdfWords::read(d.theirs);
            }
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
        // If the variable names a folder, copies stay there after the temporary folder is gone,
        // under names such as "<tag>-ours.pdf". The folder must exist already. Earlier copies are
        // removed first because QFile::copy does not overwrite.
        if (const QString keep = qEnvironmentVariable("KORVEL_KEEP_RENDERED"); !keep.isEmpty())
            for (const Document& d : std::as_const(m_documents)) {
                const QString stem = QDir(keep).filePath(QString::number(d.tag));
                QFile::remove(stem + u"-ours.pdf"_s);
                QFile::remove(stem + u"-lo.pdf"_s);
                QFile::remove(stem + u".xlsx"_s);
                QFile::copy(d.ours, stem + u"-ours.pdf"_s);
                QFile::copy(d.theirs, stem + u"-lo.pdf"_s);
                QFile::copy(d.shown, stem + u".xlsx"_s);
            }
    }

    // The long values are on the filled sheets: what follows reads them off the paper.
    void theSheetsHoldTheLongValues_data() { OrderFixture::addDocumentTags(); }
    void theSheetsHoldTheLongValues()
    {
        QFETCH(int, tag);
        // Binding the reference to a member of the returned copy keeps the whole copy alive until
        // the end of the test.
        const QStringList& texts = m_documents.value(tag).texts;
        // Each value is compared with the entire shown text of a cell, so it must be given in
        // full. Part of a cell's text would not be found.
        QStringList expected{
            u"Константинопольский-Преображенский Вячеслав Александрович"_s,
            u"Общество с ограниченной ответственностью «Сервисный центр Корвель-Электроника»"_s};
        if (tag == DocumentGenerator::Getting || tag == DocumentGenerator::Sending)
            expected << u"priemka.servisnyj-centr@korvel-elektronika.ru"_s;
        if (tag != DocumentGenerator::Sending)
            expected << u"Самарская область, г. Новокуйбышевск, ул. Первомайская, д. 117, корп. 3, кв. 248"_s;
        if (tag == DocumentGenerator::Getting)
            expected << u"UE55TU8000UXRU Crystal UHD 4K Smart"_s;
        // The two spaces before "руб." and the space at the end belong to the cells' texts and
        // must stay in these strings.
        if (tag == DocumentGenerator::Sending)
            expected << u"Восемьдесят семь тысяч шестьсот пятьдесят четыре  руб.32 коп. "_s
                     << u"Один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь  руб.89 коп. "_s
                     << u"Конденсатор К50-35 470 мкФ 25 В, позиция C100"_s << u"12346,56"_s;
        for (const QString& value : expected)
            QVERIFY2(texts.contains(value), qPrintable(value));
    }

    void everyTextReadsWholeOffThePages_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("ours");
        // The first entry names std::pair so that the type of the whole list can be deduced from
        // it. Each document gives two rows, one for either program.
        for (const auto& [name, tag] : {std::pair{"acceptance", DocumentGenerator::Getting},
                                        {"issue", DocumentGenerator::Sending},
                                        {"warning", DocumentGenerator::Attention},
                                        {"ready", DocumentGenerator::Success}}) {
            // The column was added as int, and Qt Test insists on the same type in the row, hence
            // the cast from the enumerator.
            QTest::addRow("%s, ours", name) << int(tag) << true;
            QTest::addRow("%s, LibreOffice", name) << int(tag) << false;
        }
    }
    void everyTextReadsWholeOffThePages()
    {
        QFETCH(int, tag);
        QFETCH(bool, ours);
        const Document& d = m_documents.value(tag);
        const QStringList lacking = missing(d.texts, ours ? d.ourPages : d.theirPages);
        QVERIFY2(lacking.isEmpty(), qPrintable(u"cut or missing: "_s + lacking.join(u" | "_s)));
    }

    // A4 at the template's margins, not shrunk: both put each cell's first word where the
    // sheet at full size has it.
    void thePagesPrintAtFullSize_data() { OrderFixture::addDocumentTags(); }
    // First checks that neither the layout nor the page setup scales anything, then the paper size
    // and page count of both PDFs, and last the place of each filled cell's first word.
    void thePagesPrintAtFullSize()
    {
        QFETCH(int, tag);
        const Document& d = m_documents.value(tag);
        XlsxWorkbook book;
        book.open(d.shown);
        // Laid out afresh from the saved workbook. Its cell rectangles are what our words are
        // measured against.
        const SheetLayout layout(book);
        QCOMPARE(layout.scale(), 1.0);
        const PageSetup setup = book.sheet().pageSetup();
        QVERIFY(!setup.fitToPage);
        QCOMPARE(setup.scale, 100);
        QVERIFY(book.printArea().has_value());
        const QMarginsF margins = layout.pageLayout().margins(QPageLayout::Point);
        // The page setup holds inches and the layout is asked for points: a margin of 0.5 becomes
        // 36.
        QCOMPARE(margins.left(), setup.left * 72);
        QCOMPARE(margins.top(), setup.top * 72);

        QList<QSizeF> ourSizes;
        QList<QSizeF> theirSizes;
        try {
            ourSizes = pageSizes(d.ours);
            theirSizes = pageSizes(d.theirs);
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
        // Both PDFs must have as many pages as the layout, because the loop below uses one page
        // index for all three.
        QCOMPARE(ourSizes.size(), layout.pages().size());
        QCOMPARE(theirSizes.size(), ourSizes.size());
        for (const QList<QSizeF>& sizes : {ourSizes, theirSizes})
            for (const QSizeF& size : sizes) {
                // A4 is 210 by 297 mm, which is about 595.3 by 841.9 points. One point is left for
                // rounding.
                QVERIFY2(std::abs(size.width() - 595.3) < 1 && std::abs(size.height() - 841.9) < 1,
                         qPrintable(u"%1 x %2"_s.arg(size.width()).arg(size.height())));
            }

        int compared = 0;
        for (int p = 0; p < layout.pages().size(); ++p)
            for (const SheetLayout::Cell& cell : layout.pages().at(p).cells) {
                // Split at spaces alone and not by pieces(), because nearest() needs the text of a
                // whole word as the PDF holds it.
                const QStringList words = cell.text.split(u' ', Qt::SkipEmptyParts);
                if (words.isEmpty())
                    continue;
                const QString where =
                    CellRange::cellName(cell.row, cell.column) + u" \""_s + cell.text + u'"';
                // The word need not start in the cell's corner, as a right-aligned price does not.
                // It is enough that its box touches the cell's rectangle widened by one point.
                const PdfWord* mine = nearest(d.ourPages.at(p), words.first(), cell.rect.topLeft());
                QVERIFY2(mine, qPrintable(u"we lack "_s + where));
                QVERIFY2(cell.rect.adjusted(-1, -1, 1, 1).intersects(mine->box),
                         qPrintable(u"we moved "_s + where));
                // Searched from where our word lies rather than from the cell's corner, so
                // alignment inside the cell does not lead to a neighbour with the same text.
                const PdfWord* theirs = nearest(d.theirPages.at(p), words.first(), mine->box.topLeft());
                QVERIFY2(theirs, qPrintable(u"LibreOffice lacks "_s + where));
                // The offset is in points. Tolerance is 3 mm, about 8.5 points, and the message
                // turns the offset back into millimetres.
                const QPointF off = mine->box.center() - theirs->box.center();
                QVERIFY2(
                    std::abs(off.x()) <= Tolerance && std::abs(off.y()) <= Tolerance,
                    qPrintable(u"%1 lies %2 mm across and %3 mm down in LibreOffice's page %4"_s.arg(where)
                                   .arg(off.x() * 25.4 / 72, 0, 'f', 1)
                                   .arg(off.y() * 25.4 / 72, 0, 'f', 1)
                                   .arg(p + 1)));
                ++compared;
            }
        // Without this the test would pass on a layout with no filled cells, having compared
        // nothing.
        QVERIFY(compared > 20);
    }

    // A hundred parts go on over further pages, each price kept to the right of its column.
    void aLongListGoesOnOverFurtherPages()
    {
        const Document& d = m_documents.value(DocumentGenerator::Sending);
        QVERIFY(d.ourPages.size() >= 2);
        for (const QList<QList<PdfWord>>* pages : {&d.ourPages, &d.theirPages}) {
            QList<double> rightEdges;
            // Kept across the pages, so a page that does not repeat the heading is still measured
            // against the last one seen.
            double heading = 0;
            int pagesWithPrices = 0;
            for (const QList<PdfWord>& page : *pages) {
                bool any = false;
                for (const PdfWord& w : page) {
                    if (w.text == u"Цена"_s)
                        heading = w.box.right();
                    // These two prices together account for all the parts, one price to a part.
                    if (w.text == u"12345,67"_s || w.text == u"12346,56"_s) {
                        rightEdges << w.box.right();
                        any = true;
                    }
                }
                pagesWithPrices += any ? 1 : 0;
            }
            // An exact count catches a row lost at a page break as well as one printed on both
            // sides of it.
            QCOMPARE(rightEdges.size(), Parts);
            QVERIFY(pagesWithPrices >= 2);
            QVERIFY(heading > 0);
            for (double right : std::as_const(rightEdges))
                QVERIFY2(std::abs(right - heading) < 1.5,
                         qPrintable(u"%1 against %2"_s.arg(right).arg(heading)));
        }
    }

    void theBarcodeScansOffAThermalPrint_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("ours");
        QTest::newRow("acceptance, ours") << int(DocumentGenerator::Getting) << true;
        QTest::newRow("acceptance, LibreOffice") << int(DocumentGenerator::Getting) << false;
        QTest::newRow("issue, ours") << int(DocumentGenerator::Sending) << true;
        QTest::newRow("issue, LibreOffice") << int(DocumentGenerator::Sending) << false;
    }
    void theBarcodeScansOffAThermalPrint()
    {
        QFETCH(int, tag);
        QFETCH(bool, ours);
        const Document& d = m_documents.value(tag);
        try {
            // At 203 dpi there are about 8 dots to a millimetre and no grey levels, so the edge of
            // each bar falls on a whole dot.
            const QString page =
                BarcodeReader::firstPageInBlackAndWhite(ours ? d.ours : d.theirs, 203, m_dir.path());
            // The whole list is compared: a second code found on the page fails the test just as a
            // misread one does.
            QCOMPARE(BarcodeReader::read(page), QStringList{u"102345"_s});
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
    }

private:
    // Gives 0 for an unknown path. initTestCase asks only for paths it has just stored.
    int tagOf(const QString& shown) const
    {
        for (const Document& d : m_documents)
            if (d.shown == shown)
                return d.tag;
        return 0;
    }

    // Declared first and so destroyed last: the folder with the workbooks and PDFs outlasts the
    // other members.
    QTemporaryDir m_dir;
    std::unique_ptr<OrderFixture> m_fixture;
    QMap<int, Document> m_documents;
};

// The class with Q_OBJECT stands in a source file, so moc's output has to be included after it.
KORVEL_TEST_MAIN(DocumentPaperTest)
#include "DocumentPaperTest.moc"
